#include "shell/InstanceLockFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrevane {
namespace {

QString notRegularText(mode_t mode) {
    if (S_ISLNK(mode)) {
        return QStringLiteral("a symbolic link");
    }
    if (S_ISDIR(mode)) {
        return QStringLiteral("a folder");
    }
    if (S_ISFIFO(mode)) {
        return QStringLiteral("a FIFO");
    }
    if (S_ISSOCK(mode)) {
        return QStringLiteral("a socket");
    }
    return QStringLiteral("a device");
}

int openNoFollow(const QByteArray& path, int flags, mode_t mode = 0) {
    int fd = -1;
    do {
        fd = ::open(path.constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Whether the lock `fd` leads to is held by someone: 1 held, 0 free, -1 the file system can't say.
int heldByAnother(int fd) {
    // A shared lock: two launches judging at once don't take each other for the holder.
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
        ::flock(fd, LOCK_UN);
        return 0;
    }
    return errno == EWOULDBLOCK ? 1 : -1;
}

bool processRuns(qint64 pid) { return pid > 0 && pid <= INT32_MAX && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

}  // namespace

bool InstanceLockFile::Holder::onThisHost() const { return host.isEmpty() || host == QSysInfo::machineHostName(); }

InstanceLockFile::InstanceLockFile(QString path) : path_(std::move(path)) {}

InstanceLockFile::~InstanceLockFile() {
    if (fd_ >= 0) {
        // Removed only while the name still leads to the file this process made.
        struct stat own {};
        struct stat named {};
        if (::fstat(fd_, &own) == 0 && ::lstat(QFile::encodeName(path_).constData(), &named) == 0 &&
            own.st_dev == named.st_dev && own.st_ino == named.st_ino) {
            ::unlink(QFile::encodeName(path_).constData());
        }
        ::close(fd_);
    }
    endTurn();
}

bool InstanceLockFile::takeTurn(int timeoutMs) {
    endTurn();
    const QByteArray folder = QFile::encodeName(QFileInfo(path_).absolutePath());
    folderFd_ = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd_ < 0) {
        return false;
    }
    // Each turn lasts a few system calls; a folder lock held longer than the wait is not waited for.
    for (int waited = 0;; waited += 5) {
        if (::flock(folderFd_, LOCK_EX | LOCK_NB) == 0) {
            return true;
        }
        if (errno != EWOULDBLOCK || waited >= timeoutMs) {
            endTurn();
            return false;
        }
        QThread::msleep(5);
    }
}

void InstanceLockFile::endTurn() {
    if (folderFd_ >= 0) {
        ::close(folderFd_);
        folderFd_ = -1;
    }
}

InstanceLockFile::Look InstanceLockFile::look() const {
    Look seen;
    const QByteArray native = QFile::encodeName(path_);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0) {
        if (errno != ENOENT) {
            seen.state = Look::State::unknown;
            seen.what = QString::fromLocal8Bit(std::strerror(errno));
        }
        return seen;
    }
    seen.device = st.st_dev;
    seen.inode = st.st_ino;
    seen.state = Look::State::notALock;
    if (!S_ISREG(st.st_mode)) {
        seen.what = notRegularText(st.st_mode);
        return seen;
    }
    if (st.st_size > maxBytes) {
        seen.what = QStringLiteral("a file of %1 bytes").arg(st.st_size);
        return seen;
    }
    const int fd = openNoFollow(native, O_RDONLY);
    if (fd < 0) {
        if (errno == ELOOP) {
            seen.what = QStringLiteral("a symbolic link");
        } else {
            seen.state = Look::State::unknown;
            seen.what = QString::fromLocal8Bit(std::strerror(errno));
        }
        return seen;
    }
    struct stat opened {};
    QByteArray text(maxBytes + 1, '\0');
    qint64 length = 0;
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_ino != st.st_ino) {
        seen.what = QStringLiteral("a file that changed while it was looked at");
        ::close(fd);
        return seen;
    }
    while (length <= maxBytes) {
        const ssize_t n = ::read(fd, text.data() + length, static_cast<std::size_t>(maxBytes + 1 - length));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        length += n;
    }
    const int held = heldByAnother(fd);
    ::close(fd);
    if (length > maxBytes) {
        seen.what = QStringLiteral("a file of more than %1 bytes").arg(maxBytes);
        return seen;
    }
    text.truncate(length);
    seen.holder = parse(text);
    if (held == -1) {
        // No file lock to ask (a file system without them): a process named on this host still
        // running is taken for the holder.
        seen.state = seen.holder && seen.holder->onThisHost() && processRuns(seen.holder->pid) ? Look::State::held
                                                                                                : Look::State::unheld;
    } else {
        seen.state = held == 1 ? Look::State::held : Look::State::unheld;
    }
    return seen;
}

InstanceLockFile::Taken InstanceLockFile::create(QString* error) {
    if (fd_ >= 0) {
        return Taken::taken;
    }
    const QByteArray native = QFile::encodeName(path_);
    const int fd = openNoFollow(native, O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd < 0) {
        if (errno == EEXIST) {
            return Taken::exists;
        }
        if (error != nullptr) {
            *error = QString::fromLocal8Bit(std::strerror(errno));
        }
        return Taken::failed;
    }
    // flock for this machine, fcntl for a network file system; the file is new, so neither waits.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        ::close(fd);
        return Taken::exists;
    }
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    ::fcntl(fd, F_SETLK, &range);
    const QByteArray text = contents();
    qint64 written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.constData() + written, static_cast<std::size_t>(text.size() - written));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (error != nullptr) {
                *error = QString::fromLocal8Bit(std::strerror(n < 0 ? errno : ENOSPC));
            }
            ::unlink(native.constData());
            ::close(fd);
            return Taken::failed;
        }
        written += n;
    }
    fd_ = fd;
    return Taken::taken;
}

bool InstanceLockFile::removeUnheld(const Look& seen) {
    const QByteArray native = QFile::encodeName(path_);
    const int fd = openNoFollow(native, O_RDONLY);
    if (fd < 0) {
        return errno == ENOENT;
    }
    struct stat opened {};
    bool removed = false;
    // Held exclusively while it goes, so nobody can be taking it at that moment.
    if (::fstat(fd, &opened) == 0 && opened.st_dev == seen.device && opened.st_ino == seen.inode &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        removed = ::unlink(native.constData()) == 0 || errno == ENOENT;
    }
    ::close(fd);
    return removed;
}

std::optional<QString> InstanceLockFile::setAside(const Look& seen, const QString& asideName) {
    const QByteArray native = QFile::encodeName(path_);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0) {
        return errno == ENOENT ? std::nullopt : std::optional<QString>(QString::fromLocal8Bit(std::strerror(errno)));
    }
    if (st.st_dev != seen.device || st.st_ino != seen.inode) {
        return QStringLiteral("it changed while it was looked at");
    }
    const QByteArray aside = QFile::encodeName(QFileInfo(path_).absoluteDir().filePath(asideName));
    if (::renameat2(AT_FDCWD, native.constData(), AT_FDCWD, aside.constData(), RENAME_NOREPLACE) != 0) {
        return QString::fromLocal8Bit(std::strerror(errno));
    }
    return std::nullopt;
}

std::optional<InstanceLockFile::Holder> InstanceLockFile::parse(const QByteArray& text) {
    const QList<QByteArray> lines = text.split('\n');
    if (lines.size() < 3) {
        return std::nullopt;
    }
    bool number = false;
    const qint64 pid = lines[0].toLongLong(&number);
    if (!number || pid <= 0) {
        return std::nullopt;
    }
    return Holder{pid, QString::fromUtf8(lines[1]), QString::fromUtf8(lines[2])};
}

QByteArray InstanceLockFile::contents() {
    return QByteArray::number(static_cast<qint64>(::getpid())) + '\n' + QByteArray(program_invocation_short_name) +
           '\n' + QSysInfo::machineHostName().toUtf8() + '\n';
}

}  // namespace kestrevane
