#pragma once
// Fontconfig's configuration and font list, which Qt's font database reads on its first use.

namespace kestrevane::platform {

// Loads them now (FcInit) unless they are loaded already. Start-up has a worker do this while the
// application object is being set up; Qt's own later call then finds them loaded (or, if it comes
// first, loads them itself: fontconfig keeps one of the two). False when fontconfig could not
// load its configuration; Qt then tries again and reports it.
bool loadFontConfiguration();

}  // namespace kestrevane::platform
