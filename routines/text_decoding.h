#pragma once

#include <string>
#include <string_view>

namespace quarvel {

// Appends one code point as UTF-8. A surrogate or a value above U+10FFFF,
// which no character has, is written as U+FFFD.
void AppendUtf8(std::string& out, char32_t codePoint);

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF). Plain ASCII is UTF-8.
bool IsValidUtf8(std::string_view bytes);

// The bytes of a routine file as UTF-8 text: taken as they are when they are
// valid UTF-8, otherwise read as Windows-1252, one character per byte. Every
// byte survives, NUL and other control characters included.
std::string DecodeRoutineBytes(std::string_view bytes);

}  // namespace quarvel
