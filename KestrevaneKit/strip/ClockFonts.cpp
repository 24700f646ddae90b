/*
 * Chooses the clock's fonts and measures text in them. Each accessor keeps its font in a
 * function-local static, so the choice is made at the first call and a later change of desktop
 * font doesn't reach it.
 */
#include "strip/ClockFonts.h"

#include "theme/Fonts.h"

#include "theme/TabularDigits.h"

#include <QFontMetricsF>

namespace kestrevane {

namespace {

// The desktop's own face.
QFont systemFont(double size, QFont::Weight weight) { return Fonts{Skin::native}.label(size, weight); }

// Tests the system face at the requested size and weight before falling back.
QFont monospacedDigitFont(double size, QFont::Weight weight) {
    QFont font = systemFont(size, weight);
    if (hasTabularDigits(font)) {
        return font;
    }
    return Fonts{Skin::expressive}.figure(size, weight);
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
