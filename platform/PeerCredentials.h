#pragma once
// Who is at the other end of a local socket: SO_PEERCRED and the process's executable.
#include <QString>
#include <optional>
#include <sys/types.h>

namespace kestrevane::platform {

struct PeerCredentials {
    pid_t pid = 0;
    uid_t uid = 0;
    gid_t gid = 0;
};

// The credentials the kernel recorded for the peer of a connected Unix socket when it connected;
// nothing when the descriptor is not such a socket.
std::optional<PeerCredentials> peerCredentials(int socketDescriptor);

// The executable of process `pid` as `<procRoot>/proc/<pid>/exe` links to it (an empty root means
// the real /proc); nothing when the link cannot be read.
std::optional<QString> processExecutable(pid_t pid, const QString& procRoot = QString());

} // namespace kestrevane::platform
