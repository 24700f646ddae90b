/*
 * Compares a helper's protocol version with this side's own and accepts only an exact match: with
 * the current version 1, a remote 0 is helperTooOld and 2 is helperTooNew.
 */
#include "contract/HelperProtocolCompatibility.h"

#include "contract/KestrevaneHelperContract.h"

namespace kestrevane {

HelperProtocolCompatibility evaluateHelperProtocol(std::int64_t remoteVersion) {
    if (remoteVersion == KestrevaneHelperContract::protocolVersion) {
        return HelperProtocolCompatibility::compatible;
    }
    return remoteVersion < KestrevaneHelperContract::protocolVersion ? HelperProtocolCompatibility::helperTooOld
                                                                      : HelperProtocolCompatibility::helperTooNew;
}

} // namespace kestrevane
