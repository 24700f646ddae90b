#pragma once
// Open descriptors of one /proc/<pid>/<file> per process, re-read from offset 0 on every pass
// rather than opened, read and closed each time (about half the cost per process). The
// descriptors of processes that are gone are closed at the end of each pass. Every cache of the
// process draws from one budget: together they keep at most the soft descriptor limit less a
// fixed reserve for the rest of the application (kReserve), and never more than kMaxKept; each
// cache keeps at most its share (defaultCap). Further processes are read by open, read and close.
//
// Not thread-safe: one pass at a time, on whichever thread runs it.
#include <QByteArray>

#include <cstddef>
#include <atomic>
#include <cstdint>
#include <sys/types.h>
#include <unordered_map>

namespace kestrevane::platform {

class ProcFileHandles {
public:
    // `procDir` is the proc folder ("/proc", or a recorded tree's); `fileName` the file read in
    // each process folder ("stat", "status"). `cap` limits the descriptors kept open.
    ProcFileHandles(QByteArray procDir, QByteArray fileName, std::size_t cap = defaultCap());
    ~ProcFileHandles();
    ProcFileHandles(const ProcFileHandles&) = delete;
    ProcFileHandles& operator=(const ProcFileHandles&) = delete;

    // Starts a pass (and takes the budget afresh from the current limit): descriptors not used
    // until the next endPass are closed by it.
    void beginPass();
    // Reads the process's file into `buffer` (at most `size` bytes): its length, or -errno when
    // it cannot be read (ENOENT or ESRCH once the process is gone).
    ssize_t read(std::int32_t pid, char* buffer, std::size_t size);
    // Closes the descriptors of processes not read in this pass.
    void endPass();

    std::size_t openCount() const { return open_.size(); }
    std::size_t cap() const { return cap_; }
    // Descriptors left to the rest of the application whatever the caches keep: its windows,
    // bus connections, event loops of its threads, kept kernel files, and the files it opens.
    static constexpr std::size_t kReserve = 256;
    // What every cache together keeps at most, whatever the limit.
    static constexpr std::size_t kMaxKept = 3072;
    // How many descriptors every cache together may keep under a soft limit of `softLimit`.
    static std::size_t budgetFor(std::size_t softLimit);
    // The budget under the process's current soft limit.
    static std::size_t budget();
    // One cache's share: a third of the budget (the process list's stat, the footprints' status
    // and statm).
    static std::size_t defaultCap();
    // Descriptors every cache of the process keeps open now.
    static std::size_t keptTotal() { return keptTotal_.load(std::memory_order_relaxed); }

private:
    struct Handle {
        int fd = -1;
        unsigned pass = 0;
    };
    int openFile(std::int32_t pid) const;
    bool takeFromBudget() const;
    void closeKept(int fd);

    QByteArray procDir_;
    QByteArray fileName_;
    std::size_t cap_;
    std::size_t budget_ = 0;
    unsigned pass_ = 0;
    std::unordered_map<std::int32_t, Handle> open_;
    static inline std::atomic<std::size_t> keptTotal_{0};
};

} // namespace kestrevane::platform
