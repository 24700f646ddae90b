/*
 * Paints a horizontal bar as two rounded layers, the track and then the filled share over it,
 * between a save and a restore of the caller's painter.
 */
#include "nowplaying/SeekBar.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kestrevane {

void paintSeekBar(QPainter& painter, const QRectF& rect, double fraction, const SeekBarLook& look) {
    const QRectF bar(rect.x(), rect.y() + look.vPad, rect.width(), look.trackHeight);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.track);
    painter.drawRoundedRect(bar, look.radius, look.radius);
    // NaN counts as 0. On a bar 200 wide, 1.4 gives 200 and -0.2 gives 0, which draws no fill.
    const double width = std::isnan(fraction) ? 0 : std::max(0.0, std::min(bar.width() * fraction, bar.width()));
    if (width > 0) {
        painter.setBrush(look.fill);
        // The corner is at most half the fill's width: a sliver 2 wide gets 1, not 3.
        painter.drawRoundedRect(QRectF(bar.x(), bar.y(), width, bar.height()), std::min(look.radius, width / 2),
                                look.radius);
    }
    painter.restore();
}

} // namespace kestrevane
