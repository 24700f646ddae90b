#pragma once
// Text helpers shared by the small views: letter spacing and wrapped, elided paragraphs.
#include <QFont>
#include <QRectF>
#include <QString>
#include <cmath>

class QPainter;

namespace kestrevane {

QFont withLetterSpacing(QFont font, double spacing);
// Height of `text` wrapped at `width`, at most `maxLines` lines.
double wrappedHeight(const QFont& font, const QString& text, double width, int maxLines);
// Draws `text` wrapped into at most `maxLines` lines from the top left of `rect`; the last line
// ends in an ellipsis when text is left over.
void drawWrapped(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, int maxLines);
// Rounds a size up to whole pixels.
inline int ceilInt(double v) { return static_cast<int>(std::ceil(v)); }

} // namespace kestrevane
