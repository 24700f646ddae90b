#pragma once
// The lock file that keeps one copy of the application running: created new (never through a
// link), locked with flock and fcntl for as long as the process holds it, and holding three lines:
// the process id, the program's name and the host's name. A lock is judged without trusting what
// has its name: that is looked at with lstat, and opened only as a regular file of at most
// `maxBytes` bytes, without following links and without waiting (a FIFO cannot block, a link to
// /dev/zero is never read). Whether a running process holds it is asked of the file's lock, not of
// its text. Everything the folder's other launches might do at the same time is kept out while one
// launch judges and takes the lock: they take turns through a lock on the folder.
#include <QByteArray>
#include <QString>

#include <optional>
#include <sys/types.h>

namespace kestrevane {

class InstanceLockFile {
public:
    // A lock file is three short lines; anything longer is not one.
    static constexpr qint64 maxBytes = 512;

    struct Holder {
        qint64 pid = 0;
        QString program;
        QString host;
        bool onThisHost() const;
    };

    // What has the lock's name.
    struct Look {
        enum class State {
            absent,    // nothing
            held,      // a lock file that a running process holds
            unheld,    // a lock file nobody holds, or a regular file that is no lock at all (no holder)
            notALock,  // not a regular file of at most maxBytes bytes: a link, folder, FIFO, device, large file
            unknown,   // a regular file that could not be opened; `what` says why
        };
        State state = State::absent;
        std::optional<Holder> holder;  // as its text names it, when that could be read
        QString what;                  // for notALock and unknown: what it is ("a FIFO", "a symbolic link", …)
        dev_t device = 0;
        ino_t inode = 0;
    };

    enum class Taken { taken, exists, failed };

    explicit InstanceLockFile(QString path);
    ~InstanceLockFile();
    InstanceLockFile(const InstanceLockFile&) = delete;
    InstanceLockFile& operator=(const InstanceLockFile&) = delete;

    const QString& path() const { return path_; }
    bool isHeld() const { return fd_ >= 0; }

    // Takes turns with the other launches in the lock's folder, for at most `timeoutMs`; false when
    // the folder's lock could not be had (the steps below then run without it).
    bool takeTurn(int timeoutMs);
    void endTurn();

    Look look() const;
    // Creates the lock file and locks it; `exists` when something has the name already.
    Taken create(QString* error);
    // Removes the unheld lock file `seen`, unless its name now leads elsewhere or someone holds it.
    bool removeUnheld(const Look& seen);
    // Renames what `seen` found to `asideName` in the same folder, unless its name now leads elsewhere.
    std::optional<QString> setAside(const Look& seen, const QString& asideName);

    // The holder a lock file's text names; none for text that is no lock.
    static std::optional<Holder> parse(const QByteArray& text);
    // The text this process writes.
    static QByteArray contents();

private:
    QString path_;
    int fd_ = -1;
    int folderFd_ = -1;
};

}  // namespace kestrevane
