#pragma once
// The colour basis of one menu-bar strip item.
#include "core/OKLCH.h"

namespace kestrevane {

struct KestrePalette {
    OKLCH base;

    friend bool operator==(const KestrePalette&, const KestrePalette&) = default;
};

} // namespace kestrevane
