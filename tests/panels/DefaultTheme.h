#pragma once
// The theme the panels draw with when the state sets none.
#include "core/Theme.h"

inline const kestrevane::Theme& theme = kestrevane::Theme::environmentDefault();
