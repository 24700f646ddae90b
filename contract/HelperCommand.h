#pragma once
// A media command sent to the helper.
#include "contract/HelperCommandKind.h"

#include <optional>

namespace kestrevane {

struct HelperCommand {
    HelperCommandKind kind = HelperCommandKind::playPause;
    // The volume for setVolume, the media interest level for setMediaInterest.
    std::optional<double> value;

    friend bool operator==(const HelperCommand&, const HelperCommand&) = default;
};

} // namespace kestrevane
