/*
 * Builds the fonts for words and figures from the skin, a pixel size and a weight. Both faces pass
 * through withSizeAndWeight and so through setFontPixelSize, which turns pixels into the points Qt
 * expects. hasTabularDigits stands apart and measures a finished font.
 */
#include "theme/Fonts.h"
#include "theme/TabularDigits.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>

namespace kestrevane {

namespace {

QFont withSizeAndWeight(QFont font, double size, QFont::Weight weight) {
    setFontPixelSize(font, size);
    font.setWeight(weight);
    return font;
}

} // namespace

// Compares the advances of 1 to 9 with that of 0 exactly, so a difference of a fraction of a pixel
// already answers false.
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

void setFontPixelSize(QFont& font, double size) {
    // Qt sizes fractional fonts in points; convert through the screen's logical resolution so
    // that a size of 10 is 10 device-independent pixels tall, as the layouts assume.
    double dpi = 96.0;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        if (screen->logicalDotsPerInchY() > 0) {
            dpi = screen->logicalDotsPerInchY();
        }
    }
    // At 96 dpi a size of 10 becomes 7.5 points. Zero or less leaves the font's size alone, as Qt
    // accepts only positive point sizes.
    if (size > 0) {
        font.setPointSizeF(size * 72.0 / dpi);
    }
}

QFont Fonts::label(double size, QFont::Weight weight) const {
    if (skin == Skin::expressive) {
        QFont font(labelFamily);
        // Steers Qt's choice of a substitute when the named family is not available.
        font.setStyleHint(QFont::SansSerif);
        return withSizeAndWeight(font, size, weight);
    }
    return withSizeAndWeight(QFontDatabase::systemFont(QFontDatabase::GeneralFont), size, weight);
}

QFont Fonts::figure(double size, QFont::Weight weight) const {
    if (skin == Skin::expressive) {
        QFont font(figureFamily);
        font.setStyleHint(QFont::Monospace);
        font.setFixedPitch(true);
        return withSizeAndWeight(font, size, weight);
    }
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    return withSizeAndWeight(font, size, weight);
}

} // namespace kestrevane
