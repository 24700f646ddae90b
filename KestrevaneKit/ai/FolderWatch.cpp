#include "ai/FolderWatch.h"

#include <QFile>
#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

namespace kestrevane {

namespace {

constexpr std::uint32_t kFolderEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

} // namespace

FolderWatch::~FolderWatch() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void FolderWatch::restart() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    blind_ = fd_ < 0;
    changed_ = false;
}

bool FolderWatch::watch(const QString& path) {
    if (fd_ < 0) {
        blind_ = true;
        return false;
    }
    if (::inotify_add_watch(fd_, QFile::encodeName(path).constData(), kFolderEvents | IN_ONLYDIR | IN_DONT_FOLLOW) >= 0) {
        return true;
    }
    if (errno != ENOTDIR) {
        blind_ = true;  // e.g. the system's limit of watches: look every time instead
    }
    return false;
}

bool FolderWatch::changed() {
    if (blind_) {
        return true;
    }
    // Any event at all, an overflow included, is a change; the queue is drained either way.
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got > 0) {
            changed_ = true;
            continue;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0 && errno != EAGAIN) {
            blind_ = true;
        }
        break;
    }
    return changed_ || blind_;
}

} // namespace kestrevane
