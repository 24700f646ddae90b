#pragma once
// Small filled symbols drawn as our own paths, centred in an area: the charging bolt, the power
// plug and the muted speaker. `size` is the symbol's height in points.
#include <QColor>
#include <QRectF>

class QPainter;

namespace kestrevane {

void paintBoltSymbol(QPainter& painter, const QRectF& area, double size, const QColor& color);
void paintPowerPlugSymbol(QPainter& painter, const QRectF& area, double size, const QColor& color);
void paintSpeakerSlashSymbol(QPainter& painter, const QRectF& area, double size, const QColor& color);

} // namespace kestrevane
