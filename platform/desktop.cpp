#include "platform/desktop.h"

#include <cmath>
#include <exception>
#include <new>

#include "routines/runtime_error.h"

namespace platform {

ControlSpec& WindowSpec::Add(std::string controlName, ControlKind kind, TwipsRect bounds, std::string text) {
    ControlSpec& control = controls.emplace_back();
    control.name = std::move(controlName);
    control.kind = kind;
    control.bounds = bounds;
    control.text = std::move(text);
    return control;
}

std::string ErrorPrompt(int number, std::string_view description) {
    std::string prompt = "Run-time error '" + std::to_string(number) + "':\n\n";
    prompt += description;
    return prompt;
}

void RunHandler(Desktop& desktop, const Handler& handler) noexcept {
    int number = 0;
    std::string description;
    try {
        handler();
        return;
    } catch (const quarvel::RuntimeError& e) {
        number = e.Number();
        description = e.Description();
    } catch (const std::bad_alloc&) {
        number = quarvel::kOutOfMemory;
        description = "Out of memory";
    } catch (const std::exception& e) {
        number = 51;
        description = std::string("Internal error: ") + e.what();
    } catch (...) {
        number = 51;
        description = "Internal error";
    }
    try {
        desktop.ShowMessage(ErrorPrompt(number, description), kErrorTitle);
    } catch (...) {
        // Nothing is left to report with; the program goes on.
    }
}

int TwipsToPixels(int twips, double dotsPerInch) {
    return static_cast<int>(std::lround(twips * dotsPerInch / 1440.0));
}

}  // namespace platform
