#pragma once
// The helper's reply to a command.
#include "contract/HelperFailure.h"

#include <optional>

namespace kestrevane {

struct HelperCommandResponse {
    bool succeeded = false;
    std::optional<HelperFailure> failure;  // present when the command was not carried out

    friend bool operator==(const HelperCommandResponse&, const HelperCommandResponse&) = default;
};

} // namespace kestrevane
