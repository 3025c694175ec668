#pragma once

// How a routine is printed, on every backend alike, so that the same routine
// printed on Linux and on Windows looks the same: the page's margins, the
// face and its size, where tabs stop, how long lines wrap, and where the page
// number goes. A backend measures its font (the width of a column, the
// height of a line) and the paper, and draws the lines this gives it where
// this says.

#include <string>
#include <string_view>
#include <vector>

namespace quarvel::platform {

struct PageLayout {
    // The text's distance from each edge of the paper.
    static constexpr double kMarginMm = 20;
    // A monospaced face at this size; every character of the text takes one
    // column of it (a mark that joins the character before it takes none).
    static constexpr double kPoints = 10;
    // From one line to the next, whatever the face's own spacing.
    static constexpr double kLinePoints = 12;
    // A tab goes on to the next of the stops every this many columns.
    static constexpr int kTabColumns = 8;
    // Under the text, a line left blank, then the page number, its right
    // edge at the right edge of the text's columns.
    static constexpr int kNumberLines = 2;
};

// What fits on a page, from the backend's measure of its font and paper:
// columns of the face across the text's width, lines down its height.
struct PageRoom {
    int columns = 1;
    int lines = 1;  // the page number's lines included
};

// The room on a page of the paper's size, given the font's column width,
// all in the same device units, so many to a millimetre.
PageRoom RoomOnPage(double paperWidth, double paperHeight, double unitsPerMm, double columnWidth);

// The distance from one line to the next, in device units.
double LineHeight(double unitsPerMm);

struct PrintedPage {
    std::vector<std::string> lines;  // UTF-8, each at most the room's columns, tabs made spaces
    int number = 1;
};

// The text (UTF-8, each line break an LF) on pages: tabs to their stops; a
// line longer than the columns wrapped after the last space that fits, or,
// with none, where the columns end; as many lines on a page as the room has
// below the page number's. Always at least one page, if only a blank one.
std::vector<PrintedPage> LayOutPages(std::string_view text, PageRoom room);

}  // namespace quarvel::platform
