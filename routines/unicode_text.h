#pragma once

// What the loader needs to know of a text's characters: the code points of
// UTF-8, which of them join the character before them, and how a name is
// shown in a message so that it can neither reorder nor hide the message.

#include <cstddef>
#include <string>
#include <string_view>

namespace quarvel {

// The code point at text[at], which must be valid UTF-8; `at` moves past it.
char32_t NextCodePoint(std::string_view text, std::size_t& at);

// Whether the character joins the one before it: a combining mark (Unicode's
// general category M), the zero-width joiner or non-joiner, or a tag.
bool JoinsPrevious(char32_t c);

// A file's or a folder's name (UTF-8) as a message shows it, on one line and
// with nothing hidden: each character that cannot be seen or that breaks or
// reorders the line (Unicode's controls, format characters, line and
// paragraph separators and default-ignorable code points: hidden_table.inc)
// written as "<U+202E>", six digits past U+FFFF ("<U+0E0041>"); and a name
// of more than kShownNameChars characters shortened in its middle, to its
// first and last characters around "…".
inline constexpr std::size_t kShownNameChars = 64;
std::string ShownInMessage(std::string_view name);

}  // namespace quarvel
