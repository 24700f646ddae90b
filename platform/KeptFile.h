#pragma once
// A kernel status file (/proc/stat, /proc/meminfo …) read whole, again and again, through one
// descriptor kept open: each read starts at offset 0, where the kernel builds the text afresh,
// so a tick costs one or two reads instead of opening, reading and closing the file by name.
// Anything that is not a procfs file (a recorded tree in tests, a file replaced between reads) is
// opened by name for every read, as readFileText does. Errors read as readFileText reports them;
// after a failed read the descriptor is dropped and the next read opens the file again.
// One thread at a time (the samplers read on the main thread).
#include "platform/ProcText.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace kestrevane::platform {

class KeptFile {
public:
    explicit KeptFile(const QString& path);
    // A copy names the same file and opens its own descriptor when it first reads.
    KeptFile(const KeptFile& other);
    KeptFile& operator=(const KeptFile& other);
    ~KeptFile();

    // Reads to the end, or, with `enough`, stops after the first chunk for which it holds: a long
    // kernel file (vmstat) is built afresh for every chunk asked of it, so a reader that needs only
    // its head stops there.
    using Enough = std::function<bool(QByteArrayView textSoFar)>;
    FileText read(qsizetype limit = 1 << 20, const Enough& enough = {}) const;
    std::optional<QByteArray> readBytes(qsizetype limit = 1 << 20, const Enough& enough = {}) const;

private:
    void close() const;

    QByteArray path_;
    mutable int fd_ = -1;
    mutable bool byName_ = false; // not procfs: open by name each time
};

} // namespace kestrevane::platform
