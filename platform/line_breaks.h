#pragma once

// A text box shows CR LF, LF and a lone CR each as one line break, and gives
// its text back with the line breaks of the text it was given, so that an
// unedited routine leaves the program exactly as its file decodes.

#include <string>
#include <string_view>

namespace quarvel::platform {

enum class LineBreak { CrLf, Lf, Cr };

// The style of the first line break in the text, or the fallback when it has none.
LineBreak LineBreakStyle(std::string_view text, LineBreak fallback);

std::string_view LineBreakChars(LineBreak style);

// The text with every line break (CR LF, LF or a lone CR) written in one style.
std::string WithLineBreaks(std::string_view text, LineBreak style);

// The text with every occurrence of `from` replaced by `to`.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

}  // namespace quarvel::platform
