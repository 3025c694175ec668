#include "platform/list_font.h"

#include <algorithm>
#include <cmath>

namespace quarvel::platform {

double FitListFont(double startPoints, const ListRoom& room, const std::function<ListMeasure(double points)>& measure) {
    // Whether every entry fits at the size; also how wide the widest is and
    // how wide the room then is.
    struct Trial {
        bool fits;
        double widest;
        int width;
    };
    const auto trial = [&](double points) {
        const ListMeasure measured = measure(points);
        const bool scrolls = measured.entryHeight * room.entries > room.height;
        const int width = room.width - room.margins - (scrolls ? room.scrollBarWidth : 0);
        return Trial{measured.widest <= width, measured.widest, width};
    };
    const Trial first = trial(startPoints);
    if (first.fits || startPoints <= kSmallestListPoints) return startPoints;

    // Text is about as wide as its size: start from the size that would just
    // fit, to the nearest quarter point (each size measured costs a font),
    // then step a quarter point at a time to the largest that does fit, as a
    // search down from the start would.
    double points = std::round(startPoints * first.width / std::max(first.widest, 1.0) * 4) / 4;
    points = std::clamp(points, kSmallestListPoints, startPoints - 0.25);
    if (trial(points).fits) {
        while (points + 0.25 < startPoints && trial(points + 0.25).fits) points += 0.25;
        return points;
    }
    while (points > kSmallestListPoints) {
        points -= 0.25;
        if (trial(points).fits) return points;
    }
    return points;
}

int WholeEntriesHeight(int placeHeight, int frame, int entryHeight) {
    if (entryHeight <= 0) return placeHeight;
    const int entries = std::max(1, (placeHeight - frame) / entryHeight);
    return frame + entries * entryHeight;
}

}  // namespace quarvel::platform
