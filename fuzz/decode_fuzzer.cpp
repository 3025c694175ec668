// Fuzzes the decoding of a routine file's bytes. Whatever the bytes:
// - nothing crashes, and the text is valid UTF-8 (checked by a decoder of
//   this file's own, not by the one under test);
// - behind a UTF-16 byte-order mark, one character per two bytes at the
//   most; else valid UTF-8 comes back as it is, less a byte-order mark at
//   its start; anything else one character per byte;
// - the text in its own line-break style decodes back to itself, with the
//   same lines.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/line_breaks.h"
#include "routines/text_decoding.h"

namespace {

// The code points of well-formed UTF-8, or -1 when it is not.
long CountCodePoints(std::string_view text) {
    long count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > text.size()) return -1;
        std::uint32_t cp = length == 1 ? c : length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return -1;
            cp = (cp << 6) | (next & 0x3F);
        }
        const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < smallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return -1;
        i += length;
    }
    return count;
}

std::size_t Breaks(std::string_view text) {
    std::size_t breaks = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || text[i] == '\r') ++breaks;
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
    return breaks;
}

void Require(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string text = quarvel::DecodeRoutineBytes(bytes);
    const long characters = CountCodePoints(text);
    Require(characters >= 0);
    Require(quarvel::IsValidUtf8(text));
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
        Require(characters <= static_cast<long>((size - 2 + 1) / 2));
    } else if (CountCodePoints(bytes) >= 0) {
        Require(quarvel::IsValidUtf8(bytes));
        Require(text == (bytes.starts_with("\xEF\xBB\xBF") ? bytes.substr(3) : bytes));
    } else {
        Require(!quarvel::IsValidUtf8(bytes));
        Require(characters == static_cast<long>(size));
    }

    // A text that itself begins with a byte-order mark loses it when decoded
    // again, as any file would.
    if (text.starts_with("\xEF\xBB\xBF")) return 0;
    for (const quarvel::platform::LineBreak fallback :
         {quarvel::platform::LineBreak::CrLf, quarvel::platform::LineBreak::Lf}) {
        const quarvel::platform::LineBreak style = quarvel::platform::LineBreakStyle(text, fallback);
        const std::string restyled = quarvel::platform::WithLineBreaks(text, style);
        Require(quarvel::DecodeRoutineBytes(restyled) == restyled);
        Require(Breaks(restyled) == Breaks(text));
        Require(quarvel::platform::LineBreakStyle(restyled, fallback) == style);
        Require(quarvel::platform::WithLineBreaks(restyled, style) == restyled);
    }
    return 0;
}
