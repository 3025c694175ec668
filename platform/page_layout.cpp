#include "platform/page_layout.h"

#include <algorithm>
#include <cmath>

#include "routines/text_decoding.h"
#include "routines/unicode_text.h"

namespace quarvel::platform {
namespace {

// A line of the text as columns: each a character and the marks that join
// it, in UTF-8.
std::vector<std::string> Columns(std::string_view line) {
    std::vector<std::string> columns;
    for (std::size_t at = 0; at < line.size();) {
        const char32_t c = quarvel::NextCodePoint(line, at);
        if (c == U'\t') {
            do {
                columns.emplace_back(" ");
            } while (columns.size() % PageLayout::kTabColumns != 0);
            continue;
        }
        if (!columns.empty() && quarvel::JoinsPrevious(c)) {
            quarvel::AppendUtf8(columns.back(), c);
            continue;
        }
        columns.emplace_back();
        // A NUL would end the line where a system's text drawing stops; its
        // picture shows in its place.
        quarvel::AppendUtf8(columns.back(), c == U'\0' ? U'\u2400' : c);
    }
    return columns;
}

std::string Joined(const std::vector<std::string>& columns, std::size_t from, std::size_t to) {
    std::string joined;
    for (std::size_t i = from; i < to; ++i) joined += columns[i];
    return joined;
}

// The line as printed lines of at most `width` columns.
void Wrap(std::string_view line, std::size_t width, std::vector<std::string>& out) {
    const std::vector<std::string> columns = Columns(line);
    std::size_t from = 0;
    while (columns.size() - from > width) {
        // Where a space follows the columns that fit, there, the space left
        // out; else after the last space that fits; with none, where the
        // columns end.
        std::size_t to = from + width, next = to;
        if (columns[to] == " ") {
            next = to + 1;
        } else {
            for (std::size_t space = from + width; space > from; --space) {
                if (columns[space - 1] == " ") {
                    to = next = space;
                    break;
                }
            }
        }
        out.push_back(Joined(columns, from, to));
        from = next;
    }
    out.push_back(Joined(columns, from, columns.size()));
}

}  // namespace

double LineHeight(double unitsPerMm) { return PageLayout::kLinePoints * 25.4 / 72 * unitsPerMm; }

PageRoom RoomOnPage(double paperWidth, double paperHeight, double unitsPerMm, double columnWidth) {
    const double margin = PageLayout::kMarginMm * unitsPerMm;
    const double lineHeight = LineHeight(unitsPerMm);
    PageRoom room;
    room.columns = std::max(1, static_cast<int>(std::floor((paperWidth - 2 * margin) / std::max(1.0, columnWidth))));
    room.lines = std::max(PageLayout::kNumberLines + 1,
                          static_cast<int>(std::floor((paperHeight - 2 * margin) / std::max(1.0, lineHeight))));
    return room;
}

std::vector<PrintedPage> LayOutPages(std::string_view text, PageRoom room) {
    std::vector<std::string> lines;
    const auto width = static_cast<std::size_t>(std::max(1, room.columns));
    for (std::size_t at = 0;;) {
        const std::size_t end = text.find('\n', at);
        Wrap(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at), width, lines);
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    const auto perPage = static_cast<std::size_t>(std::max(1, room.lines - PageLayout::kNumberLines));
    std::vector<PrintedPage> pages;
    for (std::size_t first = 0; first < lines.size() || pages.empty(); first += perPage) {
        PrintedPage page;
        page.number = static_cast<int>(pages.size()) + 1;
        const std::size_t last = std::min(lines.size(), first + perPage);
        page.lines.assign(lines.begin() + static_cast<std::ptrdiff_t>(std::min(first, lines.size())),
                          lines.begin() + static_cast<std::ptrdiff_t>(last));
        pages.push_back(std::move(page));
    }
    return pages;
}

}  // namespace quarvel::platform
