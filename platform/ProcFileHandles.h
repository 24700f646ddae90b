#pragma once
// Open descriptors of one /proc/<pid>/<file> per process, re-read from offset 0 on every pass
// rather than opened, read and closed each time (about half the cost per process). The
// descriptors of processes that are gone are closed at the end of each pass. Past a cap well
// under the process's descriptor limit, further processes are read by open, read and close.
//
// Not thread-safe: one pass at a time, on whichever thread runs it.
#include <QByteArray>

#include <cstddef>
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

    // Starts a pass: descriptors not used until the next endPass are closed by it.
    void beginPass();
    // Reads the process's file into `buffer` (at most `size` bytes): its length, or -errno when
    // it cannot be read (ENOENT or ESRCH once the process is gone).
    ssize_t read(std::int32_t pid, char* buffer, std::size_t size);
    // Closes the descriptors of processes not read in this pass.
    void endPass();

    std::size_t openCount() const { return open_.size(); }
    std::size_t cap() const { return cap_; }
    // An eighth of the soft descriptor limit, at most 4096: room for the rest of the application.
    static std::size_t defaultCap();

private:
    struct Handle {
        int fd = -1;
        unsigned pass = 0;
    };
    int openFile(std::int32_t pid) const;

    QByteArray procDir_;
    QByteArray fileName_;
    std::size_t cap_;
    unsigned pass_ = 0;
    std::unordered_map<std::int32_t, Handle> open_;
};

} // namespace kestrevane::platform
