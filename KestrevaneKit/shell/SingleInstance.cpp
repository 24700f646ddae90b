#include "shell/SingleInstance.h"

#include "core/DataFile.h"
#include "core/Date.h"
#include "core/SetAsideName.h"
#include "core/Log.h"
#include "platform/PeerCredentials.h"
#include "platform/RuntimeDirectory.h"
#include "shell/ShellTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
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

SingleInstance::SingleInstance(QString folder, QObject* parent, QString fallbackFolder)
    : QObject(parent), folder_(std::move(folder)), fallbackFolder_(std::move(fallbackFolder)) {
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
    listenCheck_.setInterval(listenCheckMs);
    connect(&listenCheck_, &QTimer::timeout, this, &SingleInstance::checkListening);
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

QString SingleInstance::socketPath() const { return QDir(folder_).filePath(QString::fromLatin1(socketFileName)); }

SingleInstance::Role SingleInstance::claim() {
    const Role role = takeLock();
    if (role == Role::primary && !listen()) {
        return Role::unavailable;
    }
    return role;
}

SingleInstance::Role SingleInstance::takeLock() {
    if (folder_.isEmpty()) {
        return takeFallbackLock();
    }
    lockPath_ = QDir(folder_).filePath(QString::fromLatin1(lockFileName));
    auto lock = std::make_unique<InstanceLockFile>(lockPath_);
    // Another host's lock here is stale unless an instance answers on the socket beside it.
    bool answered = false;
    const Claim claimed = claimLock(*lock, [this, &answered] { return answered = sendReopen(); });
    if (claimed == Claim::taken) {
        lock_ = std::move(lock);
        runtimeLock_ = true;
        return Role::primary;
    }
    if (claimed == Claim::held) {
        if (answered || sendReopen()) {
            error_.clear();
            return Role::secondary;
        }
        error_ = QStringLiteral("another instance holds the lock but does not answer at %1").arg(socketPath());
        return Role::secondary;
    }
    // The lock could not be made here (a read-only or full folder, a name that can't be set
    // aside): the data folder's lock keeps one copy instead.
    const QString runtimeError = error_;
    const Role role = takeFallbackLock();
    error_ = runtimeError + QStringLiteral("; ") + error_;
    return role;
}

SingleInstance::Claim SingleInstance::claimLock(InstanceLockFile& lock, const std::function<bool()>& otherHostAnswers) {
    const QString folder = QFileInfo(lock.path()).absolutePath();
    // Launches in the same folder take turns; a turn that can't be had within a second is not
    // waited for (the steps below keep their own checks).
    lock.takeTurn(1000);
    struct TurnEnds {
        InstanceLockFile& lock;
        ~TurnEnds() { lock.endTurn(); }
    } turnEnds{lock};
    for (int attempt = 0; attempt < 3; ++attempt) {
        QString failure;
        switch (lock.create(&failure)) {
        case InstanceLockFile::Taken::taken:
            return Claim::taken;
        case InstanceLockFile::Taken::failed:
            error_ = QStringLiteral("cannot create the instance lock in %1 (%2)").arg(folder, failure);
            return Claim::failed;
        case InstanceLockFile::Taken::exists:
            break;
        }
        const InstanceLockFile::Look seen = lock.look();
        using State = InstanceLockFile::Look::State;
        switch (seen.state) {
        case State::absent:
            continue;
        case State::held:
            holder_ = seen.holder;
            return Claim::held;
        case State::notALock:
        case State::unknown: {
            const QString name = setAsideName(QString::fromLatin1(lockFileName), QStringLiteral("unusable"), Date::now());
            if (const std::optional<QString> error = lock.setAside(seen, name)) {
                error_ = QStringLiteral("cannot set aside %1, which is %2 (%3)").arg(lock.path(), seen.what, *error);
                return Claim::failed;
            }
            logLine(seen.state == State::unknown
                        ? QString::fromUtf8(shelltexts::logLockUnjudged).arg(lock.path(), seen.what, name)
                        : QString::fromUtf8(shelltexts::logLockNotAFile).arg(lock.path(), seen.what, name));
            continue;
        }
        case State::unheld:
            break;
        }
        QString why;
        if (!seen.holder) {
            why = QString::fromUtf8(shelltexts::logLockNotALock);
        } else if (seen.holder->onThisHost()) {
            why = QString::fromUtf8(shelltexts::logLockEnded).arg(seen.holder->pid);
        } else if (otherHostAnswers && !otherHostAnswers()) {
            why = QString::fromUtf8(shelltexts::logLockOtherHost).arg(seen.holder->pid).arg(seen.holder->host);
        } else {
            // Another machine's copy that answered, or one that can't be asked: left alone.
            holder_ = seen.holder;
            return Claim::held;
        }
        if (!lock.removeUnheld(seen)) {
            continue;  // taken or replaced meanwhile: looked at again
        }
        logLine(QString::fromUtf8(shelltexts::logLockTakenOver).arg(lock.path(), why));
    }
    // Taken by others as often as it was looked at: someone holds it.
    const InstanceLockFile::Look seen = lock.look();
    holder_ = seen.holder;
    return Claim::held;
}

SingleInstance::Role SingleInstance::takeFallbackLock() {
    if (fallbackFolder_.isEmpty()) {
        error_ = QStringLiteral("no runtime folder");
        return Role::unavailable;
    }
    if (const std::optional<QString> failure = makeDataFolder(fallbackFolder_)) {
        error_ = *failure;
        return Role::unavailable;
    }
    lockPath_ = QDir(fallbackFolder_).filePath(QString::fromLatin1(lockFileName));
    auto lock = std::make_unique<InstanceLockFile>(lockPath_);
    // The data folder may be shared with other machines, and a copy there can't be asked anything:
    // its lock is left alone.
    switch (claimLock(*lock, {})) {
    case Claim::taken:
        lock_ = std::move(lock);
        runtimeLock_ = false;
        error_ = QStringLiteral("the lock %1 keeps a second copy from starting").arg(lockPath_);
        return Role::unavailable;
    case Claim::failed:
        return Role::unavailable;
    case Claim::held:
        break;
    }
    if (holder_) {
        error_ = QStringLiteral("process %1 on %2 holds %3").arg(holder_->pid).arg(holder_->host, lockPath_);
    } else {
        error_ = QStringLiteral("another copy holds %1").arg(lockPath_);
    }
    return Role::lockedOut;
}

bool SingleInstance::listen() {
    if (!lock_ || !runtimeLock_) {
        error_ = QStringLiteral("the instance lock is not held");
        return false;
    }
    if (!folderWatch_) {
        folderWatch_ = std::make_unique<QFileSystemWatcher>();
        // A change in the folder is looked at on the next check, not at once: the server removes
        // its file as it stops for want of descriptors, and they are not back yet.
        connect(folderWatch_.get(), &QFileSystemWatcher::directoryChanged, this, [this] {
            if (!listenCheck_.isActive()) {
                listenCheck_.start();
            }
        });
    }
    // We hold the lock, so any socket file left behind belongs to an instance that has ended.
    QLocalServer::removeServer(socketPath());
    server_.setSocketOptions(QLocalServer::UserAccessOption);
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
    listenCheck_.stop();
    server_.close();
    folderWatch_.reset();
}

void SingleInstance::checkListening() {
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
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        const auto peer = platform::peerCredentials(static_cast<int>(socket->socketDescriptor()));
        if (!peer || peer->uid != ::geteuid()) {
            refusals_.log(QStringLiteral("peer"),
                          peer ? QString::fromUtf8(shelltexts::logRefusedPeer).arg(peer->uid).arg(peer->pid)
                               : QString::fromUtf8(shelltexts::logRefusedUnknownPeer));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        const qint64 wordLength = static_cast<qint64>(std::strlen(reopenWord));
        struct Conversation {
            QByteArray said;
            bool overlong = false;
            bool over = false;
        };
        auto conversation = std::make_shared<Conversation>();
        // Reads what is buffered, never more than one byte past the word. A socket whose peer has
        // gone can still be open with nothing left: reading it then would only warn.
        const auto take = [socket, conversation, wordLength] {
            const qint64 wanted = std::min(socket->bytesAvailable(), wordLength + 1 - conversation->said.size());
            if (wanted > 0) {
                conversation->said.append(socket->read(wanted));
            }
            conversation->overlong = conversation->said.size() > wordLength;
        };
        auto* timeout = new QTimer(socket);
        timeout->setSingleShot(true);
        connect(timeout, &QTimer::timeout, socket, [socket] { socket->abort(); });
        timeout->start(peerTimeoutMs);
        connect(socket, &QLocalSocket::readyRead, socket, [socket, conversation, take] {
            if (conversation->over || conversation->overlong) {
                return;
            }
            take();
            if (conversation->overlong) {
                socket->abort();
            }
        });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket, conversation, take] {
            if (conversation->over) {
                return;
            }
            conversation->over = true;
            if (!conversation->overlong && socket->isOpen()) {
                take();
            }
            const bool isReopen = !conversation->overlong && conversation->said == QByteArray(reopenWord);
            socket->deleteLater();
            if (isReopen) {
                emit reopenRequested();
            } else {
                refusals_.log(QStringLiteral("word"), QString::fromUtf8(shelltexts::logRefusedWord));
            }
        });
    }
}

}  // namespace kestrevane
