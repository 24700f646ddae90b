#pragma once
// Tells which entries of watched folders changed since it was last asked: one inotify watch per folder, woken
// by an entry made, removed, renamed, written, closed after writing or touched, and by the folder
// itself being moved or removed. Asked without waiting, from any one thread at a time.
//
// Only folders on local file systems are watched, where every change made through the folder is
// reported. A change the kernel reports elsewhere (a file written through a hard link in another
// folder, a network share changed by another machine) is not seen: a caller that must see those
// looks at the folder itself now and then. A folder that cannot be watched gets no id; when the
// kernel's queue overflowed, every folder counts as changed.
//
// One folder added twice (under its old and its new name after a rename) gets the same id; the
// watch lasts until each add has been removed. A watch the kernel drops (its folder deleted, or
// its file system unmounted) is told as gone: its id is no longer valid.
#include <QByteArray>

#include <map>
#include <set>
#include <vector>

namespace kestrevane::platform {

class FolderChangeWatch {
public:
    FolderChangeWatch();
    ~FolderChangeWatch();
    FolderChangeWatch(const FolderChangeWatch&) = delete;
    FolderChangeWatch& operator=(const FolderChangeWatch&) = delete;

    // Starts watching the open folder `folderFd` (the very folder it is, whatever its path becomes).
    // Its id, or -1 when it cannot be watched: then it is to be taken as changed at every look.
    int add(int folderFd);
    // Ends one add of `id`; the watch goes when every add of it has ended.
    void remove(int id);
    // Watches in place.
    int watchCount() const { return int(adds_.size()); }

    struct Changes {
        // Each folder with a change since the last call (or since it was added): the names of its
        // entries that changed, in order; an empty name stands for the folder itself (moved,
        // removed, its own attributes changed), so for anything in it.
        std::map<int, std::vector<QByteArray>> folders;
        bool all = false;  // changes were lost: every folder is to be taken as changed throughout
        std::set<int> gone;  // watches the kernel dropped (their folders are among the changed too)
    };
    Changes take();

    // Readable while changes wait to be taken (for a notifier on another thread; only take() reads
    // it). Valid for the watch's life.
    int descriptor() const { return fd_; }

    // Whether folders on the file system holding the open folder `folderFd` can be watched.
    static bool isWatchable(int folderFd);

private:
    int fd_ = -1;
    std::map<int, int> adds_;  // the adds of each watch not yet removed
};

} // namespace kestrevane::platform
