/*
 * Holds the toolkit-independent half of the desktop layer: control naming, error reporting, click
 * dispatch and layout scaling. A click enters through Act, which refuses it while another runs or
 * the program is ending, and otherwise passes it to RunHandler. An exception escaping there or
 * from RunProgram is turned into a number and text by CurrentError, then shown by Report.
 */
#include "platform/desktop.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>
#include <type_traits>

#include "errors/runtime_error.h"

namespace quarvel::platform {

// The reference points into the controls vector, so a later Add may reallocate and leave it
// dangling; finish one row's settings before adding the next.
ControlSpec& WindowSpec::Add(std::string controlName, ControlKind kind, TwipsRect bounds, std::string text) {
    ControlSpec& control = controls.emplace_back();
    control.name = std::move(controlName);
    control.kind = kind;
    control.bounds = bounds;
    control.text = std::move(text);
    return control;
}

std::string AccessibleName(const ControlSpec& control) {
    if (!control.accessibleName.empty()) return control.accessibleName;
    const Naming naming = std::visit([](const auto& kind) { return kind.kNaming; }, control.kind);
    if (naming == Naming::Caption) return control.text;  // shown as written
    if (naming == Naming::None) return {};               // its text is no name
    std::string name;
    for (std::size_t i = 0; i < control.text.size(); ++i) {
        // The increment steps past the mark, so the character after it is copied unexamined:
        // "&Quit" gives "Quit" and "A&&B" gives "A&B". A lone "&" at the end is dropped.
        if (control.text[i] == '&' && ++i == control.text.size()) break;  // the mark; "&&" is one "&"
        name += control.text[i];
    }
    return name;
}

std::string_view KindOf(const ControlRef& control) {
    return std::visit([](auto* found) { return std::remove_pointer_t<decltype(found)>::kKind; }, control);
}

bool Clicks(const ControlRef& control) {
    return std::visit([](auto* found) { return std::remove_pointer_t<decltype(found)>::kClicks; }, control);
}

std::string ErrorPrompt(int number, std::string_view description) {
    std::string prompt = "Run-time error '" + std::to_string(number) + "':\n\n";
    prompt += description;
    return prompt;
}

namespace {

// The number and description of the error being handled.
std::pair<int, std::string> CurrentError() noexcept {
    // These defaults stand when the exception is of no type caught below.
    int number = quarvel::kInternalError;
    std::string description(quarvel::Describe(quarvel::kInternalError));
    try {
        // Rethrows the exception in flight to sort it by type, so this may only be called from
        // inside a catch block; elsewhere it would terminate the program.
        throw;
    } catch (const quarvel::RuntimeError& e) {
        number = e.Number();
        description = e.Description();
    } catch (const std::bad_alloc&) {
        number = quarvel::kOutOfMemory;
        description = quarvel::Describe(quarvel::kOutOfMemory);
    } catch (const std::exception& e) {
        description = quarvel::DescriptionOf(quarvel::kInternalError, e.what());
    } catch (...) {}
    return {number, description};
}

void Report(Desktop& desktop, const std::pair<int, std::string>& error) noexcept {
    try {
        desktop.ShowMessage(ErrorPrompt(error.first, error.second), kProgramTitle);
    } catch (...) {
        // Nothing is left to report with; the program goes on.
    }
}

}  // namespace

void RunHandler(Desktop& desktop, const Handler& handler) noexcept {
    try {
        handler();
    } catch (...) {
        Report(desktop, CurrentError());
    }
}

void Desktop::Act(const Handler& handler) {
    // Quit is the last thing that acts: a key or click still queued behind
    // it starts nothing. And one thing at a time: a click that comes while
    // another runs (inside its message box or print job) starts nothing.
    if (ending_ || acting_) return;
    acting_ = true;
    if (heldKeys_) heldKeys_->ActionStarts();
    RunHandler(*this, handler);
    // Reached even after a failing handler, since RunHandler is noexcept; otherwise the flag would
    // stay set and block every later click.
    acting_ = false;
    if (heldKeys_) heldKeys_->ActionEnded();
}

int RunProgram(Desktop& desktop, const std::function<int()>& program) noexcept {
    try {
        return program();
    } catch (...) {
        Report(desktop, CurrentError());
        return 1;
    }
}

int TwipsToPixels(int twips, double dotsPerInch) { return static_cast<int>(std::lround(twips * dotsPerInch / 1440.0)); }

double FontScale(double userFontPoints) { return std::max(1.0, userFontPoints / kLayoutFontPoints); }

double FittedScale(double fontScale, PixelSize clientTwips, const ScreenRoom& screen) {
    double scale = fontScale;
    const auto bound = [&](int room, int twips) {
        if (twips <= 0) return;
        // The largest scale at which the length fits: 14400 twips at 96 dots per inch are 960
        // pixels, so a room of 1200 caps the scale at 1.25.
        scale = std::min(scale, std::max(0, room) * 1440.0 / (twips * screen.dotsPerInch));
    };
    if (screen.workArea.width > 0 && screen.workArea.height > 0) {
        bound(screen.workArea.width - screen.frame.width, clientTwips.width);
        bound(screen.workArea.height - screen.frame.height, clientTwips.height);
    }
    // The floor wins over the fit, so a window too large even as drawn still exceeds the work
    // area.
    return std::max(1.0, scale);
}

}  // namespace quarvel::platform
