/*
 * Derives the clock item's settings from the preferences, filling in what was never chosen.
 */
#include "core/ClockSettings.h"

#include "core/Prefs.h"

namespace kestrevane {

ClockSettings ClockSettings::fromPrefs(const Prefs& prefs) {
    ClockSettings settings;
    if (prefs.clockLayout) {
        settings.layout = *prefs.clockLayout;
    } else {
        // Either flag alone selects time; a stored layout bypasses both.
        settings.layout = prefs.showSeconds || prefs.compactMenuBar ? ClockLayout::time : ClockLayout::dateTime;
    }
    settings.showsSeconds = prefs.showSeconds;
    settings.showsAMPM = prefs.clockShowsAMPM.value_or(true);
    return settings;
}

} // namespace kestrevane
