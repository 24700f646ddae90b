#pragma once
// Drawing of the product's vector glyphs on their design grids, centred in a given area.
#include <QColor>
#include <QRectF>
#include <array>

class QPainter;

namespace kestrevane {

void paintClaudeGlyph(QPainter& painter, const QRectF& area, const QColor& color);
void paintCodexGlyph(QPainter& painter, const QRectF& area, const QColor& color);
void paintDashboardGlyph(QPainter& painter, const QRectF& area, const QColor& color);
void paintThermometerGlyph(QPainter& painter, const QRectF& area, const QColor& color);
void paintBatteryGlyph(QPainter& painter, const QRectF& area, double charge, const QColor& color, double width,
                       double height);
void paintEQGlyph(QPainter& painter, const QRectF& area, const QColor& color, const std::array<double, 3>& heights);
// The application's mark: gradient tile, pulse line and an accent glow (stronger when dark).
void paintAppGlyph(QPainter& painter, const QRectF& area, const QColor& accent, bool dark);

} // namespace kestrevane
