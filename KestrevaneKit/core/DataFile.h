#pragma once
// The files of the application's data folder (state.json, the usage caches): read and written
// only as regular files of their own. A symbolic link, FIFO, socket, device or directory under a
// data file's name is never opened for reading (so a FIFO cannot block), never written through and
// never replaced: it is left alone. Reads are capped; new files are private to the user (0600) and
// so is the folder the application creates (0700).
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <string_view>
#include <sys/types.h>

namespace kestrevane {

// One read of a data file.
struct DataFileRead {
    enum class Status {
        ok,          // `bytes` holds the whole file
        missing,     // nothing has this name
        symlink,     // a symbolic link has this name
        directory,   // a folder has this name
        notRegular,  // a FIFO, socket or device has this name
        tooLarge,    // a regular file larger than the cap
        failed,      // it could not be opened or read; `error` says why
    };
    Status status = Status::missing;
    QByteArray bytes;
    mode_t permissions = 0;  // the file's permission bits (ok and tooLarge)
    qint64 size = 0;         // the file's size when it was opened (ok and tooLarge)
    dev_t device = 0;        // the opened file's identity and modification time (ok and tooLarge)
    ino_t inode = 0;
    qint64 modifiedNs = 0;
    QString error;

    bool ok() const { return status == Status::ok; }
    // Something is there but it is not a regular file (a symbolic link, folder, FIFO, …).
    bool refused() const {
        return status == Status::symlink || status == Status::directory || status == Status::notRegular;
    }
    // Why it was not read, for a log line ("state.json is a symbolic link, which is left alone").
    QString reason(const QString& name, qint64 maxBytes) const;
};

// Opens `path` with O_NOFOLLOW | O_NONBLOCK and reads it when it is a regular file of at most
// `maxBytes` bytes.
DataFileRead readDataFile(const QString& path, qint64 maxBytes);

// The same for `name` in the open folder `folder` (or AT_FDCWD), for a caller that has just looked
// at it without following links (fstatat with AT_SYMLINK_NOFOLLOW, or the entry's type as the
// folder listing gave it) and found a regular file: it is opened with O_NOFOLLOW | O_NONBLOCK and
// read only when it still is one.
DataFileRead readLookedAtDataFile(int folder, const char* name, qint64 maxBytes);

struct DataFileWrite {
    bool ok = false;
    // The name is taken by something other than a regular file (a symbolic link, folder, FIFO, …),
    // which was left alone; the refusal has been logged, once per path and run.
    bool refused = false;
    QString error;  // set when not ok
};

// Writes `bytes` atomically: into a new file beside `path` (created with `permissions`, at most
// 0600), synced, then renamed over `path`. With `replace` false an existing `path` is never
// replaced. A name held by anything but a regular file is refused.
DataFileWrite writeDataFile(const QString& path, const QByteArray& bytes, mode_t permissions = 0600,
                            bool replace = true);

// The same for a file written piece by piece: `writeBody` writes the contents into the new file
// `fd` (with writeToDataFile) and returns 0, or an errno value to give up, when the new file is
// removed and `path` left as it was. A large file then never sits in memory whole.
DataFileWrite writeDataFileFrom(const QString& path, const std::function<int(int fd)>& writeBody,
                                mode_t permissions = 0600, bool replace = true);

// Ends every write of data files for the rest of the run, from any thread: once the data folder
// belongs to another running copy, nothing of this one may land in it. From then on a write is
// refused (before it starts, and before its new file would replace the old one), as are renames
// aside and folder creation, without a line.
void stopDataFileWrites();
bool dataFileWritesStopped();

// Writes all of `bytes` to `fd`: 0, or the errno value of the write that failed.
int writeToDataFile(int fd, std::string_view bytes);

// Renames `path` to `newPath` in the same folder, never replacing what has that name.
std::optional<QString> renameDataFileAside(const QString& path, const QString& newPath);

// Removes what interrupted saves left in `folder`: regular files of the user's own named as this
// writer names its temporaries beside a JSON data file. Nothing else is touched. How many went.
int removeStaleTemporaries(const QString& folder);

// Creates `folder` (and what is missing above it) when it does not exist; the folder itself is
// created 0700. An error description on failure.
std::optional<QString> makeDataFolder(const QString& folder);

// The caches that are rebuilt from the logs: a file that is there but cannot be used is dropped
// with one log line, "<what> dropped (<reason>); it is rebuilt from the logs", once per reason and
// run. Reads `path` as readDataFile does; nothing when it is missing or dropped.
std::optional<QByteArray> readRebuildableFile(const QString& path, qint64 maxBytes, const QString& what);
void logRebuildableFileDropped(const QString& path, const QString& what, const QString& reason);

// Logs `message` unless it was logged through here before in this run for the same `path`.
void logLineOnce(const QString& path, const QString& message);

} // namespace kestrevane
