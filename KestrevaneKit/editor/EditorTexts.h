#pragma once
// User-visible texts of the menu-bar editor: the notice shown when the strip does not fit on the
// screen.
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


}  // namespace kestrevane::editortexts
