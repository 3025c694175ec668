#pragma once

// A text box as a backend shows one, without a toolkit: every line break as
// `shownBreak` (the edit control's CR LF, Qt's U+2029), selections counted in
// bytes. For the tests and the fuzzers of the text box's rules.

#include <string>
#include <string_view>
#include <utility>

#include "errors/runtime_error.h"
#include "platform/controls.h"
#include "platform/line_breaks.h"

class FakeTextBox final : public quarvel::platform::TextBox {
public:
    FakeTextBox(quarvel::platform::LineBreak native, std::string shownBreak)
        : TextBox(native), shownBreak_(std::move(shownBreak)) {}

    std::string shown;
    bool edited = false;
    bool full = false;  // the box cannot hold any more text
    std::size_t selStart = 0, selEnd = 0;

    // The user types over the whole text.
    void Type(const std::string& text) {
        shown = text;
        edited = true;
    }

protected:
    void Display(std::string_view text) override {
        if (full) throw quarvel::RuntimeError(quarvel::kOutOfMemory, "Out of memory");
        shown = quarvel::platform::ReplaceAll(quarvel::platform::WithLineBreaks(text, quarvel::platform::LineBreak::Lf),
                                              "\n", shownBreak_);
        edited = false;
    }
    bool Edited() const override { return edited; }
    std::string Shown() const override { return shown; }
    std::string_view ShownBreak() const override { return shownBreak_; }
    std::size_t ShownLength() const override { return shown.size(); }
    std::pair<std::size_t, std::size_t> ShownSelection() const override { return {selStart, selEnd}; }
    std::string ShownSelectedText() const override { return shown.substr(selStart, selEnd - selStart); }
    void SelectShown(std::size_t start, std::size_t end) override {
        selStart = start;
        selEnd = end;
    }

private:
    std::string shownBreak_;
};
