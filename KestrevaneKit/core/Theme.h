#pragma once
// The resolved palette of the interface for one appearance and skin.
#include "core/AccentChoice.h"
#include "core/Appearance.h"
#include "core/OKLCH.h"
#include "core/ShadowLayer.h"
#include "core/Skin.h"

#include <QColor>
#include <optional>

namespace kestrevane {

struct Theme {
    Appearance appearance = Appearance::dark; // always dark or light
    Skin skin = Skin::native;
    QColor barBg;
    QColor barTx;
    QColor panel;
    QColor pbrd;
    QColor text;
    QColor sub;
    QColor hair;
    QColor tile;
    QColor accent;
    QColor accentSoft;
    QColor acc2;
    QColor good;
    QColor warn;
    QColor bad;
    double radius = 12;
    bool increasedContrast = false;
    ShadowLayers panelShadow;
    ShadowLayers windowShadow;

    // The colour set for (light or dark) x (native or expressive); `system` gives the dark theme.
    // With the native skin `base` is ignored; with the expressive skin the accent is `base`
    // (or OKLCH 0.72/0.17/22 when absent) and the accent choice is ignored. `accentSoft` is clear.
    static Theme make(Appearance appearance, Skin skin, AccentChoice accent, std::optional<OKLCH> base = std::nullopt);

    // The theme a view sees outside any host: dark, native, blue, with its soft accent set.
    static const Theme& environmentDefault();

    // Stronger secondary text, hairlines, border and tile fill.
    void applyIncreasedContrast();

    bool isLight() const { return appearance == Appearance::light; }

    // Track colour of a switch that is off.
    QColor switchTrackOff() const;

    // Fixed colours shared by views.
    static QColor inkOnAccent();
    static QColor neutralStrong();
    static QColor neutralMedium();
    static QColor neutralSoft();

    friend bool operator==(const Theme&, const Theme&) = default;
};

} // namespace kestrevane
