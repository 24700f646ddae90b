#include "shell/SingleInstance.h"

#include "core/DataFile.h"
#include "core/Log.h"
#include "platform/PeerCredentials.h"
#include "platform/RuntimeDirectory.h"
#include "shell/ShellTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace kestrevane {
namespace {

constexpr int connectTimeoutMs = 2000;

// Connects to the local socket at `path` and writes `word`, each step bounded by `timeoutMs`;
// plain system calls, so it works before the application object (and its event loop) exists.
bool sendWord(const QString& path, const char* word, int timeoutMs) {
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    if (name.size() >= static_cast<qsizetype>(sizeof(address.sun_path))) {
        return false;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    // A full backlog makes connect wait; the send timeout bounds that wait as well as the write.
    timeval timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
    bool sent = false;
    int connected = -1;
    do {
        connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    } while (connected != 0 && errno == EINTR);
    if (connected == 0) {
        const std::size_t length = std::strlen(word);
        ssize_t written = -1;
        do {
            written = ::send(fd, word, length, MSG_NOSIGNAL);
        } while (written < 0 && errno == EINTR);
        sent = written == static_cast<ssize_t>(length);
    }
    ::close(fd);
    return sent;
}

}  // namespace

SingleInstance::SingleInstance(QString dataFolder, QString runtimeFolder, QObject* parent)
    : QObject(parent), dataFolder_(std::move(dataFolder)), folder_(std::move(runtimeFolder)) {
    connect(&server_, &platform::LocalSocketServer::newConnection, this, &SingleInstance::accept);
    listenCheck_.setInterval(listenCheckMs);
    connect(&listenCheck_, &QTimer::timeout, this, &SingleInstance::checkListening);
    dataCheck_.setSingleShot(true);
    connect(&dataCheck_, &QTimer::timeout, this, [this] {
        checkDataFolder();
        rewatchDataFolder();
    });
}

SingleInstance::~SingleInstance() { server_.close(); }

QString SingleInstance::standardFolder(QString* error) {
    const auto folder = platform::RuntimeDirectory::ensurePrivateInUserRuntime(QStringLiteral("kestrevane"));
    if (!folder.ok()) {
        if (error != nullptr) {
            *error = folder.error;
        }
        return {};
    }
    return folder.path;
}

QString SingleInstance::socketPath() const {
    return QDir(folder_).filePath(QStringLiteral("app-%1.socket").arg(folderIdentity_));
}

QString SingleInstance::runtimeLockPath() const {
    return QDir(folder_).filePath(QStringLiteral("app-%1.lock").arg(folderIdentity_));
}

SingleInstance::Role SingleInstance::claim() {
    const Role role = takeLock();
    if (role == Role::primary && !listen()) {
        return Role::unavailable;
    }
    return role;
}

InstanceLockFile::Taking SingleInstance::take(InstanceLockFile& lock, double freshSeconds) {
    InstanceLockFile::Taking taking = lock.take(freshSeconds);
    for (const QString& line : taking.log) {
        logLine(line);
    }
    return taking;
}

SingleInstance::Role SingleInstance::reachHolder(const std::optional<InstanceLockFile::Holder>& holder,
                                                 const QString& lockFile) {
    if (!folder_.isEmpty() && !folderIdentity_.isEmpty() && sendReopen()) {
        error_.clear();
        return Role::secondary;
    }
    error_ = QStringLiteral("%1 holds %2").arg(holderText(holder), lockFile);
    if (!folder_.isEmpty()) {
        error_ = QStringLiteral("no copy answered at %1; ").arg(socketPath()) + error_;
    }
    return Role::lockedOut;
}

QString SingleInstance::holderText(const std::optional<InstanceLockFile::Holder>& holder) {
    return holder ? QStringLiteral("process %1 on %2").arg(holder->pid).arg(holder->host) : QStringLiteral("another copy");
}

SingleInstance::Role SingleInstance::takeLock() {
    using Outcome = InstanceLockFile::Taking::Outcome;
    if (dataFolder_.isEmpty()) {
        error_ = QStringLiteral("no data folder to hold the instance lock");
        return Role::unavailable;
    }
    lockPath_ = QDir(dataFolder_).filePath(QString::fromLatin1(lockFileName));
    // The data folder's own lock, when it can be had at all.
    const bool folderWasThere = identityOf(dataFolder_).has_value();
    std::optional<QString> dataFailure = makeDataFolder(dataFolder_);
    auto lock = std::make_unique<InstanceLockFile>(lockPath_);
    if (!dataFailure) {
        // A lock file just made in a folder that was there is left to a running copy for as long
        // as it is fresh; in a folder this launch made, no copy can be waiting for it.
        InstanceLockFile::Taking taken = take(*lock, folderWasThere ? freshLockSeconds : 0);
        // Waited for no longer than the file's first second (a time in the future counts as now).
        constexpr int mostWaits = int(freshLockSeconds * 1000) / freshLockRetryMs;
        for (int waits = 1; taken.outcome == Outcome::fresh; ++waits) {
            QThread::msleep(freshLockRetryMs);
            taken = take(*lock, waits < mostWaits ? freshLockSeconds : 0);
        }
        if (taken.outcome == Outcome::held) {
            folderIdentity_ = identityOf(dataFolder_).value_or(QString());
            return reachHolder(taken.holder, lockPath_);
        }
        if (taken.outcome == Outcome::failed) {
            dataFailure = taken.error;
        } else {
            lock_ = std::move(lock);
        }
    }
    const QString unguarded = QStringLiteral("cannot take the instance lock %1 (%2)").arg(lockPath_, dataFailure.value_or(QString()));
    const QString guarded = QStringLiteral("the lock %1 keeps a second copy from starting").arg(lockPath_);
    // The runtime folder's lock on this data folder (named by its device and inode), which every
    // copy with a runtime folder holds: it guards a data folder whose own lock can't be had, and
    // says which copy listens on the folder's socket.
    const std::optional<QString> identity = identityOf(dataFolder_);
    folderIdentity_ = identity.value_or(QString());
    if (folder_.isEmpty() || !identity) {
        error_ = lock_ ? guarded : unguarded + QStringLiteral("; nothing keeps a second copy from starting");
        return Role::unavailable;
    }
    auto runtimeLock = std::make_unique<InstanceLockFile>(runtimeLockPath());
    const InstanceLockFile::Taking runtimeTaken = take(*runtimeLock);
    switch (runtimeTaken.outcome) {
    case Outcome::held:
        // A copy of this data folder runs without its lock (taken while it could not be had).
        lock_.reset();
        return reachHolder(runtimeTaken.holder, runtimeLock->path());
    case Outcome::failed:
    case Outcome::fresh:  // not asked for
        error_ = QStringLiteral("cannot take %1 (%2); ").arg(runtimeLock->path(), runtimeTaken.error) +
                 (lock_ ? guarded : unguarded + QStringLiteral("; nothing keeps a second copy from starting"));
        return Role::unavailable;
    case Outcome::taken:
        break;
    }
    socketLock_ = std::move(runtimeLock);
    error_ = lock_ ? QString() : unguarded + QStringLiteral("; the lock %1 keeps a second copy from starting").arg(socketLock_->path());
    return Role::primary;
}

std::optional<QString> SingleInstance::identityOf(const QString& folder) {
    struct stat st {};
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return std::nullopt;
    }
    return QStringLiteral("%1-%2").arg(static_cast<qulonglong>(st.st_dev)).arg(static_cast<qulonglong>(st.st_ino));
}

bool SingleInstance::listen() {
    if (!socketLock_) {
        error_ = QStringLiteral("the instance lock is not held");
        return false;
    }
    listening_ = true;
    makeWatch();
    // We hold the runtime folder's lock on this data folder, so any socket file of its name left
    // behind belongs to a copy that has ended: listening replaces it.
    if (!server_.listen(socketPath())) {
        error_ = QStringLiteral("%1: %2").arg(socketPath(), server_.errorString());
        return false;
    }
    struct stat st {};
    socketInode_ = ::lstat(QFile::encodeName(socketPath()).constData(), &st) == 0 ? st.st_ino : 0;
    // The folder's change notices start the check; a folder that cannot be watched is checked on
    // the timer all along.
    if (watchesFolder() || folderWatch_->addPath(folder_)) {
        listenCheck_.stop();
    } else {
        listenCheck_.start();
    }
    return true;
}

void SingleInstance::stopListening() {
    listening_ = false;
    watchingData_ = false;
    listenCheck_.stop();
    dataCheck_.stop();
    server_.close();
    folderWatch_.reset();
}

void SingleInstance::makeWatch() {
    if (folderWatch_) {
        return;
    }
    // One watch (one inotify instance) for the runtime folder and the data folder's two.
    folderWatch_ = std::make_unique<QFileSystemWatcher>();
    connect(folderWatch_.get(), &QFileSystemWatcher::directoryChanged, this, [this](const QString& path) {
        if (path == folder_) {
            // Looked at on the next check, not at once: the server removes its file as it stops
            // for want of descriptors, and they are not back yet.
            if (listening_ && !listenCheck_.isActive()) {
                listenCheck_.start();
            }
        } else if (watchingData_ && !dataCheck_.isActive()) {
            // A burst of changes (a removal, then the making anew) is checked once, soon after.
            dataCheck_.start(dataCheckMs);
        }
    });
}

void SingleInstance::watchDataFolder() {
    if (dataFolder_.isEmpty() || lost_) {
        return;
    }
    watchingData_ = true;
    makeWatch();
    rewatchDataFolder();
}

void SingleInstance::rewatchDataFolder() {
    if (!folderWatch_ || !watchingData_ || lost_) {
        return;
    }
    // The folder itself for its lock file, the folder above for the folder's own name; each as
    // it is now (a watch follows a folder that is moved away).
    QStringList watched = folderWatch_->directories();
    watched.removeAll(folder_);
    if (!watched.isEmpty()) {
        folderWatch_->removePaths(watched);
    }
    int watching = 0;
    for (const QString& folder : {dataFolder_, QFileInfo(dataFolder_).absolutePath()}) {
        if (folder != folder_ && QFileInfo(folder).isDir() && folderWatch_->addPath(folder)) {
            ++watching;
        }
    }
    if (watching == 0 && !dataCheck_.isActive()) {
        dataCheck_.start(listenCheckMs);
    }
}

bool SingleInstance::checkDataFolder() {
    using Outcome = InstanceLockFile::Taking::Outcome;
    if (lost_) {
        return false;
    }
    if (dataFolder_.isEmpty() || lockPath_.isEmpty()) {
        return true;
    }
    const bool lockKept = lock_ && lock_->stillNamed();
    if ((lockKept || !lock_) && identityOf(dataFolder_).value_or(QString()) == folderIdentity_) {
        return true;
    }
    // A data folder moved away and not there again is waited for: the notice of its parent tells
    // when it is back (made anew by the user, a launch or this copy's next save). Making it here
    // could beat the user's own `mkdir` to it, which would then fail.
    if (!identityOf(dataFolder_)) {
        return true;
    }
    // The folder now under the data folder's name, with its lock file, as a launch takes them;
    // what this copy held stays held until the new ones are had.
    std::optional<QString> dataFailure = makeDataFolder(dataFolder_);
    std::unique_ptr<InstanceLockFile> dataLock;
    if (!lockKept && !dataFailure) {
        dataLock = std::make_unique<InstanceLockFile>(lockPath_);
        InstanceLockFile::Taking taken = take(*dataLock);
        // A launch that found the file fresh holds it for a moment only, and lets it go.
        for (int tries = 0; taken.outcome == Outcome::held && tries < 3; ++tries) {
            QThread::msleep(10);
            taken = take(*dataLock);
        }
        if (taken.outcome == Outcome::held) {
            lose(QStringLiteral("%1 holds %2").arg(holderText(taken.holder), lockPath_));
            return false;
        }
        if (taken.outcome == Outcome::failed) {
            dataFailure = taken.error;
            dataLock.reset();
        }
    }
    const std::optional<QString> identity = identityOf(dataFolder_);
    const bool sameFolder = identity && *identity == folderIdentity_;
    std::unique_ptr<InstanceLockFile> runtimeLock;
    std::optional<QString> runtimeFailure;
    if (!sameFolder && !folder_.isEmpty() && identity) {
        runtimeLock = std::make_unique<InstanceLockFile>(
            QDir(folder_).filePath(QStringLiteral("app-%1.lock").arg(*identity)));
        const InstanceLockFile::Taking taken = take(*runtimeLock);
        if (taken.outcome == Outcome::held) {
            lose(QStringLiteral("%1 holds %2").arg(holderText(taken.holder), runtimeLock->path()));
            return false;
        }
        if (taken.outcome == Outcome::failed) {
            runtimeFailure = QStringLiteral("cannot take %1 (%2)").arg(runtimeLock->path(), taken.error);
            runtimeLock.reset();
        }
    }
    // The new locks replace the old ones, which are let go.
    if (!lockKept) {
        lock_ = std::move(dataLock);
    }
    QString said = QStringLiteral("%1 changed under this copy").arg(sameFolder ? lockPath_ : dataFolder_);
    if (!sameFolder) {
        const bool listened = listening_;
        server_.close();
        socketLock_ = std::move(runtimeLock);
        folderIdentity_ = identity.value_or(QString());
        if (listened && socketLock_ && !listen()) {
            said += QStringLiteral("; ") + error_;
        }
    }
    QStringList held;
    for (const InstanceLockFile* lock : {lock_.get(), socketLock_.get()}) {
        if (lock != nullptr) {
            held << lock->path();
        }
    }
    if (dataFailure) {
        said += QStringLiteral("; cannot take the instance lock %1 (%2)").arg(lockPath_, *dataFailure);
    }
    if (runtimeFailure) {
        said += QStringLiteral("; ") + *runtimeFailure;
    }
    said += held.isEmpty() ? QStringLiteral("; nothing keeps a second copy from starting")
                           : QStringLiteral("; it holds %1 now").arg(held.join(QStringLiteral(" and ")));
    logLine(said);
    return true;
}

void SingleInstance::lose(const QString& why) {
    lost_ = true;
    stopDataFileWrites();
    stopListening();
    emit folderLost(QStringLiteral("the data folder is another copy's now (%1); this copy stops writing and quits").arg(why));
}

void SingleInstance::checkListening() {
    if (!checkDataFolder()) {
        return;
    }
    struct stat st {};
    const bool fileIsOurs = ::lstat(QFile::encodeName(socketPath()).constData(), &st) == 0 && S_ISSOCK(st.st_mode) &&
                            st.st_ino == socketInode_;
    if (server_.isListening() && fileIsOurs) {
        if (watchesFolder()) {
            listenCheck_.stop();
        }
        return;
    }
    server_.close();
    // Until it listens again the timer keeps running: a full descriptor table frees up in time.
    if (listen()) {
        logLine(QString::fromUtf8(shelltexts::logListeningAgain));
    }
}

bool SingleInstance::sendReopen() { return sendWord(socketPath(), reopenWord, connectTimeoutMs); }

void SingleInstance::accept() {
    for (int fd = server_.nextPendingConnection(); fd >= 0; fd = server_.nextPendingConnection()) {
        const auto peer = platform::peerCredentials(fd);
        if (!peer || peer->uid != ::geteuid()) {
            refusals_.log(QStringLiteral("peer"),
                          peer ? QString::fromUtf8(shelltexts::logRefusedPeer).arg(peer->uid).arg(peer->pid)
                               : QString::fromUtf8(shelltexts::logRefusedUnknownPeer));
            ::close(fd);
            continue;
        }
        hear(fd);
    }
}

void SingleInstance::hear(int fd) {
    struct Conversation {
        QByteArray said;
        bool over = false;
    };
    auto conversation = std::make_shared<Conversation>();
    const qsizetype wordLength = static_cast<qsizetype>(std::strlen(reopenWord));
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    // The connection lives as long as its notifier, also when this copy stops mid-conversation.
    connect(notifier, &QObject::destroyed, [fd] { ::close(fd); });
    auto* timeout = new QTimer(notifier);
    // The conversation ends when the peer closes or runs out of time (what it said counts), or says
    // more than the word or fails (`refused`).
    const auto end = [this, notifier, timeout, conversation](bool refused) {
        if (conversation->over) {
            return;
        }
        conversation->over = true;
        timeout->stop();
        notifier->setEnabled(false);
        notifier->deleteLater();
        if (!refused && conversation->said == QByteArray(reopenWord)) {
            emit reopenRequested();
        } else {
            refusals_.log(QStringLiteral("word"), QString::fromUtf8(shelltexts::logRefusedWord));
        }
    };
    timeout->setSingleShot(true);
    connect(timeout, &QTimer::timeout, notifier, [end] { end(false); });
    timeout->start(peerTimeoutMs);
    // Reads what is there, never more than one byte past the word.
    connect(notifier, &QSocketNotifier::activated, notifier, [fd, conversation, wordLength, end] {
        if (conversation->over) {
            return;
        }
        char buffer[16];
        const auto room = static_cast<std::size_t>(std::min<qsizetype>(wordLength + 1 - conversation->said.size(),
                                                                       qsizetype(sizeof buffer)));
        const ssize_t n = ::recv(fd, buffer, room, MSG_DONTWAIT);
        if (n > 0) {
            conversation->said.append(buffer, static_cast<qsizetype>(n));
            if (conversation->said.size() > wordLength) {
                end(true);
            }
        } else if (n == 0) {
            end(false);
        } else if (errno != EAGAIN && errno != EINTR) {
            end(true);
        }
    });
}

}  // namespace kestrevane
