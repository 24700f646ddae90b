/*
 * Assembles the strip's font sets from the skin's figure faces, the native label face and the
 * shared clock fonts, and hands out references to two sets that live until the program ends.
 */
#include "strip/StripFonts.h"

#include "strip/ClockFonts.h"
#include "theme/Fonts.h"

#include <QFontDatabase>

namespace kestrevane {

namespace {

StripFonts build(Skin skin) {
    const Fonts fonts{skin};
    const Fonts system{Skin::native};
    StripFonts f;
    f.value = fonts.figure(11.5, QFont::Medium);
    f.upperLine = fonts.figure(10, QFont::DemiBold);
    f.lowerLine = fonts.figure(8.5, QFont::Medium);
    f.rateLabel = system.label(8.5, QFont::Bold);
    f.rateNumber = fonts.figure(9.5, QFont::DemiBold);
    f.rateUnit = fonts.figure(8, QFont::Medium);
    f.clock = clockFont();
    f.clockStacked = clockStackedTimeFont();
    f.clockStackedDate = clockStackedDateFont();
    return f;
}

} // namespace

const StripFonts& StripFonts::forSkin(Skin skin) {
    // Both sets are built on the first call, whichever skin it asks for.
    static const StripFonts native = build(Skin::native);
    static const StripFonts expressive = build(Skin::expressive);
    return skin == Skin::expressive ? expressive : native;
}

} // namespace kestrevane
