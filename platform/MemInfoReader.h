#pragma once
// /proc/meminfo: the kernel's memory figures, in bytes.
#include "platform/KeptFile.h"
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <optional>

namespace kestrevane::platform {

// Each field is absent when the kernel does not report it (older kernels lack some).
struct MemInfo {
    std::optional<std::uint64_t> total;        // MemTotal
    std::optional<std::uint64_t> free;         // MemFree
    std::optional<std::uint64_t> available;    // MemAvailable
    std::optional<std::uint64_t> buffers;      // Buffers
    std::optional<std::uint64_t> cached;       // Cached (page cache, includes Shmem)
    std::optional<std::uint64_t> activeAnon;   // Active(anon)
    std::optional<std::uint64_t> inactiveAnon; // Inactive(anon)
    std::optional<std::uint64_t> anonPages;    // AnonPages
    std::optional<std::uint64_t> shmem;        // Shmem
    std::optional<std::uint64_t> sReclaimable; // SReclaimable
    std::optional<std::uint64_t> sUnreclaim;   // SUnreclaim
    std::optional<std::uint64_t> kernelStack;  // KernelStack
    std::optional<std::uint64_t> pageTables;   // PageTables
    std::optional<std::uint64_t> swapTotal;    // SwapTotal
    std::optional<std::uint64_t> swapFree;     // SwapFree
    std::optional<std::uint64_t> zswap;        // Zswap (compressed pool size)
};

class MemInfoReader {
public:
    explicit MemInfoReader(QString root = QStringLiteral("/"));
    // Nothing when the file is unreadable or lacks a usable MemTotal.
    std::optional<MemInfo> read() const;
    static std::optional<MemInfo> parse(const QByteArray& text);
    // Whether a head of the file holds every line `parse` reads: the read stops there.
    static bool hasEnough(QByteArrayView textSoFar);

private:
    KeptFile file_;
};

} // namespace kestrevane::platform
