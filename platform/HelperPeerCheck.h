#pragma once
// The helper's check of a connecting client: the same user, running the installed application.
#include "platform/PeerCredentials.h"

#include <QString>
#include <sys/types.h>

namespace kestrevane::platform {

struct HelperPeerPolicy {
    uid_t uid = 0;                // the helper's own user
    QString applicationPath;      // the application's executable, symbolic links resolved
    QString procRoot;             // where /proc lives (tests point it at a recorded tree)
};

enum class HelperPeerVerdict {
    accepted,
    noCredentials,          // the kernel gave no peer credentials
    otherUser,              // the peer runs as another user
    unknownExecutable,      // the peer's executable cannot be read (it exited, or /proc hides it)
    otherExecutable,        // the peer is not the application
};

// Judges a peer from its credentials.
HelperPeerVerdict judgeHelperPeer(const PeerCredentials& peer, const HelperPeerPolicy& policy);

// Judges the peer of an accepted socket, before anything is read from it.
HelperPeerVerdict checkHelperPeer(int socketDescriptor, const HelperPeerPolicy& policy);

} // namespace kestrevane::platform
