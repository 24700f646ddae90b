#include "shell/SingleInstance.h"

#include "core/Log.h"
#include "platform/PeerCredentials.h"
#include "platform/RuntimeDirectory.h"
#include "shell/ShellTexts.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QTimer>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrevane {
namespace {

constexpr int connectTimeoutMs = 2000;

}  // namespace

SingleInstance::SingleInstance(QString folder, QObject* parent) : QObject(parent), folder_(std::move(folder)) {
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
    listenCheck_.setInterval(listenCheckMs);
    connect(&listenCheck_, &QTimer::timeout, this, &SingleInstance::checkListening);
    // A change in the folder is looked at on the next check, not at once: the server removes its
    // file as it stops for want of descriptors, and they are not back yet.
    connect(&folderWatch_, &QFileSystemWatcher::directoryChanged, this, [this] {
        if (!listenCheck_.isActive()) {
            listenCheck_.start();
        }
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

QString SingleInstance::socketPath() const { return QDir(folder_).filePath(QString::fromLatin1(socketFileName)); }

SingleInstance::Role SingleInstance::claim() {
    if (folder_.isEmpty()) {
        error_ = QStringLiteral("no runtime folder");
        return Role::unavailable;
    }
    lock_ = std::make_unique<QLockFile>(QDir(folder_).filePath(QString::fromLatin1(lockFileName)));
    // A lock left by a process that no longer runs is taken over; a live holder is never stale.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) {
        return listen() ? Role::primary : Role::unavailable;
    }
    if (lock_->error() != QLockFile::LockFailedError) {
        error_ = QStringLiteral("cannot create the instance lock in %1").arg(folder_);
        lock_.reset();
        return Role::unavailable;
    }
    lock_.reset();
    if (sendReopen()) {
        return Role::secondary;
    }
    error_ = QStringLiteral("another instance holds the lock but does not answer at %1").arg(socketPath());
    return Role::secondary;
}

bool SingleInstance::listen() {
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
    if (watchesFolder() || folderWatch_.addPath(folder_)) {
        listenCheck_.stop();
    } else {
        listenCheck_.start();
    }
    return true;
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

bool SingleInstance::sendReopen() {
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(connectTimeoutMs)) {
        return false;
    }
    socket.write(reopenWord, static_cast<qint64>(std::strlen(reopenWord)));
    const bool written = socket.waitForBytesWritten(connectTimeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) {
        socket.waitForDisconnected(connectTimeoutMs);
    }
    return written;
}

void SingleInstance::accept() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        const auto peer = platform::peerCredentials(static_cast<int>(socket->socketDescriptor()));
        if (!peer || peer->uid != ::geteuid()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        const qint64 wordLength = static_cast<qint64>(std::strlen(reopenWord));
        auto buffer = std::make_shared<QByteArray>();
        auto* timeout = new QTimer(socket);
        timeout->setSingleShot(true);
        connect(timeout, &QTimer::timeout, socket, [socket] { socket->abort(); });
        timeout->start(peerTimeoutMs);
        connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer, wordLength] {
            buffer->append(socket->read(wordLength + 1 - buffer->size()));
            if (buffer->size() > wordLength) {
                buffer->clear();
                socket->abort();
            }
        });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket, buffer] {
            if (socket->isOpen()) {  // an aborted socket has nothing left to read
                buffer->append(socket->readAll().left(8));
            }
            const bool isReopen = *buffer == QByteArray(reopenWord);
            socket->deleteLater();
            if (isReopen) {
                emit reopenRequested();
            }
        });
    }
}

}  // namespace kestrevane
