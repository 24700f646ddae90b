#pragma once
// What the first-run menu-bar fit needs to know of a connected screen.
#include <vector>

namespace kestrevane {

struct ScreenDescription {
    double width = 0;            // logical width of the screen's frame
    double topSafeAreaInset = 0; // above 0 on a screen with a notch
    bool isMain = false;         // the screen the desktop calls primary

    friend bool operator==(const ScreenDescription&, const ScreenDescription&) = default;
};

// The connected screens as the desktop reports them (needs a GUI application).
std::vector<ScreenDescription> connectedScreens();

} // namespace kestrevane
