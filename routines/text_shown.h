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

// A file's or a folder's name (UTF-8) as a message shows it: each character
// that changes the direction of the text around it, or that cannot be seen
// (controls, direction marks and embeddings, zero-width characters), written
// as "<U+202E>"; and a name of more than kShownNameChars characters
// shortened in its middle, to its first and last characters around "…".
inline constexpr std::size_t kShownNameChars = 64;
std::string ShownInMessage(std::string_view name);

}  // namespace quarvel
