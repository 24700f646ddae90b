#pragma once
// The shortest time between two readings that a rate is worked out from.

namespace kestrevane {

// Seconds: two readings closer than this give no rate (the counters barely move and the rate jumps).
inline constexpr double minRateInterval = 0.5;

} // namespace kestrevane
