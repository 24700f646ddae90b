#pragma once
// One running copy per data folder. Every copy takes the data folder's lock (`app.lock`, see
// `InstanceLockFile`), with or without a runtime folder: that lock is the one guard of the state
// file, the history and the caches. The runtime folder ($XDG_RUNTIME_DIR/kestrevane/) keeps only
// the local socket on which the running copy takes the one word "reopen" (and `app.socket.lock`,
// which says which copy owns that socket when copies of different data folders share the runtime
// folder). A launch that finds the data folder's lock held sends the word and exits; when no copy
// answers (no runtime folder, or nothing listening) it exits with one line naming the holder the
// lock file describes and the file. The lock is taken, and the word sent, before the application
// object exists (`takeLock`), so a second launch connects to no display and loads nothing of the
// interface; the first listens once the application runs (`listen`). A lock that can't be made
// (a read-only data folder) lets the copy run alone, saying so.
// The listener takes that word only from a peer of the same user and ignores anything else,
// including anything longer; what it refuses is logged, one line of each kind a minute at most. The listener
// comes back by itself: when the server stops (a connection it could not accept, with every
// descriptor in use; the server then removes its socket file) or its socket file goes away or is
// replaced, the change in the folder starts a check `listenCheckMs` later, repeated until it
// listens again. At rest nothing runs: no timer, only the folder's change notices.
#include "core/ThrottledLog.h"
#include "platform/LocalSocketServer.h"
#include "shell/InstanceLockFile.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>
#include <sys/types.h>

#include <memory>

namespace kestrevane {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr const char* reopenWord = "reopen";
    static constexpr const char* socketFileName = "app.socket";
    static constexpr const char* lockFileName = "app.lock";
    static constexpr const char* socketLockFileName = "app.socket.lock";
    // How long a connected peer may take to say its word.
    static constexpr int peerTimeoutMs = 2000;
    // How long after a change in the folder the primary checks that it still listens, and how
    // often it tries again while it cannot (or checks, where the folder cannot be watched).
    static constexpr int listenCheckMs = 5000;

    enum class Role {
        primary,      // this copy holds the data folder's lock and owns the socket: it listens for reopen
        secondary,    // another copy holds the lock; it was asked to reopen
        unavailable,  // run without reopen: no runtime folder or socket, or no lock could be made
        lockedOut,    // another copy holds the lock and did not answer: this copy exits
    };

    // `dataFolder` holds the lock (made when missing); `runtimeFolder` is the private runtime folder
    // (created by the caller, mode 0700), empty when there is none.
    SingleInstance(QString dataFolder, QString runtimeFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the instance lock and listens, or asks the running instance to reopen.
    Role claim();
    // The first half of `claim`, safe before the application object exists: primary (`listen`
    // next), secondary, unavailable (running without reopen, holding the data folder's lock when
    // it could be had) or lockedOut.
    Role takeLock();
    // The second half, with the application object: listens for reopen; false with the error set.
    bool listen();
    // Stops listening and checking (before the application object goes); the lock stays held.
    void stopListening();
    QString errorString() const { return error_; }
    QString socketPath() const;
    // The data folder's lock file; empty before `takeLock`.
    QString lockPath() const { return lockPath_; }
    // The primary's retry interval: `listenCheckMs` unless set otherwise.
    void setListenCheckInterval(int milliseconds) { listenCheck_.setInterval(milliseconds); }
    bool isListening() const { return server_.isListening(); }

    // The standard folder, $XDG_RUNTIME_DIR/kestrevane, made private; empty with `error` set when
    // it cannot be had.
    static QString standardFolder(QString* error);

signals:
    void reopenRequested();

private:
    // Takes `lock`, logging what it set aside.
    static InstanceLockFile::Taking take(InstanceLockFile& lock);
    bool sendReopen();
    void accept();
    // Hears one connection (`fd`, this copy's to close) out: the word, or a refusal.
    void hear(int fd);
    // Listens again when the server stopped or its socket file is gone or replaced; ends the
    // checks once it listens on its own file.
    void checkListening();
    // Whether the folder's change notices arrive (the watch is dropped when the folder goes).
    bool watchesFolder() const { return folderWatch_ && !folderWatch_->directories().isEmpty(); }

    QString dataFolder_;
    QString folder_;  // the runtime folder
    QString error_;
    QString lockPath_;
    std::unique_ptr<InstanceLockFile> lock_;        // the data folder's, when held
    std::unique_ptr<InstanceLockFile> socketLock_;  // the runtime folder's, when this copy owns the socket
    platform::LocalSocketServer server_;
    QTimer listenCheck_;
    // Refused connections: at most one line of each kind a minute, however many come.
    ThrottledLog refusals_;
    // Made when listening starts: its inotify notifier needs the application's event dispatcher.
    std::unique_ptr<QFileSystemWatcher> folderWatch_;
    ino_t socketInode_ = 0;  // the socket file the server made
};

}  // namespace kestrevane
