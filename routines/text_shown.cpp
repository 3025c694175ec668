/*
 * Walks UTF-8 text one code point at a time, looks up in a table of ranges whether a code point
 * joins the one before it, and writes names for messages with hidden characters spelled out.
 * ShownInMessage goes through a name twice with NextCodePoint, first to count its characters and
 * then to write them, so a long name is cut between characters and not inside one. The position is
 * kept in the caller's index, and nothing is remembered between calls. Decoding does not validate,
 * so text must already be well-formed UTF-8.
 */
#include "routines/text_shown.h"

#include <algorithm>
#include <iterator>

#include "routines/text_decoding.h"

namespace quarvel {
namespace {

// Both ends belong to the range.
struct Range {
    char32_t first, last;
};

// The binary search in JoinsPrevious needs these ranges in ascending order and without overlap.
constexpr Range kJoining[] = {
#include "routines/marks_table.inc"
};

// Characters a reader cannot see, or that reorder the text around them.
bool Hidden(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x061C || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2069) || c == 0xFEFF;
}

}  // namespace

char32_t NextCodePoint(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
    // Each following byte adds six bits: E2 80 A6 starts as 0x2, becomes 0x80, then 0x2026. The
    // test against text.size() keeps a cut-off sequence from being read past its end.
    for (std::size_t k = 1; k < length && at + k < text.size(); ++k) {
        c = (c << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3F);
    }
    at += length;
    return c;
}

bool JoinsPrevious(char32_t c) {
    if (c < 0x300) return false;
    // upper_bound finds the first range that starts after c, so only the range just before it can
    // hold c; if there is none before it, c lies below the whole table.
    const auto after = std::upper_bound(std::begin(kJoining), std::end(kJoining), c,
                                        [](char32_t value, const Range& range) { return value < range.first; });
    return after != std::begin(kJoining) && c <= std::prev(after)->last;
}

std::string ShownInMessage(std::string_view name) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < name.size(); ++count) NextCodePoint(name, at);
    // Past the limit, the first and last `keep` characters around "…".
    const std::size_t keep = (kShownNameChars - 1) / 2;
    // With 64 characters allowed, keep is (64 - 1) / 2 = 31, so a name of 65 is shown as 31 + 1 +
    // 31 = 63 characters, before any of them is spelled out.
    const bool shorten = count > kShownNameChars;
    std::string shown;
    std::size_t index = 0;
    for (std::size_t at = 0; at < name.size(); ++index) {
        const char32_t c = NextCodePoint(name, at);
        if (shorten && index >= keep && index < count - keep) {
            if (index == keep) AppendUtf8(shown, U'\u2026');
            continue;
        }
        if (!Hidden(c)) {
            AppendUtf8(shown, c);
            continue;
        }
        constexpr char kHex[] = "0123456789ABCDEF";
        shown += "<U+";
        const int digits = c > 0xFFFF ? 6 : 4;
        // Writes the highest digit first: for U+202E the shifts are 12, 8, 4 and 0, giving 2, 0,
        // 2, E.
        for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) shown += kHex[(c >> shift) & 0xF];
        shown += '>';
    }
    return shown;
}

}  // namespace quarvel
