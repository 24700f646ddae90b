#pragma once
// Everything the Now Playing subsystem says to people.
namespace kestrevane::nowplayingtexts {

// "%1" is the player's name.
inline constexpr const char* refusedControl = "%1 refused to be controlled by Kestrevane.";

inline constexpr const char* nothingPlaying = "Nothing playing";
inline constexpr const char* unavailableTitle = "Now Playing unavailable";
inline constexpr const char* controlsUnavailable = "Media controls are unavailable";
inline constexpr const char* live = "LIVE";
inline constexpr const char* liveStream = "Live stream";
// "%1" is the elapsed time.
inline constexpr const char* liveStreamPlayed = "Live stream, %1 played";
// "%1" elapsed, "%2" remaining.
inline constexpr const char* elapsedRemaining = "Elapsed %1, %2 remaining";
inline constexpr const char* play = "Play";
inline constexpr const char* pause = "Pause";
inline constexpr const char* next = "Next";
inline constexpr const char* previous = "Previous";
inline constexpr const char* volume = "Volume";
// "%1" is a whole number.
inline constexpr const char* percent = "%1 percent";
inline constexpr const char* panelName = "Now Playing";

} // namespace kestrevane::nowplayingtexts
