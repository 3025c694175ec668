#pragma once

// The list box's font: the largest size, from the one it starts with down in
// quarter points, at which every entry shows whole within the list's width.
// The width left for text depends on the size too: when the entries no
// longer fit one under another, a vertical scroll bar takes its share.

#include <functional>

namespace quarvel::platform {

// The list's inside, in device pixels, and what is taken from its width.
struct ListRoom {
    int width = 0, height = 0;
    int margins = 0;         // the entries' own margins, left and right together
    int scrollBarWidth = 0;  // a vertical scroll bar's
    int entries = 0;
};

// The entries measured in a font of the given size: the widest entry (with
// the fraction of a pixel where the backend measures one) and the height of
// one entry, in device pixels.
struct ListMeasure {
    double widest = 0;
    int entryHeight = 0;
};

inline constexpr double kSmallestListPoints = 6.0;

// The size to use. The search stops at kSmallestListPoints: a list too
// narrow for any readable size gets the smallest.
double FitListFont(double startPoints, const ListRoom& room, const std::function<ListMeasure(double points)>& measure);

// The list's height, frame included, that shows whole entries only, as a
// Windows list box does by default: as many as its place in the table holds
// (`placeHeight`, frame included), and at least one.
int WholeEntriesHeight(int placeHeight, int frame, int entryHeight);

}  // namespace quarvel::platform
