/*
 * Works on bytes without decoding: in UTF-8 a CR or LF byte is never part of a longer character,
 * so no character is split.
 */
#include "platform/line_breaks.h"

namespace quarvel::platform {

LineBreak LineBreakStyle(std::string_view text, LineBreak fallback) {
    const std::size_t at = text.find_first_of("\r\n");
    if (at == std::string_view::npos) return fallback;
    if (text[at] == '\n') return LineBreak::Lf;
    // A CR that ends the text has no LF to pair with: "a\r" gives Cr, "a\r\nb" gives CrLf.
    return at + 1 < text.size() && text[at + 1] == '\n' ? LineBreak::CrLf : LineBreak::Cr;
}

std::string_view LineBreakChars(LineBreak style) {
    switch (style) {
        case LineBreak::CrLf:
            return "\r\n";
        case LineBreak::Lf:
            return "\n";
        case LineBreak::Cr:
            return "\r";
    }
    return "\r\n";
}

std::string WithLineBreaks(std::string_view text, LineBreak style) {
    const std::string_view chars = LineBreakChars(style);
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            // Steps over the LF of a pair so that it counts once: "\r\n\n" comes out as two
            // breaks, not three.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out.append(chars);
        } else if (text[i] == '\n') {
            out.append(chars);
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    // The search resumes after each match in the source, never in the replacement: "aaa" with "aa"
    // replaced by "a" gives "aa".
    for (std::size_t at; (at = text.find(from, start)) != std::string_view::npos; start = at + from.size()) {
        out.append(text.substr(start, at - start));
        out.append(to);
    }
    out.append(text.substr(start));
    return out;
}

}  // namespace quarvel::platform
