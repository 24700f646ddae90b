/*
 * Draws each glyph in the coordinates of its own small design grid. A GlyphCanvas at the top of
 * each paint function centres that grid in the given area and puts the painter back when the
 * function returns, so the drawing code works from (0, 0) and leaves no state behind. The grids
 * are centred but not scaled: a larger area adds margin, not size. Battery and equaliser shapes
 * come from the geometry functions, while the other marks have their points written out here.
 */
#include "theme/GlyphPainter.h"

#include "core/ColorOpacity.h"
#include "core/OKLCH.h"
#include "theme/GlyphGeometry.h"
#include "theme/ShadowPainter.h"

#include <QConicalGradient>
#include <QPainter>
#include <QPainterPath>

namespace kestrevane {

namespace {

// Saves the painter, moves the origin to the top left of a w x h frame centred in `area`.
class GlyphCanvas {
public:
    // For a 12 x 12 grid in a 20 x 20 area at the origin, the new origin is (4, 4). The opacity
    // multiplies the painter's own, so a glyph drawn by an already faded painter fades with it.
    // Keep the canvas a named local: a temporary would restore the painter before anything is
    // drawn.
    GlyphCanvas(QPainter& painter, const QRectF& area, double w, double h, double opacity) : painter_(painter) {
        painter_.save();
        painter_.setRenderHint(QPainter::Antialiasing);
        painter_.translate(area.center() - QPointF(w / 2, h / 2));
        painter_.setOpacity(painter_.opacity() * opacity);
    }
    ~GlyphCanvas() { painter_.restore(); }
    // A copy would call restore a second time for a single save.
    GlyphCanvas(const GlyphCanvas&) = delete;
    GlyphCanvas& operator=(const GlyphCanvas&) = delete;

private:
    QPainter& painter_;
};

QPen strokePen(const QColor& color, double width, Qt::PenJoinStyle join) {
    QPen pen(color, width, Qt::SolidLine, Qt::RoundCap, join);
    pen.setMiterLimit(10);
    return pen;
}

QPainterPath rounded(const QRectF& rect, double radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

void paintClaudeGlyph(QPainter& painter, const QRectF& area, const QColor& color) {
    GlyphCanvas canvas(painter, area, 12, 12, 0.9);
    QPainterPath path;
    // Three separate strokes that cross at their midpoint (6, 6); each moveTo starts a new one, so
    // they are not joined end to end.
    path.moveTo(6, 1.25);
    path.lineTo(6, 10.75);
    path.moveTo(1.9, 3.6);
    path.lineTo(10.1, 8.4);
    path.moveTo(1.9, 8.4);
    path.lineTo(10.1, 3.6);
    painter.strokePath(path, strokePen(color, 1.25, Qt::MiterJoin));
}

void paintCodexGlyph(QPainter& painter, const QRectF& area, const QColor& color) {
    GlyphCanvas canvas(painter, area, 12, 12, 0.9);
    const QPen pen = strokePen(color, 1.25, Qt::RoundJoin);
    // The two chevrons mirror each other about x = 6: 4.75 pairs with 7.25 and 1.5 with 10.5.
    // Change both together to keep the mark centred.
    QPainterPath left;
    left.moveTo(4.75, 2.6);
    left.lineTo(1.5, 6);
    left.lineTo(4.75, 9.4);
    painter.strokePath(left, pen);
    QPainterPath right;
    right.moveTo(7.25, 2.6);
    right.lineTo(10.5, 6);
    right.lineTo(7.25, 9.4);
    painter.strokePath(right, pen);
}

void paintDashboardGlyph(QPainter& painter, const QRectF& area, const QColor& color) {
    GlyphCanvas canvas(painter, area, 12, 12, 0.92);
    // Squares of 4 with a gap of 2 and a margin of 1 fill the 12 grid. The diagonal from top left
    // to bottom right has full strength, the other one 0.55.
    const struct {
        double x, y, opacity;
    } squares[] = {{1, 1, 1}, {7, 1, 0.55}, {1, 7, 0.55}, {7, 7, 1}};
    for (const auto& s : squares) {
        painter.fillPath(rounded(QRectF(s.x, s.y, 4, 4), 1.2), withOpacity(color, s.opacity));
    }
}

void paintThermometerGlyph(QPainter& painter, const QRectF& area, const QColor& color) {
    GlyphCanvas canvas(painter, area, 10, 12, 1);
    const QPen pen = strokePen(color, 1.25, Qt::RoundJoin);
    // The parts share the centre line x = 5. The column ends at 8.6, below the top of the core at
    // 7.75, so the two fills run together without a gap.
    painter.strokePath(rounded(QRectF(3, 0.75, 4, 8.25), 2), pen);
    QPainterPath bulb;
    bulb.addEllipse(QRectF(1.75, 6, 6.5, 6));
    painter.strokePath(bulb, pen);
    painter.fillPath(rounded(QRectF(4.35, 3, 1.3, 5.6), 0.65), color);
    QPainterPath core;
    core.addEllipse(QRectF(3.5, 7.75, 3, 3));
    painter.fillPath(core, color);
}

void paintBatteryGlyph(QPainter& painter, const QRectF& area, double charge, const QColor& color, double width,
                       double height) {
    GlyphCanvas canvas(painter, area, width, height, 1);
    const BatteryGlyphGeometry g = batteryGlyphGeometry(charge, width, height);
    QPen pen(withOpacity(color, 0.55), 1);
    pen.setMiterLimit(10);
    // The body's edge lies at 0.5, so a stroke of width 1 covers 0 to 1 and stays within the
    // glyph's frame.
    painter.strokePath(rounded(g.body, g.bodyRadius), pen);
    painter.fillPath(rounded(g.terminal, g.terminalRadius), withOpacity(color, 0.5));
    if (g.level.width() > 0) {
        painter.fillPath(rounded(g.level, g.levelRadius), color);
    }
}

void paintEQGlyph(QPainter& painter, const QRectF& area, const QColor& color, const std::array<double, 3>& heights) {
    GlyphCanvas canvas(painter, area, 12, 12, 1);
    for (const QRectF& bar : eqBarRects(heights)) {
        painter.fillPath(rounded(bar, 1), color);
    }
}

void paintAppGlyph(QPainter& painter, const QRectF& area, const QColor& accent, bool dark) {
    GlyphCanvas canvas(painter, area, 15, 15, 1);
    const QPainterPath tile = rounded(QRectF(0, 0, 15, 15), 4.5);
    // Glow of the whole mark.
    paintShadowLayers(painter, tile,
                      {ShadowLayer{withOpacity(accent, dark ? 0.22 : 0.08), dark ? 2.0 : 1.0, 0, 0}});
    // Qt's conical gradient runs counter-clockwise from its angle; the mark's sweep runs clockwise
    // on screen from 210 degrees, i.e. counter-clockwise from 150 degrees read mathematically.
    QConicalGradient gradient(QPointF(7.5, 7.5), 150);
    const QColor middle = OKLCH{0.65, 0.16, 300}.toColor();
    // The accent stands at both ends of the sweep, so no seam shows where it closes; the middle
    // colour lies opposite the start.
    gradient.setColorAt(0, accent);
    gradient.setColorAt(0.5, middle);
    gradient.setColorAt(1, accent);
    // Goes over the glow, which has to be painted first to stay behind the tile.
    painter.fillPath(tile, gradient);
    QPainterPath pulse;
    pulse.moveTo(2.25, 7.75);
    for (QPointF p : {QPointF(4.2, 7.75), QPointF(5.25, 4.35), QPointF(6.7, 10.55), QPointF(8.25, 5.85),
                      QPointF(9.35, 7.75), QPointF(12.75, 7.75)}) {
        pulse.lineTo(p);
    }
    // The dark line is 2.1 wide and the white one above it 1.1, which leaves a rim of 0.5 on each
    // side. The alpha is rounded: 0.34 * 255 + 0.5 = 87.2 gives 87.
    painter.strokePath(pulse, strokePen(QColor(0, 0, 0, static_cast<int>(0.34 * 255 + 0.5)), 2.1, Qt::RoundJoin));
    QColor white(Qt::white);
    white.setAlphaF(0.96f);
    painter.strokePath(pulse, strokePen(white, 1.1, Qt::RoundJoin));
}

} // namespace kestrevane
