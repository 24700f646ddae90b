/*
 * Maps a raw number, or the active module and the hidden set, to a media interest.
 */
#include "core/MediaInterest.h"

namespace kestrevane {

std::optional<MediaInterest> mediaInterestFromRaw(long long raw) {
    switch (raw) {
    case 0: return MediaInterest::none;
    case 1: return MediaInterest::background;
    case 2: return MediaInterest::foreground;
    default: return std::nullopt;
    }
}

MediaInterest mediaInterestFor(const std::optional<ModuleID>& active, const std::set<ModuleID>& hidden) {
    if (active == ModuleID::mus) {
        return MediaInterest::foreground;
    }
    if (active == ModuleID::dash) {
        return MediaInterest::background;
    }
    // Reached only when neither mus nor dash is active, so an open panel wins over a hidden item.
    if (hidden.contains(ModuleID::mus)) {
        return MediaInterest::none;
    }
    return MediaInterest::background;
}

} // namespace kestrevane
