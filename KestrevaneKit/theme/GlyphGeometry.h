#pragma once
// Shapes of the product's glyphs that depend on their inputs.
#include <QRectF>
#include <array>

namespace kestrevane {

struct BatteryGlyphGeometry {
    QRectF body;          // stroked
    double bodyRadius = 0;
    QRectF terminal;      // filled
    double terminalRadius = 0;
    QRectF level;         // filled; zero width when empty
    double levelRadius = 0;
};

// The battery outline, terminal and level for a glyph `width` x `height` at `charge` percent
// (a charge that is not a finite number shows an empty level).
BatteryGlyphGeometry batteryGlyphGeometry(double charge, double width, double height);

// Heights of the equaliser's three bars: moving with time `t` (seconds since 2001-01-01 UTC)
// while playing, fixed at 7/11/8 with reduce motion, 4/8/5 when not playing.
std::array<double, 3> eqBarHeights(bool playing, bool reduceMotion, double t);

// The equaliser's bars, bottom-aligned and centred in a 12 x 12 frame at the origin.
std::array<QRectF, 3> eqBarRects(const std::array<double, 3>& heights);

} // namespace kestrevane
