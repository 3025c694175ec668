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

// Bytes as UTF-8 text: taken as they are when they are valid UTF-8,
// otherwise read as Windows-1252, one character per byte. Every byte
// survives, NUL and other control characters included.
std::string DecodeUtf8OrWindows1252(std::string_view bytes);

// UTF-16 code units as UTF-8 text; a lone surrogate is U+FFFD.
std::string Utf16ToUtf8(std::u16string_view units);

// UTF-16 bytes (without their byte-order mark) as UTF-8 text; a lone
// surrogate, or half a unit at the end, is U+FFFD.
std::string DecodeUtf16(std::string_view bytes, bool bigEndian);

// The bytes of a routine file as UTF-8 text. Behind a UTF-16 byte-order mark
// (FF FE, FE FF) they are UTF-16; otherwise as DecodeUtf8OrWindows1252, with
// a UTF-8 byte-order mark at the start taken away: it is no part of the text.
std::string DecodeRoutineBytes(std::string_view bytes);

}  // namespace quarvel
