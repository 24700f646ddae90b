/*
 * Finds a font size through fittedFigureSize(), which measures the text by way of `fontAt`, and
 * then builds the line in that font.
 */
#include "theme/FittedLine.h"

#include "theme/StatTile.h"

#include <QFontMetricsF>

namespace kestrevane {

FittedLine fitLine(const QString& text, const std::function<QFont(double)>& fontAt, double width, double size,
                   double smallestFraction) {
    const double fitted = fittedFigureSize(
        [&](double at) { return QFontMetricsF(fontAt(at)).horizontalAdvance(text); }, width, size, smallestFraction);
    FittedLine line{text, fontAt(fitted)};
    const QFontMetricsF metrics(line.font);
    // Shrinking may not have been enough, so the chosen font is measured once more.
    if (metrics.horizontalAdvance(text) > width) {
        line.text = metrics.elidedText(text, Qt::ElideRight, width);
    }
    return line;
}

} // namespace kestrevane
