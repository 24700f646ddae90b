#pragma once
// One running application per user. The first launch holds a lock file and listens on a local
// socket in the user's private runtime folder ($XDG_RUNTIME_DIR/kestrevane/); a second launch finds
// the lock taken, sends the one word "reopen" and exits. The lock is taken, and the word sent, before
// the application object exists (`takeLock`), so a second launch connects to no display and loads
// nothing of the interface; the first listens once the application runs (`listen`).
// Without a runtime folder there is no private place for the socket: the lock goes into the data
// folder instead, so a second copy still exits (it cannot ask the first to reopen) and the data
// folder keeps one writer. The same when the runtime folder's lock can't be made (a read-only or
// full folder): only a lock some process holds keeps a launch from running. A lock nobody holds
// is taken over in either place (its process has ended, or it is no lock at all), and so is one
// in the runtime folder naming another machine whose instance does not answer; what has the
// lock's name but is not a small regular file (a link, folder, FIFO) is set aside, renamed. Each
// of these is logged.
// The listener takes that word only from a peer of the same user and ignores anything else,
// including anything longer; what it refuses is logged, one line of each kind a minute at most. The listener
// comes back by itself: when the server stops (a connection it could not accept, with every
// descriptor in use; the server then removes its socket file) or its socket file goes away or is
// replaced, the change in the folder starts a check `listenCheckMs` later, repeated until it
// listens again. At rest nothing runs: no timer, only the folder's change notices.
#include "core/ThrottledLog.h"
#include "shell/InstanceLockFile.h"

#include <QFileSystemWatcher>
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>

namespace kestrevane {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr const char* reopenWord = "reopen";
    static constexpr const char* socketFileName = "app.socket";
    static constexpr const char* lockFileName = "app.lock";
    // How long a connected peer may take to say its word.
    static constexpr int peerTimeoutMs = 2000;
    // How long after a change in the folder the primary checks that it still listens, and how
    // often it tries again while it cannot (or checks, where the folder cannot be watched).
    static constexpr int listenCheckMs = 5000;

    enum class Role {
        primary,      // this process is the one instance and listens for reopen
        secondary,    // another instance runs; it was asked to reopen
        unavailable,  // no private runtime folder or no socket: run alone, without reopen
        lockedOut,    // no runtime folder, and another copy holds the lock in the data folder
    };

    // `folder` is the private runtime folder (created by the caller, mode 0700), empty when there is
    // none; `fallbackFolder` takes the lock without one (the data folder, made when missing).
    explicit SingleInstance(QString folder, QObject* parent = nullptr, QString fallbackFolder = QString());
    ~SingleInstance() override;

    // Takes the instance lock and listens, or asks the running instance to reopen.
    Role claim();
    // The first half of `claim`, safe before the application object exists: primary (the lock in
    // the runtime folder is ours; `listen` next), secondary, unavailable (running alone, holding
    // the data folder's lock when it could be had) or lockedOut.
    Role takeLock();
    // The second half, with the application object: listens for reopen; false with the error set.
    bool listen();
    // Stops listening and checking (before the application object goes); the lock stays held.
    void stopListening();
    QString errorString() const { return error_; }
    QString socketPath() const;
    // The lock file this process holds or found held; empty before `takeLock`.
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
    enum class Claim { taken, held, failed };
    Role takeFallbackLock();
    // Takes `lock`, over one nobody holds and in place of anything that is no lock file; `held`
    // (with `holder_` set where it is named) when a process holds it or it names another machine
    // for which `otherHostAnswers` is empty or true; `failed` with `error_` set otherwise.
    Claim claimLock(InstanceLockFile& lock, const std::function<bool()>& otherHostAnswers);
    bool sendReopen();
    void accept();
    // Listens again when the server stopped or its socket file is gone or replaced; ends the
    // checks once it listens on its own file.
    void checkListening();
    // Whether the folder's change notices arrive (the watch is dropped when the folder goes).
    bool watchesFolder() const { return folderWatch_ && !folderWatch_->directories().isEmpty(); }

    QString folder_;
    QString fallbackFolder_;
    QString error_;
    QString lockPath_;
    std::unique_ptr<InstanceLockFile> lock_;
    bool runtimeLock_ = false;  // lock_ is the runtime folder's, not the data folder's
    std::optional<InstanceLockFile::Holder> holder_;
    QLocalServer server_;
    QTimer listenCheck_;
    // Refused connections: at most one line of each kind a minute, however many come.
    ThrottledLog refusals_;
    // Made when listening starts: its inotify notifier needs the application's event dispatcher.
    std::unique_ptr<QFileSystemWatcher> folderWatch_;
    ino_t socketInode_ = 0;  // the socket file the server made
};

}  // namespace kestrevane
