#pragma once
// The playing equaliser, drawn five times a second for as long as music plays. Its bars move with
// one phase, sin(4.2 t), that repeats every 2π / 4.2 s; the phase is taken on a grid of
// `equaliserFrameSteps` frames per cycle (about 15.6 ms apart, finer than a display refresh). The
// whole cycle is drawn at once, side by side into one image per colour, scale and pixel offset,
// when it is first needed; every frame after that is a copy out of it.
#include <QColor>
#include <QRectF>

#include <array>
#include <cstddef>

class QPainter;

namespace kestrevane {

inline constexpr int equaliserFrameSteps = 96;

// The frame of the grid nearest to `seconds` (seconds since 2001-01-01), 0 … steps − 1.
int equaliserFrameIndex(double seconds);
// The bar heights of a playing frame.
std::array<double, 3> equaliserFrameHeights(int index);

// Draws the playing equaliser's frame at `seconds` centred in `area`, as paintEQGlyph would draw
// it. Under a transform other than a translation it is drawn directly.
void paintEqualiserFrame(QPainter& painter, const QRectF& area, const QColor& color, double seconds);

// The square a frame centred in `area` can touch, with a point to spare around the glyph.
QRectF equaliserFrameArea(const QRectF& area);

// How many cycles are kept (they are dropped together past a few colours' worth).
std::size_t equaliserCyclesKept();

} // namespace kestrevane
