#pragma once
// Where a utility window goes on the screens that exist now. Every rectangle is in Qt's global
// logical coordinates (origin top left, y grows downwards); a screen is described by its
// available area.
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

namespace kestrevane {

// The index of the screen whose overlap with `window` has the largest area; the first of equal
// screens wins, so a window that overlaps none (or has no finite origin) belongs to the first.
// Nothing for an empty list.
std::optional<std::size_t> screenWithLargestOverlap(const std::vector<QRectF>& screens, const QRectF& window);

// Keeps a window of `size` at `origin` inside one screen: the one with the largest overlap. A
// non-finite coordinate becomes that screen's left or top edge; a window wider or taller than
// the screen keeps its left or top edge on the screen. An empty list returns `origin`.
QPointF clampWindowOrigin(const std::vector<QRectF>& screens, QPointF origin, QSizeF size);

// The outcome of fitting a window onto the screens before it is shown.
struct WindowFit {
    QSizeF minimumSize;
    QSizeF size;
    QPointF origin;

    friend bool operator==(const WindowFit&, const WindowFit&) = default;
};

// Fits a window whose frame is `frame` and whose designed (and minimum) size is `designSize`:
// the screen with the largest overlap is chosen once; when it is lower or narrower than the
// window, the minimum and current sizes shrink to it; then the origin is clamped into that same
// screen. Without screens nothing changes.
WindowFit fitWindow(const std::vector<QRectF>& screens, const QRectF& frame, QSizeF designSize);

}  // namespace kestrevane
