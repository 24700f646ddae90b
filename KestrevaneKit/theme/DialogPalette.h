#pragma once
// The palette of the desktop's standard dialogs the application opens (the folder and save
// dialogs): Qt draws them with its own widgets, so they take the theme's colours from here and
// follow the appearance like the application's own windows.
#include "core/Theme.h"

#include <QPalette>

namespace kestrevane {

// Opaque colours only: the dialog is an ordinary window, never translucent.
QPalette dialogPalette(const Theme& theme);

} // namespace kestrevane
