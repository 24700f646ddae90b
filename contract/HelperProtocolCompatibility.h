#pragma once
// Whether a helper's protocol version can be used by this client.
#include <cstdint>

namespace kestrevane {

enum class HelperProtocolCompatibility {
    compatible,
    helperTooOld,
    helperTooNew,
};

HelperProtocolCompatibility evaluateHelperProtocol(std::int64_t remoteVersion);

} // namespace kestrevane
