#pragma once
// Per-process memory footprints: resident size from /proc/[pid]/status (VmRSS) and, where the
// file is readable, the proportional set size from /proc/[pid]/smaps_rollup (Pss).
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace kestrevane::platform {

struct ProcessResident {
    std::int32_t pid = 0;
    std::uint64_t residentBytes = 0; // VmRSS
};

class ProcessMemoryReader {
public:
    explicit ProcessMemoryReader(QString root = QStringLiteral("/"));
    // Every listed process with a non-zero VmRSS, in listing order (kernel threads have none;
    // processes that vanish or refuse the read are skipped).
    std::vector<ProcessResident> residents() const;
    // Pss in bytes; nothing when smaps_rollup is unreadable or lacks the field.
    std::optional<std::uint64_t> proportional(std::int32_t pid) const;
    // "VmRSS:" of a status text, in bytes.
    static std::optional<std::uint64_t> parseKiBField(const char* text, std::size_t length,
                                                      const char* key);

private:
    QString root_;
    QByteArray procDir_;
};

} // namespace kestrevane::platform
