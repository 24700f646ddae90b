#pragma once
// The rules of the world-clocks editor over Prefs::worldClocks: the chosen list (the defaults
// while the preference is absent), adding up to six, removing, resetting, and the zone label.
#include "settings/WorldClockSource.h"

#include <QTimeZone>

#include <optional>

namespace kestrevane {

class AppState;
struct Prefs;

namespace worldclocks {

inline constexpr int maxCities = 6;
inline constexpr int searchLimit = 40;

std::vector<WorldClockCity> chosen(const Prefs& prefs, const WorldClockSource& catalogue);
// Appends `city` unless six are chosen or it is chosen already; true when it was added. Every
// change is one edit of the preferences, which restarts the debounced save.
bool add(AppState& state, const WorldClockSource& catalogue, const WorldClockCity& city);
// Drops every entry with the city's name and zone; an empty list stays stored as empty.
void remove(AppState& state, const WorldClockSource& catalogue, const WorldClockCity& city);
// Makes the preference absent: the defaults again.
void reset(AppState& state);

// "Shown in the Clock panel", with " · up to 6" while six or more are stored.
QString description(const Prefs& prefs);
// "Reset" shows while the preference is present.
bool showsReset(const Prefs& prefs);
// "Add City…" is enabled while at most five are chosen, dimmed while six or more are stored.
bool canAdd(const Prefs& prefs, const WorldClockSource& catalogue);
bool addDimmed(const Prefs& prefs);

// The region of the zone id (its first non-empty part, the whole id when none), and for a zone the
// system knows " · " and its offset label: "Asia · +9h". Underscores become spaces only then.
QString zoneLabel(const QString& zoneId, const WorldClockSource& catalogue,
                  const QDateTime& now = QDateTime::currentDateTime(),
                  const QTimeZone& local = QTimeZone::systemTimeZone());

} // namespace worldclocks
}  // namespace kestrevane
