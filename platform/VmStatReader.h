#pragma once
// /proc/vmstat: cumulative paging and swapping counters since boot.
#include "platform/KeptFile.h"
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <optional>

namespace kestrevane::platform {

struct VmStat {
    std::uint64_t pageInKiB = 0;  // pgpgin: KiB read from storage
    std::uint64_t pageOutKiB = 0; // pgpgout: KiB written to storage
    std::uint64_t swapInPages = 0;  // pswpin
    std::uint64_t swapOutPages = 0; // pswpout
};

class VmStatReader {
public:
    explicit VmStatReader(QString root = QStringLiteral("/"));
    // Nothing when the file is unreadable or one of the four counters is missing or malformed.
    std::optional<VmStat> read() const;
    static std::optional<VmStat> parse(const QByteArray& text);
    // Whether a head of the file holds every line `parse` reads: the read stops there.
    static bool hasEnough(QByteArrayView textSoFar);

private:
    KeptFile file_;
};

} // namespace kestrevane::platform
