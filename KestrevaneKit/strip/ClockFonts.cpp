#include "strip/ClockFonts.h"

#include "theme/Fonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>

namespace kestrevane {

namespace {

QFont systemFont(double size, QFont::Weight weight) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    setFontPixelSize(font, size);
    font.setWeight(weight);
    return font;
}

bool hasTabularDigits(const QFont& font) {
    const QFontMetricsF metrics(font);
    const double zero = metrics.horizontalAdvance(QLatin1Char('0'));
    for (char digit = '1'; digit <= '9'; ++digit) {
        if (metrics.horizontalAdvance(QLatin1Char(digit)) != zero) {
            return false;
        }
    }
    return true;
}

QFont monospacedDigitFont(double size, QFont::Weight weight) {
    QFont font = systemFont(size, weight);
    if (hasTabularDigits(font)) {
        return font;
    }
    QFont figures(Fonts::figureFamily);
    figures.setStyleHint(QFont::Monospace);
    setFontPixelSize(figures, size);
    figures.setWeight(weight);
    return figures;
}

} // namespace

const QFont& clockFont() {
    static const QFont font = monospacedDigitFont(11.5, QFont::Medium);
    return font;
}

const QFont& clockStackedTimeFont() {
    static const QFont font = monospacedDigitFont(10, QFont::DemiBold);
    return font;
}

const QFont& clockStackedDateFont() {
    static const QFont font = systemFont(8.5, QFont::Medium);
    return font;
}

double clockTextWidth(const QFont& font, const QString& text) { return QFontMetricsF(font).horizontalAdvance(text); }

} // namespace kestrevane
