#include "platform/HelperPeerCheck.h"

namespace kestrevane::platform {

HelperPeerVerdict judgeHelperPeer(const PeerCredentials& peer, const HelperPeerPolicy& policy) {
    if (peer.uid != policy.uid) {
        return HelperPeerVerdict::otherUser;
    }
    const std::optional<QString> executable = processExecutable(peer.pid, policy.procRoot);
    if (!executable) {
        return HelperPeerVerdict::unknownExecutable;
    }
    // The kernel names the executable with links resolved; a replaced or deleted file reads as
    // "<path> (deleted)" and so never matches.
    if (policy.applicationPath.isEmpty() || *executable != policy.applicationPath) {
        return HelperPeerVerdict::otherExecutable;
    }
    return HelperPeerVerdict::accepted;
}

HelperPeerVerdict checkHelperPeer(int socketDescriptor, const HelperPeerPolicy& policy) {
    const std::optional<PeerCredentials> peer = peerCredentials(socketDescriptor);
    if (!peer) {
        return HelperPeerVerdict::noCredentials;
    }
    return judgeHelperPeer(*peer, policy);
}

} // namespace kestrevane::platform
