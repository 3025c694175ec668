#include "platform/list_font.h"

namespace platform {

double FitListFont(double startPoints, const ListRoom& room, const std::function<ListMeasure(double points)>& measure) {
    double points = startPoints;
    for (;;) {
        const ListMeasure measured = measure(points);
        const bool scrolls = measured.entryHeight * room.entries > room.height;
        const int width = room.width - room.margins - (scrolls ? room.scrollBarWidth : 0);
        if (measured.widest <= width || points <= kSmallestListPoints) return points;
        points -= 0.25;
    }
}

}  // namespace platform
