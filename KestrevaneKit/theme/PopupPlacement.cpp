/*
 * Computes a popup's frame purely from the rectangles passed in: it picks a side of the anchor,
 * then clamps each axis into the available area.
 */
#include "theme/PopupPlacement.h"

#include <algorithm>

namespace kestrevane {

namespace {

// `start` moved so that [start, start + length) lies in [low, high), its start kept when too long.
int clampedStart(int start, int length, int low, int high) { return std::max(low, std::min(start, high - length)); }

} // namespace

QRect popupFrame(const QRect& anchor, const QSize& size, const QRect& available, int gap, PopupAlignment alignment) {
    const int availableBottom = available.y() + available.height();
    const int below = anchor.y() + anchor.height() + gap;
    const int roomBelow = availableBottom - below;
    const int roomAbove = anchor.y() - gap - available.y();
    int y = below;
    // Flips only when the other side has more room. With 1000 px available, an anchor at y 900 and
    // 20 high, gap 4 and a popup 200 high, 76 px remain below, so y becomes 900 - 4 - 200 = 696.
    if (roomBelow < size.height() && roomAbove > roomBelow) {
        y = anchor.y() - gap - size.height();
    }
    y = clampedStart(y, size.height(), available.y(), availableBottom);

    int x = alignment == PopupAlignment::centred ? anchor.x() + (anchor.width() - size.width()) / 2 : anchor.x();
    x = clampedStart(x, size.width(), available.x(), available.x() + available.width());
    return {QPoint(x, y), size};
}

} // namespace kestrevane
