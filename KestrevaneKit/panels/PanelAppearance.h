#pragma once
// Everything a panel's look depends on; measured heights and built content hold for one value.
#include "core/AccentChoice.h"
#include "core/Appearance.h"
#include "core/PanelLayout.h"
#include "core/Skin.h"

namespace kestrevane {

class AppState;

struct PanelAppearance {
    PanelLayout layout = PanelLayout::classic;
    Appearance appearance = Appearance::dark; // resolved
    Skin skin = Skin::native;
    AccentChoice accent = AccentChoice::blue;
    bool reduceTransparency = false;
    bool increaseContrast = false;

    static PanelAppearance of(const AppState& state);

    friend bool operator==(const PanelAppearance&, const PanelAppearance&) = default;
};

} // namespace kestrevane
