/*
 * Identifies the process behind a Unix socket from the kernel's credentials, and finds a process's
 * executable through its proc link.
 */
#include "platform/PeerCredentials.h"

#include "platform/ProcText.h"

#include <QFile>
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace kestrevane::platform {

std::optional<PeerCredentials> peerCredentials(int socketDescriptor) {
    struct ucred credentials {};
    socklen_t length = sizeof(credentials);
    // A peer outside this process's PID namespace is reported with pid 0, which can't be looked up
    // and is refused.
    if (::getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0
        || length != sizeof(credentials) || credentials.pid <= 0) {
        return std::nullopt;
    }
    return PeerCredentials{credentials.pid, credentials.uid, credentials.gid};
}

std::optional<QString> processExecutable(pid_t pid, const QString& procRoot) {
    if (pid <= 0) {
        return std::nullopt;
    }
    const QByteArray link =
        QFile::encodeName(rootedPath(procRoot, QStringLiteral("proc/%1/exe").arg(qint64(pid))));
    QByteArray target(4096, '\0');
    const ssize_t length = ::readlink(link.constData(), target.data(), size_t(target.size()));
    // readlink cuts long targets silently, so a completely filled buffer counts as failure rather
    // than yielding a partial path.
    if (length <= 0 || length >= target.size()) {
        return std::nullopt;
    }
    target.truncate(length);
    return QFile::decodeName(target);
}

} // namespace kestrevane::platform
