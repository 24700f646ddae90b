/*
 * Holds the fixed English wording of the battery history in one place. The store takes its storage
 * messages from here, and the view draws the loading line, card titles and footer directly. The
 * strings are UTF-8 with escaped punctuation, so callers convert them with QString::fromUtf8.
 */
#pragma once
// The battery history's own texts: the store's storage messages and the history view's words.
#include <QString>

namespace kestrevane::batteryhistorytexts {

inline constexpr const char* unreadableMessage =
    "Saved battery history couldn\u2019t be read. New readings are still available this session.";
inline constexpr const char* saveFailedMessage =
    "Battery history couldn\u2019t be saved. Readings remain available this session.";
// Used only when the old file was kept under a new name. Saving stays on in that case, which makes
// the closing words true.
inline QString keptAsMessage(const QString& name) {
    return QString::fromUtf8("Saved battery history couldn\u2019t be read. It was kept as ") + name +
           QStringLiteral(" and new readings are being saved.");
}

inline constexpr const char* loading = "Loading battery history\u2026";
inline constexpr const char* currentTitle = "Current unplugged period";
inline constexpr const char* comparableTitle = "Comparable unplugged periods";
inline constexpr const char* recentTitle = "Recent unplugged periods";
inline constexpr const char* healthTitle = "Health and cycle trend";
inline constexpr const char* noCurrent = "No battery-powered period is being recorded.";
// The limits are spelled out in words, so a change to the thresholds in code has to be repeated
// here by hand.
inline constexpr const char* noEstimate =
    "A runtime estimate needs at least five minutes and a one-percentage-point discharge.";
// Starts with a space because a count goes in front. The 10 points are the window that
// comparableRates applies around the reference charge.
inline constexpr const char* comparableTail =
    " periods starting within 10 percentage points of the current or most recent starting charge. "
    "Workloads may differ.";
inline constexpr const char* noRecent = "Unplug your computer to begin collecting history. Completed periods "
                                        "appear after at least one minute of observed use.";
// Replaces the text above while on battery, when asking to unplug would make no sense.
inline constexpr const char* noRecentWhileUnplugged =
    "Completed periods appear here once this one ends, after at least one minute of observed use.";
// The leading space lets the number stand directly before it, as in "42 min observed".
inline constexpr const char* minObserved = " min observed";
inline constexpr const char* moreDischarge = "More discharge needed";
inline constexpr const char* noHealth = "Health and cycle data are not available yet.";
inline constexpr const char* oneHealthPoint = "The trend appears as readings accumulate over multiple days.";
inline constexpr const char* cycleChangeTail = " cycle change across recorded days";
inline constexpr const char* footer =
    "Only observed battery-powered use is counted. Charging, sleep gaps and charge-gauge increases end a "
    "period. Runtime is estimated from recent discharge, not attributed to individual apps.";

} // namespace kestrevane::batteryhistorytexts
