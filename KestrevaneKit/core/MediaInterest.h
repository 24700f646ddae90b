#pragma once
// How eagerly the Now Playing reading is wanted: not at all, now and then, or every second. In the
// application it follows the open panel and whether the Now Playing item is hidden; in the helper
// its client sets it.
#include "core/ModuleID.h"

#include <optional>
#include <set>

namespace kestrevane {

enum class MediaInterest : int { none = 0, background = 1, foreground = 2 };

// The interest with raw value 0, 1 or 2; nothing for any other number.
std::optional<MediaInterest> mediaInterestFromRaw(long long raw);

// The interest of a running application: the Now Playing panel open gives foreground, the
// dashboard (which shows a Now Playing card) background, the item hidden none, else background.
MediaInterest mediaInterestFor(const std::optional<ModuleID>& active, const std::set<ModuleID>& hidden);

} // namespace kestrevane
