#include "platform/FolderChangeWatch.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace kestrevane::platform {

namespace {

constexpr std::uint32_t changeMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM |
                                     IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

} // namespace

FolderChangeWatch::FolderChangeWatch() : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

FolderChangeWatch::~FolderChangeWatch() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool FolderChangeWatch::isWatchable(int folderFd) {
    struct statfs fs {};
    if (::fstatfs(folderFd, &fs) != 0) {
        return false;
    }
    // Disk and memory file systems of this machine; network, FUSE and pseudo file systems are not.
    switch (static_cast<std::uint32_t>(fs.f_type)) {
    case EXT4_SUPER_MAGIC:  // also ext2 and ext3
    case BTRFS_SUPER_MAGIC:
    case XFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case F2FS_SUPER_MAGIC:
    case REISERFS_SUPER_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:  // changes made through the overlay are told
    case 0x2fc12fc1:  // ZFS
    case 0xca451a4e:  // bcachefs
    case 0x3153464a:  // JFS
        return true;
    default:
        return false;
    }
}

int FolderChangeWatch::add(int folderFd) {
    if (!isWatchable(folderFd)) {
        return -1;
    }
    if (fd_ < 0) {
        return -1;
    }
    // The open folder itself, through its descriptor's link: no path is looked up again. The same
    // folder gives the same id again.
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", folderFd);
    const int id = ::inotify_add_watch(fd_, path, changeMask);
    if (id < 0) {
        return -1;
    }
    ++adds_[id];
    return id;
}

void FolderChangeWatch::remove(int id) {
    const auto it = adds_.find(id);
    if (it == adds_.end()) {
        return;  // never added, or dropped by the kernel
    }
    if (--it->second == 0) {
        adds_.erase(it);
        ::inotify_rm_watch(fd_, id);
    }
}

FolderChangeWatch::Changes FolderChangeWatch::take() {
    Changes changes;
    if (fd_ < 0) {
        return changes;
    }
    alignas(struct inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n < 0 && errno != EAGAIN) {
                changes.all = true;  // the queue cannot be read: nothing it said can be trusted
            }
            break;
        }
        for (ssize_t at = 0; at + ssize_t(sizeof(struct inotify_event)) <= n;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
            if ((event->mask & IN_Q_OVERFLOW) != 0) {
                changes.all = true;
            } else if ((event->mask & IN_IGNORED) != 0) {
                // The kernel dropped the watch: told for one still in use, its folder counts as changed.
                if (adds_.erase(event->wd) > 0) {
                    changes.gone.insert(event->wd);
                    changes.folders[event->wd].push_back(QByteArray());
                }
            } else if (event->wd >= 0) {
                // The name is padded with NULs to its length.
                const char* name = event->len > 0 ? event->name : "";
                changes.folders[event->wd].push_back(QByteArray(name));
            }
            at += ssize_t(sizeof(struct inotify_event)) + event->len;
        }
    }
    for (auto& [id, names] : changes.folders) {
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
    }
    return changes;
}

} // namespace kestrevane::platform
