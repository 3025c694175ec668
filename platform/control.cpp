/*
 * The base control refuses by throwing, while the text box builds its text and selection on the
 * backend's hooks. SetText records the exact text and its line-break style, which Text and
 * SelectedText use to convert what is shown.
 */
#include "platform/control.h"

#include <algorithm>
#include <stdexcept>

namespace platform {

void Control::CannotDo(std::string_view what) const {
    throw std::logic_error(name_ + " cannot " + std::string(what));
}

std::string Control::Text() const { CannotDo("give a text"); }
void Control::SetText(std::string_view) { CannotDo("take a text"); }
std::size_t Control::TextLength() const { CannotDo("give a text length: it is not a text box"); }
void Control::SetSelection(std::size_t, std::size_t) { CannotDo("take a selection: it is not a text box"); }
std::string Control::SelectedText() const { CannotDo("give a selected text: it is not a text box"); }

std::string TextBoxControl::Text() const { return Edited() ? InLoadedStyle(Shown()) : given_; }

void TextBoxControl::SetText(std::string_view text) {
    // Show goes first because it may throw: the remembered text and style then still match what
    // the box kept.
    Show(text);
    given_.assign(text);
    style_ = LineBreakStyle(text, native_);
}

void TextBoxControl::SetSelection(std::size_t start, std::size_t length) {
    const std::size_t end = ShownLength();
    start = std::min(start, end);
    // Measured from the clamped start, so the subtraction cannot wrap: with 10 characters shown,
    // start 8 and length 5 select 8 to 10.
    length = std::min(length, end - start);
    SelectShown(start, start + length);
}

std::string TextBoxControl::SelectedText() const {
    const auto [start, end] = ShownSelection();
    if (start == 0 && end == ShownLength()) return Text();
    return InLoadedStyle(ShownSelectedText());
}

std::string TextBoxControl::InLoadedStyle(std::string_view shown) const {
    const std::string_view wanted = LineBreakChars(style_);
    const std::string_view breakChars = ShownBreak();
    if (breakChars == wanted) return std::string(shown);
    return ReplaceAll(shown, breakChars, wanted);
}

}  // namespace platform
