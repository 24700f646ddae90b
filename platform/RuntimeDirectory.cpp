/*
 * Prepares a private folder and reports either its path or a readable reason for failing.
 * Arguments are checked before anything touches the disk; then the folder is made, opened, and
 * examined through the open descriptor. Failures come back as a result with an empty path and a
 * filled error, which is what ok() looks at.
 */
#include "platform/RuntimeDirectory.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrevane::platform {
namespace {

RuntimeDirectory failure(const QString& why) { return RuntimeDirectory{QString(), why}; }

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

} // namespace

RuntimeDirectory RuntimeDirectory::ensurePrivate(const QString& runtimeRoot, const QString& name) {
    if (runtimeRoot.isEmpty()) {
        return failure(QStringLiteral("XDG_RUNTIME_DIR is not set"));
    }
    if (!QDir::isAbsolutePath(runtimeRoot)) {
        return failure(QStringLiteral("XDG_RUNTIME_DIR is not an absolute path: %1").arg(runtimeRoot));
    }
    // The name must be a single path component, or the folder could end up outside the root.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") || name == QLatin1String("..")) {
        return failure(QStringLiteral("invalid runtime folder name: %1").arg(name));
    }
    const QString path = QDir::cleanPath(runtimeRoot + QLatin1Char('/') + name);
    const QByteArray encoded = QFile::encodeName(path);
    // A folder that already exists is fine here; the checks on its descriptor decide whether it is
    // usable.
    if (::mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST) {
        return failure(QStringLiteral("cannot create %1: %2").arg(path, systemError(errno)));
    }
    // Opened without following a link, so that the checks below are about this very folder.
    const int fd = ::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // Kept at once, because building the message strings may overwrite errno.
        const int error = errno;
        if (error == ELOOP || error == ENOTDIR) {
            return failure(QStringLiteral("%1 is a symbolic link or not a folder").arg(path));
        }
        return failure(QStringLiteral("cannot open %1: %2").arg(path, systemError(error)));
    }
    struct stat info {};
    RuntimeDirectory result{path, QString()};
    if (::fstat(fd, &info) != 0) {
        result = failure(QStringLiteral("cannot inspect %1: %2").arg(path, systemError(errno)));
    } else if (!S_ISDIR(info.st_mode)) {
        result = failure(QStringLiteral("%1 is not a folder").arg(path));
    } else if (info.st_uid != ::geteuid()) {
        // Ownership is settled before the mode is touched. The mask covers the special bits too,
        // so both 0755 and 01700 are set back to 0700.
        result = failure(QStringLiteral("%1 belongs to another user").arg(path));
    } else if ((info.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0) {
        result = failure(QStringLiteral("cannot make %1 private: %2").arg(path, systemError(errno)));
    }
    ::close(fd);
    // Every branch after the open comes through the close above, and its message is already built
    // by then.
    return result;
}

RuntimeDirectory RuntimeDirectory::ensurePrivateInUserRuntime(const QString& name) {
    return ensurePrivate(qEnvironmentVariable("XDG_RUNTIME_DIR"), name);
}

} // namespace kestrevane::platform
