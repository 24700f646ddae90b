#pragma once
// What the clock item shows, derived from the preferences.
#include "core/ClockLayout.h"

namespace kestrevane {

struct Prefs;

struct ClockSettings {
    ClockLayout layout = ClockLayout::dateTime;
    bool showsSeconds = true;
    bool showsAMPM = true;

    friend bool operator==(const ClockSettings&, const ClockSettings&) = default;

    // layout: the stored one, else `time` when seconds or the compact menu bar are on, else
    // `dateTime`; AM/PM is shown while the preference is unset.
    static ClockSettings fromPrefs(const Prefs& prefs);
};

} // namespace kestrevane
