#include "shell/InstanceLockFile.h"

#include "core/Date.h"
#include "core/SetAsideName.h"
#include "shell/ShellTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <ctime>
#include <unistd.h>

namespace kestrevane {
namespace {

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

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

// What a regular file nobody holds is when it is no lock file; none for a small file of one name.
std::optional<QString> notALock(const struct stat& st) {
    if (st.st_size > InstanceLockFile::maxBytes) {
        return QStringLiteral("a file of %1 bytes").arg(st.st_size);
    }
    if (st.st_nlink > 1) {
        // Another name leads to it (a hard link): writing the lock's text would change that file.
        return QStringLiteral("a file with %1 names").arg(st.st_nlink);
    }
    return std::nullopt;
}

// The folder's lock, for the renames of launches in it to take turns; waited for at most a
// second (each turn lasts a few system calls), and gone on being without where it can't be had.
class FolderTurn {
public:
    explicit FolderTurn(const QString& folder) {
        fd_ = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int waited = 0; fd_ >= 0; waited += 5) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK || waited >= 1000) {
                return;
            }
            QThread::msleep(5);
        }
    }
    ~FolderTurn() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FolderTurn(const FolderTurn&) = delete;
    FolderTurn& operator=(const FolderTurn&) = delete;

private:
    int fd_ = -1;
};

// Reads at most maxBytes from the start of `fd`.
QByteArray readText(int fd) {
    QByteArray text(InstanceLockFile::maxBytes, '\0');
    qint64 length = 0;
    while (length < InstanceLockFile::maxBytes) {
        const ssize_t n = ::pread(fd, text.data() + length, static_cast<std::size_t>(InstanceLockFile::maxBytes - length), length);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        length += n;
    }
    text.truncate(length);
    return text;
}

// How long ago the open file `fd` was made: by its birth time where the file system keeps one,
// else by its last change (`st`, its fstat). A time in the future counts as now.
double secondsSinceMade(int fd, const struct stat& st) {
    struct timespec made = st.st_ctim;
    struct statx sx {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME) != 0) {
        made.tv_sec = sx.stx_btime.tv_sec;
        made.tv_nsec = long(sx.stx_btime.tv_nsec);
    }
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const double seconds = double(now.tv_sec - made.tv_sec) + double(now.tv_nsec - made.tv_nsec) / 1e9;
    return std::max(0.0, seconds);
}

}  // namespace

InstanceLockFile::InstanceLockFile(QString path) : path_(std::move(path)) {}

InstanceLockFile::~InstanceLockFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool InstanceLockFile::stillNamed() const {
    struct stat held {};
    struct stat named {};
    return fd_ >= 0 && ::fstat(fd_, &held) == 0 && ::lstat(QFile::encodeName(path_).constData(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

InstanceLockFile::Taking InstanceLockFile::take(double freshSeconds) {
    Taking taking;
    if (fd_ >= 0) {
        taking.outcome = Taking::Outcome::taken;
        return taking;
    }
    const QByteArray native = QFile::encodeName(path_);
    // Each round either ends or found something it set aside or saw the name change; a name that
    // keeps changing under it is given up on after a few.
    for (int round = 0; round < 4; ++round) {
        // Looked at before it is opened: what is no regular file is never opened (a device's open
        // can do something, a FIFO's can wait), and no copy ever locks it.
        struct stat named {};
        const bool exists = ::lstat(native.constData(), &named) == 0;
        if (!exists && errno != ENOENT) {
            taking.error = systemError(errno);
            return taking;
        }
        if (exists && !S_ISREG(named.st_mode)) {
            if (const std::optional<QString> error = setAside(named.st_dev, named.st_ino, notRegularText(named.st_mode), taking.log)) {
                taking.error = *error;
                return taking;
            }
            continue;
        }
        // A file is opened read-write (made when missing); one that refuses writing (immutable,
        // another user's, a read-only file system) is opened read-only, which still locks it.
        bool readOnly = false;
        int fd = -1;
        do {
            fd = ::open(native.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0 && exists && (errno == EACCES || errno == EPERM || errno == EROFS || errno == ETXTBSY)) {
            readOnly = true;
            do {
                fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            } while (fd < 0 && errno == EINTR);
        }
        if (fd < 0) {
            if (errno == ELOOP || errno == EISDIR || errno == ENXIO || (exists && errno == ENOENT)) {
                continue;  // replaced or gone since it was looked at: looked at again
            }
            taking.error = systemError(errno);
            return taking;
        }
        struct stat opened {};
        if (::fstat(fd, &opened) != 0) {
            taking.error = systemError(errno);
            ::close(fd);
            return taking;
        }
        if (!S_ISREG(opened.st_mode)) {
            ::close(fd);
            continue;  // replaced since it was looked at: looked at again
        }
        // Whether a copy holds it is asked first, of the file itself: one that is held is the
        // running copy's lock whatever its size, mode or number of names, and is left as it is.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if (error == EWOULDBLOCK) {
                taking.outcome = Taking::Outcome::held;
                taking.holder = parse(readText(fd));
            } else {
                taking.error = QStringLiteral("it cannot be locked (%1)").arg(systemError(error));
            }
            ::close(fd);
            return taking;
        }
        // Locked: still under the lock's name (not renamed aside between the open and the lock)?
        struct stat now {};
        if (::lstat(native.constData(), &now) != 0 || now.st_dev != opened.st_dev || now.st_ino != opened.st_ino) {
            ::close(fd);
            continue;
        }
        // Nobody holds it. What is no lock file of its own is set aside, still locked, so that no
        // other launch takes it meanwhile.
        if (const std::optional<QString> what = notALock(opened)) {
            const std::optional<QString> error = setAside(opened.st_dev, opened.st_ino, *what, taking.log);
            ::close(fd);
            if (error) {
                taking.error = *error;
                return taking;
            }
            continue;
        }
        // One this take made itself was not there to be left to anyone.
        if (freshSeconds > 0 && exists && secondsSinceMade(fd, opened) < freshSeconds) {
            ::close(fd);
            taking.outcome = Taking::Outcome::fresh;
            return taking;
        }
        // The text names this process for a later launch's message; a failure to write it (or a
        // file that can only be read) changes nothing about the lock.
        if (!readOnly) {
            const QByteArray text = contents();
            if (::ftruncate(fd, 0) == 0) {
                (void)!::pwrite(fd, text.constData(), static_cast<std::size_t>(text.size()), 0);
            }
        }
        fd_ = fd;
        taking.outcome = Taking::Outcome::taken;
        return taking;
    }
    taking.error = QStringLiteral("its name kept changing while it was taken");
    return taking;
}

std::optional<QString> InstanceLockFile::setAside(dev_t device, ino_t inode, const QString& what, QStringList& log) {
    const QDir folder = QFileInfo(path_).absoluteDir();
    const FolderTurn turn(folder.path());
    const QByteArray native = QFile::encodeName(path_);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0 || st.st_dev != device || st.st_ino != inode) {
        return std::nullopt;  // gone or replaced meanwhile: looked at again
    }
    const QString base = setAsideName(QFileInfo(path_).fileName(), QStringLiteral("unusable"), Date::now());
    for (int suffix = 0; suffix < 10; ++suffix) {
        const QString name = suffix == 0 ? base : base + QLatin1Char('-') + QString::number(suffix);
        const QByteArray aside = QFile::encodeName(folder.filePath(name));
        if (::renameat2(AT_FDCWD, native.constData(), AT_FDCWD, aside.constData(), RENAME_NOREPLACE) == 0) {
            log.append(QString::fromUtf8(shelltexts::logLockNotAFile).arg(path_, what, name));
            removeOldAside();
            return std::nullopt;
        }
        if (errno != EEXIST) {
            return QStringLiteral("%1 is %2 and cannot be set aside (%3)").arg(path_, what, systemError(errno));
        }
    }
    return QStringLiteral("%1 is %2 and cannot be set aside (too many set aside this second)").arg(path_, what);
}

void InstanceLockFile::removeOldAside() const {
    QDir folder = QFileInfo(path_).absoluteDir();
    // Their names end in the date and time they were set aside: sorted by name, oldest first.
    QStringList aside = folder.entryList({QFileInfo(path_).fileName() + QStringLiteral(".unusable-*")},
                                         QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    // A folder is the user's to empty: it stays, and does not count.
    aside.erase(std::remove_if(aside.begin(), aside.end(),
                               [&](const QString& name) {
                                   struct stat st {};
                                   return ::lstat(QFile::encodeName(folder.filePath(name)).constData(), &st) != 0 ||
                                          S_ISDIR(st.st_mode);
                               }),
                aside.end());
    for (qsizetype index = 0; index + keptAside < aside.size(); ++index) {
        ::unlink(QFile::encodeName(folder.filePath(aside[index])).constData());  // a link itself, never its target
    }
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
    return Holder{pid, printable(QString::fromUtf8(lines[1])), printable(QString::fromUtf8(lines[2]))};
}

QString InstanceLockFile::printable(const QString& text) {
    QString shown;
    for (const QChar c : text) {
        if (shown.size() >= maxShownChars) {
            shown += QChar(0x2026);
            break;
        }
        // Control characters (escapes among them), separators other than the space and the
        // halves of characters beyond the basic plane never reach a terminal.
        if (c.isPrint() && (c == QLatin1Char(' ') || !c.isSpace())) {
            shown += c;
        }
    }
    return shown;
}

QByteArray InstanceLockFile::contents() {
    return QByteArray::number(static_cast<qint64>(::getpid())) + '\n' + QByteArray(program_invocation_short_name) +
           '\n' + QSysInfo::machineHostName().toUtf8() + '\n';
}

}  // namespace kestrevane
