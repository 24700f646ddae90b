#pragma once
// Which panel Left and Right open from the one that is open: the strip's items in the order they
// are drawn, the app menu's item first, round from either end. So the keyboard reaches the app menu
// (About, Check for Updates…) too: Left from the first item's panel, Right from the last one's.
#include "core/ModuleID.h"

#include <vector>

namespace kestrevane {

// `visible`: the modules of the strip in its order, without the app menu; `active`: the open panel's
// module (one the strip does not show counts as standing before the first). One step back or forward
// is (i + step + n) mod n over the n items.
ModuleID steppedPanel(const std::vector<ModuleID>& visible, ModuleID active, int step);

} // namespace kestrevane
