/*
 * Reads, writes, renames and cleans up the files of one data folder through plain POSIX calls. A
 * read looks at the name with lstat, opens it, and checks the open descriptor again before any
 * byte is taken, so a file swapped in between is still caught. A write goes through
 * writeDataFileFrom, where the contents land in a temporary neighbour that is synced, closed and
 * only then renamed into place. One process-wide flag, writesStopped, is checked by writes,
 * renames aside and folder creation. Cleanup matches the temporary names that interrupted writes
 * leave, so its patterns must follow the name writeDataFileFrom builds.
 */
#include "core/DataFile.h"

#include "core/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrevane {

namespace {

// Goes from false to true only, through stopDataFileWrites; atomic because the stop may come from
// another thread while a write is under way.
std::atomic<bool> writesStopped{false};

QString stoppedText(const QString& path) {
    return QStringLiteral("%1: the data folder belongs to another copy now; nothing is written").arg(path);
}

QString errnoText(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

// A link is recognised only in a mode from lstat; stat reports the target's mode instead, and
// fstat that of the file already open.
DataFileRead::Status kindOf(mode_t mode) {
    if (S_ISREG(mode)) {
        return DataFileRead::Status::ok;
    }
    if (S_ISLNK(mode)) {
        return DataFileRead::Status::symlink;
    }
    if (S_ISDIR(mode)) {
        return DataFileRead::Status::directory;
    }
    return DataFileRead::Status::notRegular;
}

// Meant for the three refused kinds only: any other status would fall into the default text.
QString refusalText(DataFileRead::Status kind, const QString& name) {
    switch (kind) {
    case DataFileRead::Status::symlink:
        return QStringLiteral("%1 is a symbolic link, which is left alone").arg(name);
    case DataFileRead::Status::directory:
        return QStringLiteral("%1 is a directory, which is left alone").arg(name);
    default:
        return QStringLiteral("%1 is not a regular file (a FIFO, socket or device), which is left alone").arg(name);
    }
}

DataFileRead failure(int code) {
    DataFileRead read;
    read.status = DataFileRead::Status::failed;
    read.error = errnoText(code);
    return read;
}

// rename without replacing; where the file system lacks RENAME_NOREPLACE, a hard link does the same.
int renameNoReplace(const char* from, const char* to) {
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) {
        return 0;
    }
    // These two codes mean that the flag or the call itself is not supported. Any other code, such
    // as EEXIST for a taken name, is the real answer and stays in errno for the caller's message.
    if (errno != EINVAL && errno != ENOSYS) {
        return -1;
    }
    // link fails with EEXIST when the target name is taken, in one step with creating it, so no
    // separate check can be overtaken by another process.
    if (::link(from, to) != 0) {
        return -1;
    }
    ::unlink(from);
    return 0;
}

} // namespace

QString DataFileRead::reason(const QString& name, qint64 maxBytes) const {
    switch (status) {
    case Status::ok:
        return {};
    case Status::missing:
        return QStringLiteral("%1 does not exist").arg(name);
    case Status::symlink:
    case Status::directory:
    case Status::notRegular:
        return refusalText(status, name);
    case Status::tooLarge:
        // The cap is shown in whole MiB, rounded down: 4194304 bytes gives 4.
        return QStringLiteral("%1 is larger than %2 MiB").arg(name).arg(maxBytes / (1024 * 1024));
    case Status::failed:
        return QStringLiteral("%1: %2").arg(name, error);
    }
    return {};
}

DataFileRead readDataFile(const QString& path, qint64 maxBytes) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    // Looked at before opening, so that no FIFO or device is ever opened.
    if (::lstat(native.constData(), &st) != 0) {
        if (errno == ENOENT) {
            // A default DataFileRead already has the status missing.
            return DataFileRead{};
        }
        return failure(errno);
    }
    if (kindOf(st.st_mode) != DataFileRead::Status::ok) {
        DataFileRead read;
        read.status = kindOf(st.st_mode);
        return read;
    }
    return readLookedAtDataFile(AT_FDCWD, native.constData(), maxBytes);
}

DataFileRead readLookedAtDataFile(int folder, const char* name, qint64 maxBytes) {
    // O_NOFOLLOW makes a link fail with ELOOP, and O_NONBLOCK keeps the open from waiting for a
    // writer should the name have become a FIFO.
    const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        DataFileRead read = failure(code);
        if (code == ELOOP) {
            read.status = DataFileRead::Status::symlink;  // replaced by a link since the look
        } else if (code == ENOENT) {
            read = DataFileRead{};
        }
        return read;
    }
    DataFileRead read;
    struct stat st {};
    // Asks the descriptor, not the name, so the kind and size belong to the very file that is read
    // below.
    if (::fstat(fd, &st) != 0) {
        read = failure(errno);
    } else if (kindOf(st.st_mode) != DataFileRead::Status::ok) {
        read.status = kindOf(st.st_mode);
    } else {
        read.permissions = st.st_mode & 07777;
        read.size = st.st_size;
        read.device = st.st_dev;
        read.inode = st.st_ino;
        // Seconds and nanoseconds in one number: 5 s and 7 ns give 5000000007.
        read.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        // The size and identity are already filled in here, so a caller gets them even though no
        // byte is read.
        if (st.st_size > maxBytes) {
            read.status = DataFileRead::Status::tooLarge;
        } else {
            read.status = DataFileRead::Status::ok;
            // Read until the end (a read of nothing) or the size the file was opened at: a read may
            // return fewer bytes than asked before either (network and FUSE file systems do). The
            // first read asks for a byte more than that size, so that a file read whole in one
            // needs no further read to find its end; a file that grew meanwhile is read on.
            read.bytes.resize(qsizetype(st.st_size) + 1);
            qsizetype have = 0;
            for (;;) {
                // Stays at least 1, because the buffer is enlarged whenever a read has filled it;
                // a read of 0 bytes therefore means the end of the file and not a full buffer.
                const qsizetype room = read.bytes.size() - have;
                const ssize_t n = ::read(fd, read.bytes.data() + have, std::size_t(room));
                if (n < 0 && errno == EINTR) {
                    continue;
                }
                if (n < 0) {
                    const QString error = errnoText(errno);
                    // Starts afresh so that neither partial bytes nor the file's size and identity
                    // accompany a failure. The error text is taken first, before another call can
                    // change errno.
                    read = DataFileRead{};
                    read.status = DataFileRead::Status::failed;
                    read.error = error;
                    break;
                }
                have += n;
                // With a size of 100 the first read asks for 101. Getting 100 ends the loop at
                // once; getting 60 leads to another read asking for 41. A file cut short meanwhile
                // ends through n == 0 with the bytes it still had.
                if (n == 0 || (n < room && have >= qsizetype(st.st_size))) {
                    read.bytes.resize(have);
                    break;
                }
                if (n < room) {
                    continue;
                }
                if (have > maxBytes) {  // it grew past the cap while being read
                    read.bytes.clear();
                    read.status = DataFileRead::Status::tooLarge;
                    break;
                }
                // Reached only when the buffer was filled, so the file has grown. One byte past
                // the cap is enough to prove it too large: with a cap of 1000 and 201 bytes read,
                // the buffer becomes min(65737, 1001) = 1001, and filling that gives tooLarge.
                read.bytes.resize(std::min<qsizetype>(have + 65536, maxBytes + 1));
            }
        }
    }
    ::close(fd);
    return read;
}

int writeToDataFile(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than offered, so each round continues at the first byte not
        // yet written.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return errno;
        }
        // A write that takes nothing sets no errno; giving up with EIO keeps the loop from
        // spinning forever.
        if (n == 0) {
            return EIO;
        }
        done += std::size_t(n);
    }
    return 0;
}

DataFileWrite writeDataFile(const QString& path, const QByteArray& bytes, mode_t permissions, bool replace) {
    // The lambda may capture by reference because writeDataFileFrom calls it before returning.
    return writeDataFileFrom(
        path, [&](int fd) { return writeToDataFile(fd, std::string_view(bytes.constData(), std::size_t(bytes.size()))); },
        permissions, replace);
}

void stopDataFileWrites() { writesStopped.store(true); }

bool dataFileWritesStopped() { return writesStopped.load(); }

DataFileWrite writeDataFileFrom(const QString& path, const std::function<int(int fd)>& writeBody, mode_t permissions,
                                bool replace) {
    DataFileWrite result;
    if (dataFileWritesStopped()) {
        result.refused = true;
        result.error = stoppedText(path);
        return result;
    }
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    // A failing lstat is not an error here: the name is usually just free, and a missing or closed
    // folder shows up when the temporary is created.
    if (::lstat(native.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        result.refused = true;
        result.error = refusalText(kindOf(st.st_mode), path);
        logLineOnce(path, result.error + QStringLiteral("; nothing is written there"));
        return result;
    }
    // Sits in the same folder because rename works only within one file system. mkostemp needs the
    // six X at the end and replaces them in this buffer, which from then on holds the real name.
    QByteArray temporary = native + ".tmp-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);  // created 0600
    if (fd < 0) {
        result.error = QStringLiteral("%1: %2").arg(QFile::decodeName(temporary), errnoText(errno));
        return result;
    }
    int code = writeBody(fd);
    bool written = code == 0;
    // The file already is 0600, so a change is needed only for fewer rights; group and other bits
    // are masked off. Done after the body, through the descriptor.
    if (written && (permissions & 0600) != 0600 && ::fchmod(fd, permissions & 0600) != 0) {
        written = false;
        code = errno;
    }
    // The contents must reach the disk before the rename, or a power loss could leave the final
    // name on an empty or partial file.
    if (written && ::fsync(fd) != 0) {
        written = false;
        code = errno;
    }
    // close stands first in the condition so that it runs on failure too; its error counts only if
    // nothing failed earlier, which keeps the first cause in code.
    if (::close(fd) != 0 && written) {
        written = false;
        code = errno;
    }
    // Checked again because the stop may have come while the body was written or synced, which can
    // take a while.
    if (written && dataFileWritesStopped()) {
        ::unlink(temporary.constData());
        result.refused = true;
        result.error = stoppedText(path);
        return result;
    }
    // rename replaces a name, never what a link there points to.
    if (written && (replace ? ::rename(temporary.constData(), native.constData())
                            : renameNoReplace(temporary.constData(), native.constData())) != 0) {
        // With replace false an existing file ends here as EEXIST: ok and refused both stay false
        // and only the error tells.
        written = false;
        code = errno;
    }
    if (!written) {
        ::unlink(temporary.constData());
        result.error = QStringLiteral("%1: %2").arg(path, errnoText(code));
        return result;
    }
    result.ok = true;
    return result;
}

std::optional<QString> renameDataFileAside(const QString& path, const QString& newPath) {
    if (dataFileWritesStopped()) {
        return stoppedText(newPath);
    }
    // An empty optional means success; a taken new name comes back as an error text and leaves
    // both files as they were.
    if (renameNoReplace(QFile::encodeName(path).constData(), QFile::encodeName(newPath).constData()) != 0) {
        return QStringLiteral("%1: %2").arg(newPath, errnoText(errno));
    }
    return std::nullopt;
}

int removeStaleTemporaries(const QString& folder) {
    // "<file>.json.tmp-XXXXXX" as written now; "<file>.json.XXXXXX" as written before, taken as
    // ours only when the six characters hold a digit or a capital (a name like "state.json.backup"
    // is someone's own and stays).
    static const QRegularExpression current(QStringLiteral("^[a-z][a-z-]*\\.json\\.tmp-[A-Za-z0-9]{6}$"));
    static const QRegularExpression earlier(QStringLiteral("^[a-z][a-z-]*\\.json\\.(?=[A-Za-z0-9]*[0-9A-Z])[A-Za-z0-9]{6}$"));
    int removed = 0;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (!current.match(name).hasMatch() && !earlier.match(name).hasMatch()) {
            continue;
        }
        const QByteArray native = QFile::encodeName(folder + QLatin1Char('/') + name);
        struct stat st {};
        // lstat judges the entry itself, so a link with a matching name stays, as does a file of
        // another user.
        if (::lstat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
            continue;
        }
        if (::unlink(native.constData()) == 0) {
            ++removed;
        }
    }
    if (removed > 0) {
        logLine(QStringLiteral("removed %1 unfinished save(s) left in %2").arg(removed).arg(folder));
    }
    return removed;
}

std::optional<QString> makeDataFolder(const QString& folder) {
    if (dataFileWritesStopped()) {
        return stoppedText(folder);
    }
    const QByteArray native = QFile::encodeName(folder);
    struct stat st {};
    // stat follows links, so a link to a folder is accepted as the data folder, unlike links under
    // a data file's name.
    if (::stat(native.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            return std::nullopt;
        }
        return QStringLiteral("%1 is not a folder").arg(folder);
    }
    const QString parent = QFileInfo(folder).absolutePath();
    if (!QDir().mkpath(parent)) {
        return QStringLiteral("the folder %1 could not be created").arg(parent);
    }
    // EEXIST counts as success because another process may have created the folder since the stat
    // above.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        return QStringLiteral("the folder %1 could not be created: %2").arg(folder, errnoText(errno));
    }
    return std::nullopt;
}

std::optional<QByteArray> readRebuildableFile(const QString& path, qint64 maxBytes, const QString& what) {
    DataFileRead read = readDataFile(path, maxBytes);
    if (read.ok()) {
        return std::move(read.bytes);
    }
    // A missing file is the normal state before the first save and is passed over without a log
    // line.
    if (read.status != DataFileRead::Status::missing) {
        logRebuildableFileDropped(path, what, read.reason(QFileInfo(path).fileName(), maxBytes));
    }
    return std::nullopt;
}

void logRebuildableFileDropped(const QString& path, const QString& what, const QString& reason) {
    logLineOnce(path, QStringLiteral("%1 dropped (%2); it is rebuilt from the logs").arg(what, reason));
}

void logLineOnce(const QString& path, const QString& message) {
    static std::mutex mutex;
    static QSet<QString> logged;
    // A path cannot contain a NUL, so the separator keeps "a" + "bc" and "ab" + "c" apart as keys.
    const QString key = path + QChar(0) + message;
    {
        // Check and insert happen under one lock, so of several threads with the same message one
        // logs it; logLine itself runs after the lock is released.
        std::lock_guard lock(mutex);
        if (logged.contains(key)) {
            return;
        }
        logged.insert(key);
    }
    logLine(message);
}

} // namespace kestrevane
