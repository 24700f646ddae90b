#pragma once
// The faces of the strip's texts for one skin, built once per skin and kept.
#include "core/Skin.h"

#include <QFont>

namespace kestrevane {

struct StripFonts {
    QFont value;      // mono 11.5 medium
    QFont upperLine;  // mono 10 semibold (two-line text)
    QFont lowerLine;  // mono 8.5 medium
    QFont rateLabel;  // system 8.5 bold
    QFont rateNumber; // mono 9.5 semibold
    QFont rateUnit;   // mono 8 medium
    QFont clock;          // one-line clock
    QFont clockStacked;   // two-line clock, upper line
    QFont clockStackedDate; // two-line clock, lower line

    static const StripFonts& forSkin(Skin skin);
};

} // namespace kestrevane
