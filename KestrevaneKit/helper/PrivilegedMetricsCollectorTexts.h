#pragma once
// What the privileged metrics collector answers to media commands it cannot carry out.
namespace kestrevane::collectortexts {

inline constexpr const char* nowPlayingDisabled = "Now Playing is disabled.";

} // namespace kestrevane::collectortexts
