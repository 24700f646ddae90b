/*
 * Tries the rules in falling order of preference and returns an index into the caller's list, or
 * nothing for an empty list.
 */
#include "PlayerChoice.h"

namespace kestrevane {

std::optional<std::size_t> choosePlayer(const std::vector<mpris::PlayerProperties>& players) {
    for (std::size_t i = 0; i < players.size(); ++i) {
        if (players[i].playbackStatus == QLatin1StringView("Playing")) {
            return i;
        }
    }
    // Reached only when none is playing: a paused second player with a title beats an untitled
    // first.
    for (std::size_t i = 0; i < players.size(); ++i) {
        if (!players[i].title.isEmpty()) {
            return i;
        }
    }
    return players.empty() ? std::nullopt : std::optional<std::size_t>(0);
}

} // namespace kestrevane
