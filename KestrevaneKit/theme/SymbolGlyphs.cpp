/*
 * Paints small symbols from vector paths laid out on a 10 x 10 grid. Each public function builds
 * its paths in grid units and hands them to one helper, which scales and centres them, fills the
 * solid parts and strokes the lines.
 */
#include "theme/SymbolGlyphs.h"

#include <QPainter>
#include <QPainterPath>

namespace kestrevane {

namespace {

// Draws `path`, designed on a 10 x 10 grid, scaled to `size` and centred in `area`.
void paintOnGrid(QPainter& painter, const QRectF& area, double size, const QPainterPath& fill,
                 const QPainterPath& stroke, double strokeWidth, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // At size 20 the factor is 2, and grid point (5, 5) falls on the centre of the area. The
    // stroke width is in grid units too, so it grows with the symbol. Translating has to come
    // before scaling, because the offset is already in the caller's units.
    const double k = size / 10.0;
    painter.translate(area.center() - QPointF(5 * k, 5 * k));
    painter.scale(k, k);
    if (!fill.isEmpty()) {
        painter.fillPath(fill, color);
    }
    if (!stroke.isEmpty()) {
        painter.strokePath(stroke, QPen(color, strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
    painter.restore();
}

} // namespace

void paintBoltSymbol(QPainter& painter, const QRectF& area, double size, const QColor& color) {
    QPainterPath bolt;
    bolt.moveTo(6.2, 0);
    bolt.lineTo(1.6, 5.6);
    bolt.lineTo(4.6, 5.6);
    bolt.lineTo(3.6, 10);
    bolt.lineTo(8.4, 4.2);
    bolt.lineTo(5.4, 4.2);
    bolt.closeSubpath();
    paintOnGrid(painter, area, size, bolt, {}, 0, color);
}

void paintPowerPlugSymbol(QPainter& painter, const QRectF& area, double size, const QColor& color) {
    QPainterPath body;
    body.addRoundedRect(QRectF(1.8, 2.8, 6.4, 3.8), 1.2, 1.2);
    body.moveTo(3.4, 6.4);
    body.lineTo(6.6, 6.4);
    body.lineTo(5.8, 8.2);
    body.lineTo(4.2, 8.2);
    body.closeSubpath();
    // Open lines enclose no area to fill, so they go in as the stroke. The round cap adds half the
    // width, 0.55, which puts the tops of the prongs at 0.05.
    QPainterPath prongs;
    prongs.moveTo(3.6, 0.6);
    prongs.lineTo(3.6, 2.8);
    prongs.moveTo(6.4, 0.6);
    prongs.lineTo(6.4, 2.8);
    prongs.moveTo(5, 8.2);
    prongs.lineTo(5, 9.6);
    paintOnGrid(painter, area, size, body, prongs, 1.1, color);
}

void paintSpeakerSlashSymbol(QPainter& painter, const QRectF& area, double size, const QColor& color) {
    QPainterPath speaker;
    speaker.moveTo(0.8, 3.4);
    speaker.lineTo(2.8, 3.4);
    speaker.lineTo(5.6, 0.8);
    speaker.lineTo(5.6, 9.2);
    speaker.lineTo(2.8, 6.6);
    speaker.lineTo(0.8, 6.6);
    speaker.closeSubpath();
    QPainterPath slash;
    slash.moveTo(0.6, 0.6);
    slash.lineTo(9.4, 9.4);
    // Cut a gap around the slash so it reads over the speaker.
    QPainterPathStroker gap;
    gap.setWidth(2.6);
    gap.setCapStyle(Qt::RoundCap);
    // The gap is 2.6 wide and the slash 1.1, which leaves 0.75 grid units clear on either side of
    // the line.
    const QPainterPath cut = speaker.subtracted(gap.createStroke(slash));
    QPainterPath waves;
    waves.moveTo(7.2, 3.6);
    waves.quadTo(8.1, 5, 7.2, 6.4);
    paintOnGrid(painter, area, size, cut, slash, 1.1, color);
    // A second call, since one call strokes with a single width and the wave is thinner than the
    // slash.
    paintOnGrid(painter, area, size, {}, waves, 1.0, color);
}

} // namespace kestrevane
