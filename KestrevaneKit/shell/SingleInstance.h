#pragma once
// One running copy per data folder. Every copy takes the data folder's lock (`app.lock`, see
// `InstanceLockFile`), with or without a runtime folder, and, with one, the runtime folder's lock
// on that data folder ($XDG_RUNTIME_DIR/kestrevane/app-<device>-<inode>.lock, named by the data
// folder's identity): together they are the guard of the state file, the history and the caches.
// The runtime lock keeps two copies of one data folder apart where the data folder's lock can't
// be had (a read-only folder, an immutable file, a file system without flock); only with neither
// does a copy run unguarded, saying so. The holder of the runtime lock listens on the local socket
// of the same name (`app-<device>-<inode>.socket`) for the one word "reopen", so a launch reaches
// the copy of its own data folder, never that of another. A launch that finds either lock held
// sends the word and exits; when no copy answers (no runtime folder, or nothing listening) it
// exits with one line naming the holder the lock file describes and the file. The locks are
// taken, and the word sent, before the application object exists (`takeLock`), so a second
// launch connects to no display and loads nothing of the interface; the first listens once the
// application runs (`listen`).
// The listener takes that word only from a peer of the same user and ignores anything else,
// including anything longer; what it refuses is logged, one line of each kind a minute at most. The listener
// comes back by itself: when the server stops (a connection it could not accept, with every
// descriptor in use; the server then removes its socket file) or its socket file goes away or is
// replaced, the change in the folder starts a check `listenCheckMs` later, repeated until it
// listens again. At rest nothing runs: no timer, only the folders' change notices.
// A running copy keeps checking that its locks are still the data folder's (`watchDataFolder`):
// a change in the data folder or the folder above it (and every listen check) compares the file
// under the lock's name and the data folder's device and inode with those it holds. When either
// changed (the lock file removed or replaced, the data folder moved aside and made anew) it takes
// the locks of the folder now there (the lock file, and the runtime folder's lock and socket of
// the folder's new identity) and says so in one line; when another copy holds one of them, this
// copy stops every write of the data folder's files and says so once (`folderLost`), to quit.
#include "core/ThrottledLog.h"
#include "platform/LocalSocketServer.h"
#include "shell/InstanceLockFile.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>
#include <sys/types.h>

#include <memory>
#include <optional>

namespace kestrevane {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr const char* reopenWord = "reopen";
    static constexpr const char* lockFileName = "app.lock";
    // How long a connected peer may take to say its word.
    static constexpr int peerTimeoutMs = 2000;
    // How long after a change in the folder the primary checks that it still listens, and how
    // often it tries again while it cannot (or checks, where the folder cannot be watched).
    static constexpr int listenCheckMs = 5000;
    // How long after a change in the data folder (or the folder above it) its locks are checked:
    // a removal and the making anew that follows it are checked once.
    static constexpr int dataCheckMs = 100;
    // A launch that finds a lock file nobody holds, made less than this long ago (by someone else:
    // not by its own take) in a data folder it did not make, lets it go and tries again every
    // `freshLockRetryMs` until the file is that old:
    // such a file is most likely one made anew under a running copy, which takes it again on its
    // next check (`dataCheckMs` after the change) and keeps its folder; the launch then finds it
    // held and exits.
    static constexpr double freshLockSeconds = 1.0;
    static constexpr int freshLockRetryMs = 2 * dataCheckMs;

    enum class Role {
        primary,      // this copy holds the runtime folder's lock (and the data folder's where it can be
                      // had): it listens for reopen
        secondary,    // another copy holds a lock; it was asked to reopen
        unavailable,  // run without reopen: no runtime folder or its lock, or no lock at all
        lockedOut,    // another copy holds a lock and did not answer: this copy exits
    };

    // `dataFolder` holds the lock (made when missing); `runtimeFolder` is the private runtime folder
    // (created by the caller, mode 0700), empty when there is none.
    SingleInstance(QString dataFolder, QString runtimeFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the instance lock and listens, or asks the running instance to reopen.
    Role claim();
    // The first half of `claim`, safe before the application object exists: primary (`listen`
    // next), secondary, unavailable (running without reopen, holding the data folder's lock when
    // it could be had) or lockedOut. `errorString` then says what could not be had, if anything.
    Role takeLock();
    // The second half, with the application object: listens for reopen; false with the error set.
    bool listen();
    // Stops listening and checking (before the application object goes); the lock stays held.
    void stopListening();
    // With the application object: checks the data folder's locks on every change in the data
    // folder or the folder above it (every `listenCheckMs` where neither can be watched).
    void watchDataFolder();
    // Compares the lock file and the data folder with those held, taking the new ones when either
    // changed. False once another copy holds them (`folderLost` was emitted, writes are stopped).
    bool checkDataFolder();
    QString errorString() const { return error_; }
    // The socket and the runtime folder's lock of this data folder; known after `takeLock`.
    QString socketPath() const;
    QString runtimeLockPath() const;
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
    // Another copy holds the data folder now: every write of data files is stopped; `line` says
    // why, for the log, and the copy quits.
    void folderLost(const QString& line);

private:
    // Takes `lock`, logging what it set aside.
    static InstanceLockFile::Taking take(InstanceLockFile& lock, double freshSeconds = 0);
    // "<device>-<inode>" of a folder; none when it is not there.
    static std::optional<QString> identityOf(const QString& folder);
    // Asks the copy that holds `lockFile` to reopen: secondary, or lockedOut naming the holder.
    Role reachHolder(const std::optional<InstanceLockFile::Holder>& holder, const QString& lockFile);
    bool sendReopen();
    void accept();
    // Hears one connection (`fd`, this copy's to close) out: the word, or a refusal.
    void hear(int fd);
    // Listens again when the server stopped or its socket file is gone or replaced; ends the
    // checks once it listens on its own file.
    void checkListening();
    // Whether the folder's change notices arrive (the watch is dropped when the folder goes).
    bool watchesFolder() const { return folderWatch_ && folderWatch_->directories().contains(folder_); }
    // Makes the folders' watch, when there is none yet.
    void makeWatch();
    // Watches the data folder and the folder above it as they are now.
    void rewatchDataFolder();
    // Stops writing and says why, once.
    void lose(const QString& why);
    static QString holderText(const std::optional<InstanceLockFile::Holder>& holder);

    QString dataFolder_;
    QString folder_;  // the runtime folder
    QString error_;
    QString lockPath_;
    QString folderIdentity_;                        // the data folder's "<device>-<inode>", when taken
    std::unique_ptr<InstanceLockFile> lock_;        // the data folder's, when held
    std::unique_ptr<InstanceLockFile> socketLock_;  // the runtime folder's on the data folder, when held
    platform::LocalSocketServer server_;
    QTimer listenCheck_;
    // Refused connections: at most one line of each kind a minute, however many come.
    ThrottledLog refusals_;
    // The runtime folder's and the data folder's watch, made when listening or watching starts:
    // its inotify notifier needs the application's event dispatcher.
    std::unique_ptr<QFileSystemWatcher> folderWatch_;
    ino_t socketInode_ = 0;  // the socket file the server made
    bool listening_ = false;  // asked to listen (and not stopped)
    // The data folder's check, which its watch starts.
    bool watchingData_ = false;
    QTimer dataCheck_;
    bool lost_ = false;
};

}  // namespace kestrevane
