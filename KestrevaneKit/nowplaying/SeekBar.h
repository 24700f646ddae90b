#pragma once
// A bar that shows a share: a rounded track over the full width and the filled part on top. Used
// for the playing progress and, with a gesture added, for the volume.
#include <QColor>
#include <QRectF>

class QPainter;

namespace kestrevane {

struct SeekBarLook {
    double trackHeight = 5;
    double radius = 3;
    double vPad = 4.5;
    QColor track;
    QColor fill;
};

// Draws the bar into `rect` (its height is trackHeight + 2 × vPad); the fill is clamped to the width.
void paintSeekBar(QPainter& painter, const QRectF& rect, double fraction, const SeekBarLook& look);

} // namespace kestrevane
