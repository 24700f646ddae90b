#pragma once
// How long the adapter waits for a player to answer one D-Bus call.

namespace kestrevane {

inline constexpr int mprisCallTimeoutMs = 1000;

} // namespace kestrevane
