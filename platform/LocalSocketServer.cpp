/*
 * Owns a listening Unix socket and the file that names it. A successful listen records the
 * descriptor, path, device and inode, then arms the notifier, whose activation is passed on as
 * newConnection. The receiver drains the queue through nextPendingConnection, which closes the
 * server itself on an unexpected accept error.
 */
#include "platform/LocalSocketServer.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace kestrevane::platform {

LocalSocketServer::LocalSocketServer(QObject* parent) : QObject(parent) {
    connect(&notifier_, &QSocketNotifier::activated, this, &LocalSocketServer::newConnection);
}

LocalSocketServer::~LocalSocketServer() { close(); }

bool LocalSocketServer::listen(const QString& path) {
    close();
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    // An equal length is refused too, because sun_path needs room for the terminating zero.
    if (name.isEmpty() || name.size() >= static_cast<qsizetype>(sizeof(address.sun_path))) {
        error_ = QStringLiteral("the socket's path is too long");
        return false;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
    struct stat old {};
    // lstat looks at the entry itself, so a symbolic link is removed rather than what it points
    // to.
    if (::lstat(name.constData(), &old) == 0 && !S_ISDIR(old.st_mode)) {
        ::unlink(name.constData());
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error_ = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct stat made {};
    // The mode is set before listen, so no client can connect while the file still has its default
    // permissions.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::chmod(name.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(fd, SOMAXCONN) != 0 ||
        ::lstat(name.constData(), &made) != 0) {
        // The error text is taken before closing the descriptor, which could change errno.
        error_ = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return false;
    }
    fd_ = fd;
    path_ = path;
    device_ = made.st_dev;
    inode_ = made.st_ino;
    error_.clear();
    notifier_.setSocket(fd_);
    notifier_.setEnabled(true);
    return true;
}

void LocalSocketServer::close() {
    if (fd_ < 0) {
        return;
    }
    notifier_.setEnabled(false);
    ::close(fd_);
    fd_ = -1;
    const QByteArray name = QFile::encodeName(path_);
    struct stat now {};
    // Device and inode must match those recorded in listen, so a socket another process has since
    // put at this path survives.
    if (::lstat(name.constData(), &now) == 0 && S_ISSOCK(now.st_mode) && now.st_dev == device_ &&
        now.st_ino == inode_) {
        ::unlink(name.constData());
    }
}

int LocalSocketServer::nextPendingConnection() {
    while (fd_ >= 0) {
        const int connection = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (connection >= 0) {
            return connection;
        }
        switch (errno) {
        case EINTR:
        case ECONNABORTED:
            continue;
        case EAGAIN:
            return -1;
        default:  // out of descriptors or memory: stop, so the socket is made again later
            // Set before close, which leaves error_ alone, so the reason stays readable after the
            // server has stopped.
            error_ = QString::fromLocal8Bit(std::strerror(errno));
            close();
            return -1;
        }
    }
    return -1;
}

} // namespace kestrevane::platform
