#pragma once
// Severity of a menu-bar readout, used for its colour and its spoken value.

namespace kestrevane {

// Ordered: normal < warning < critical (0, 1, 2).
enum class StripSeverity {
    normal = 0,
    warning = 1,
    critical = 2,
};

} // namespace kestrevane
