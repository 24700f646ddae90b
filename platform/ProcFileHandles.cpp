/*
 * Reads one file per process through descriptors kept open between passes. A caller runs
 * beginPass, then read for each process, then endPass; the pass number stamped on a handle tells
 * endPass whether it was used. Each cache owns its map, while one atomic count of kept descriptors
 * is shared by all caches, raised in takeFromBudget and lowered in closeKept.
 */
#include "platform/ProcFileHandles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace kestrevane::platform {
namespace {

ssize_t readFrom(int fd, char* buffer, std::size_t size) {
    while (true) {
        // Reading at offset 0 ignores the file position, so the same descriptor gives the file
        // from its start on every call.
        const ssize_t n = ::pread(fd, buffer, size, 0);
        if (n >= 0) return n;
        if (errno != EINTR) return -errno;
    }
}

} // namespace

ProcFileHandles::ProcFileHandles(QByteArray procDir, QByteArray fileName, std::size_t cap)
    : procDir_(std::move(procDir)), fileName_(std::move(fileName)), cap_(cap) {}

ProcFileHandles::~ProcFileHandles() {
    for (const auto& [pid, handle] : open_) closeKept(handle.fd);
}

std::size_t ProcFileHandles::budgetFor(std::size_t softLimit) {
    // Without this guard the unsigned subtraction below would wrap to a huge budget. A limit of
    // 1024 leaves 768, of which defaultCap gives one cache 256.
    if (softLimit <= kReserve) return 0;
    return std::min(softLimit - kReserve, kMaxKept);
}

std::size_t ProcFileHandles::budget() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    if (limit.rlim_cur == RLIM_INFINITY) return kMaxKept;
    return budgetFor(static_cast<std::size_t>(std::min<rlim_t>(limit.rlim_cur, kMaxKept + kReserve)));
}

std::size_t ProcFileHandles::defaultCap() { return budget() / 3; }

bool ProcFileHandles::takeFromBudget() const {
    if (open_.size() >= cap_) return false;
    // Caches run their passes on different workers: the count is taken only while under the budget.
    std::size_t kept = keptTotal_.load(std::memory_order_relaxed);
    // A failed exchange reloads the count into kept, so the budget is tested again before each new
    // try. Before the first beginPass the budget is 0 and nothing is kept.
    while (kept < budget_) {
        if (keptTotal_.compare_exchange_weak(kept, kept + 1, std::memory_order_relaxed)) return true;
    }
    return false;
}

void ProcFileHandles::closeKept(int fd) {
    ::close(fd);
    keptTotal_.fetch_sub(1, std::memory_order_relaxed);
}

int ProcFileHandles::openFile(std::int32_t pid) const {
    char path[4096];
    const int length = std::snprintf(path, sizeof path, "%s/%d/%s", procDir_.constData(), pid, fileName_.constData());
    // snprintf returns the length it wanted to write, so a value at or above the buffer size means
    // a cut path that could name another file.
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof path) return -ENAMETOOLONG;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    return fd >= 0 ? fd : -errno;
}

void ProcFileHandles::beginPass() {
    ++pass_;
    budget_ = budget();
}

ssize_t ProcFileHandles::read(std::int32_t pid, char* buffer, std::size_t size) {
    if (const auto found = open_.find(pid); found != open_.end()) {
        const ssize_t n = readFrom(found->second.fd, buffer, size);
        if (n > 0) {
            found->second.pass = pass_;
            return n;
        }
        // The process this descriptor belonged to is gone (the id may have a new owner by now).
        closeKept(found->second.fd);
        open_.erase(found);
    }
    const int fd = openFile(pid);
    if (fd < 0) return fd;
    const ssize_t n = readFrom(fd, buffer, size);
    // Only a descriptor that gave data is kept; one closed here was never counted, so it bypasses
    // closeKept.
    if (n > 0 && takeFromBudget()) {
        open_.emplace(pid, Handle{fd, pass_});
    } else {
        ::close(fd);
    }
    return n;
}

void ProcFileHandles::endPass() {
    for (auto it = open_.begin(); it != open_.end();) {
        if (it->second.pass != pass_) {
            closeKept(it->second.fd);
            it = open_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace kestrevane::platform
