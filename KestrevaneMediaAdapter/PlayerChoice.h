#pragma once
// Which of the MPRIS players on the bus the adapter follows and commands: the first one playing,
// else the first with a track, else the first (players in bus-name order).
#include "nowplaying/MprisMetadata.h"

#include <optional>
#include <vector>

namespace kestrevane {

std::optional<std::size_t> choosePlayer(const std::vector<mpris::PlayerProperties>& players);

} // namespace kestrevane
