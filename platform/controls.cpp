/*
 * Keeps a text box's loaded text exact until the user edits it, then gives the shown text back
 * with its line breaks rewritten in the loaded style.
 */
#include "platform/controls.h"

#include <algorithm>

namespace quarvel::platform {

std::string TextBox::Text() const { return Edited() ? InLoadedStyle(Shown()) : given_; }

void TextBox::SetText(std::string_view text) {
    Display(text);
    given_.assign(text);
    style_ = LineBreakStyle(text, native_);
}

void TextBox::SetSelection(std::size_t start, std::size_t length) {
    const std::size_t end = ShownLength();
    start = std::min(start, end);
    length = std::min(length, end - start);
    SelectShown(start, start + length);
}

std::string TextBox::SelectedText() const {
    const auto [start, end] = ShownSelection();
    // A full selection goes through Text, so an unedited box yields the exact text given, even
    // when its line breaks were mixed.
    if (start == 0 && end == ShownLength()) return Text();
    return InLoadedStyle(ShownSelectedText());
}

std::string TextBox::InLoadedStyle(std::string_view shown) const {
    const std::string_view wanted = LineBreakChars(style_);
    const std::string_view breakChars = ShownBreak();
    if (breakChars == wanted) return std::string(shown);
    return ReplaceAll(shown, breakChars, wanted);
}

}  // namespace quarvel::platform
