#include "routines/unicode_text.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

#include "routines/text_decoding.h"

namespace quarvel {
namespace {

struct Range {
    char32_t first, last;
};

constexpr Range kJoining[] = {
#include "routines/marks_table.inc"
};

constexpr Range kHidden[] = {
#include "routines/hidden_table.inc"
};

// Whether c lies in one of the ranges, which are sorted and apart.
template <std::size_t N>
bool InRanges(const Range (&ranges)[N], char32_t c) {
    const auto after = std::upper_bound(std::begin(ranges), std::end(ranges), c,
                                        [](char32_t value, const Range& range) { return value < range.first; });
    return after != std::begin(ranges) && c <= std::prev(after)->last;
}

// Characters a reader cannot see, or that break or reorder the line around
// them: controls, format characters, line and paragraph separators, and
// every default-ignorable code point.
bool Hidden(char32_t c) { return InRanges(kHidden, c); }

}  // namespace

char32_t NextCodePoint(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
    for (std::size_t k = 1; k < length && at + k < text.size(); ++k) {
        c = (c << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3F);
    }
    at += length;
    return c;
}

bool JoinsPrevious(char32_t c) { return c >= 0x300 && InRanges(kJoining, c); }

std::string ShownInMessage(std::string_view name) {
    std::vector<char32_t> chars;
    for (std::size_t at = 0; at < name.size();) chars.push_back(NextCodePoint(name, at));
    // Past the limit, the first and last `keep` characters around "…".
    if (chars.size() > kShownNameChars) {
        const auto keep = static_cast<std::ptrdiff_t>((kShownNameChars - 1) / 2);
        chars.erase(chars.begin() + keep, chars.end() - keep);
        chars.insert(chars.begin() + keep, U'\u2026');
    }
    std::string shown;
    for (const char32_t c : chars) {
        if (Hidden(c)) {
            char escaped[16];
            std::snprintf(escaped, sizeof escaped, c > 0xFFFF ? "<U+%06X>" : "<U+%04X>", static_cast<unsigned>(c));
            shown += escaped;
        } else {
            AppendUtf8(shown, c);
        }
    }
    return shown;
}

}  // namespace quarvel
