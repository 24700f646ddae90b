#pragma once
// A lock file that one process holds at a time: a file that is never removed, locked with
// flock(LOCK_EX | LOCK_NB) for as long as the process holds it. The kernel drops the lock when the
// process ends, however it ends, so whether someone holds it is asked of the lock alone, first,
// of the very file under the lock's name (opened `O_NOFOLLOW | O_NONBLOCK`, read-write and made
// when missing, read-only where writing is refused): a file a copy holds is `held` whatever its
// size, mode or number of names, and nothing about it is changed. The file's text (process id,
// program, host) only names the holder in a message and is never trusted, and nothing is ever
// taken over. What has the lock's name but is no regular file (a link, folder, FIFO, device) is
// never opened, and a file nobody holds that is no lock file of its own (a large file, one with
// another name) is kept locked while it is renamed aside; at most `keptAside` of those are kept.
// The renames of launches in one folder take turns through a lock on the folder, so one launch
// never renames what another has just made.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <sys/types.h>

namespace kestrevane {

class InstanceLockFile {
public:
    // A lock file holds three short lines; anything longer is not one.
    static constexpr qint64 maxBytes = 512;
    // Set-aside things kept beside the lock (the newest ones); older ones are removed.
    static constexpr int keptAside = 3;
    // The most characters of a holder's program or host name a message shows.
    static constexpr int maxShownChars = 64;

    struct Holder {
        qint64 pid = 0;
        QString program;
        QString host;
    };

    struct Taking {
        enum class Outcome {
            taken,   // this process holds the lock (its text written where the file can be written)
            held,    // another process holds it
            failed,  // it could not be made, opened or locked; `error` says why
            fresh,   // nobody held it, but it was made less than the time asked for ago: let go again
        };
        Outcome outcome = Outcome::failed;
        std::optional<Holder> holder;  // for held: as the file's text names it, when it does
        QString error;
        QStringList log;               // one line for each thing set aside (without the prefix)
    };

    explicit InstanceLockFile(QString path);
    // Closes the file, which drops the lock; the file stays.
    ~InstanceLockFile();
    InstanceLockFile(const InstanceLockFile&) = delete;
    InstanceLockFile& operator=(const InstanceLockFile&) = delete;

    const QString& path() const { return path_; }
    bool isHeld() const { return fd_ >= 0; }
    // Whether the file held is still the one under the lock's name (not removed, renamed or
    // replaced since it was taken); false when none is held.
    bool stillNamed() const;

    // Takes the lock without waiting. With `freshSeconds`, a file nobody holds that was there
    // already and was made (by its birth time where the file system keeps one, else its last
    // change) less than that long ago is let go again, unchanged (`fresh`): a file made anew under
    // a running copy is that copy's to take again. One this take makes is taken.
    Taking take(double freshSeconds = 0);

    // The holder a lock file's text names, its names cut to what a terminal may show; none for
    // text that is no lock.
    static std::optional<Holder> parse(const QByteArray& text);
    // The printable characters of `text` (no controls, no line or other breaks), at most
    // `maxShownChars` of them and an ellipsis when there were more.
    static QString printable(const QString& text);
    // The text this process writes.
    static QByteArray contents();

private:
    // Renames what has the lock's name aside (it is `what`), unless the name now leads elsewhere,
    // and removes the oldest set-aside things beyond `keptAside`. The log line or the error.
    std::optional<QString> setAside(dev_t device, ino_t inode, const QString& what, QStringList& log);
    void removeOldAside() const;

    QString path_;
    int fd_ = -1;
};

}  // namespace kestrevane
