#pragma once
// User-visible texts of the menu-bar editor: the notice shown when the strip does not fit on the
// screen, and the titles of the clock layouts.
#include <QString>

namespace kestrevane::editortexts {

inline constexpr const char* noticeTitle = "Kestrevane doesn’t fit on your screen";
inline constexpr const char* noticeExplanation =
    "The Kestrevane strip is wider than your screen, so part of it is cut off. To make room, in "
    "Settings ▸ Menu Bar show fewer Kestrevane items or turn on Compact charts.";
inline constexpr const char* noticeReopenHint =
    "While the strip is cut off, start Kestrevane again from your applications menu to reach Settings.";
inline constexpr const char* noticeNotNow = "Not Now";
inline constexpr const char* noticeOpenSettings = "Menu Bar Settings";

// Titles of the clock layouts.
inline QString clockTime() { return QStringLiteral("Time"); }
inline QString clockDayTime() { return QStringLiteral("Day and time"); }
inline QString clockDateTime() { return QStringLiteral("Date and time"); }
inline QString clockFullDate() { return QStringLiteral("Full date"); }
inline QString clockNumericDate() { return QStringLiteral("Numeric date"); }
inline QString clockStacked() { return QStringLiteral("Stacked"); }
inline QString clockDateOnly() { return QStringLiteral("Date only"); }

}  // namespace kestrevane::editortexts
