/*
 * Reads a file repeatedly through a descriptor opened on first use, and settles at that first open
 * whether the path must be read by name instead.
 */
#include "platform/KeptFile.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace kestrevane::platform {

KeptFile::KeptFile(const QString& path) : path_(path.toLocal8Bit()) {}

KeptFile::KeptFile(const KeptFile& other) : path_(other.path_) {}

// Self-assignment keeps the open descriptor; otherwise descriptor and byName_ are reset, since
// both describe the old path.
KeptFile& KeptFile::operator=(const KeptFile& other) {
    if (this != &other) {
        close();
        path_ = other.path_;
        byName_ = false;
    }
    return *this;
}

KeptFile::~KeptFile() { close(); }

void KeptFile::close() const {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

FileText KeptFile::read(qsizetype limit, const Enough& enough) const {
    if (byName_) return readFileText(path_.constData(), limit);
    if (fd_ < 0) {
        fd_ = ::open(path_.constData(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) return readFileText(path_.constData(), limit); // reports why
        struct statfs where {};
        // Asked of the open descriptor, not the path, so the answer concerns the very file that
        // was opened.
        if (::fstatfs(fd_, &where) != 0 || where.f_type != PROC_SUPER_MAGIC) {
            close();
            byName_ = true;
            return readFileText(path_.constData(), limit);
        }
    }
    FileText out;
    char buffer[16384];
    off_t offset = 0;
    while (out.bytes.size() < limit) {
        // pread leaves the descriptor's own position alone, so the next call starts at offset 0
        // without seeking.
        const ssize_t n = ::pread(fd_, buffer, sizeof buffer, offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            out.error = readErrorOf(errno);
            out.bytes.clear();
            close();
            return out;
        }
        if (n == 0) break;
        // Trims the last chunk: with a limit of 20000, 16384 bytes are taken first, then at most
        // 3616.
        out.bytes.append(buffer, std::min<qsizetype>(n, limit - out.bytes.size()));
        offset += n;
        if (enough && enough(out.bytes)) break;
    }
    return out;
}

std::optional<QByteArray> KeptFile::readBytes(qsizetype limit, const Enough& enough) const {
    FileText text = read(limit, enough);
    if (!text.ok()) return std::nullopt;
    return std::move(text.bytes);
}

} // namespace kestrevane::platform
