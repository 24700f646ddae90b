#pragma once
// The per-tick sampler of the `mem` module: the memory breakdown, used share and pressure from
// /proc/meminfo and /proc/pressure/memory, paging and swapping rates from /proc/vmstat over the
// last few ticks (the memory system's own: major faults in, reclaim's writes out, never the
// block I/O of files), and (on a cadence of its own, in a background read) the processes with the
// largest footprint.
#include "core/MemSnapshot.h"
#include "core/Sampler.h"
#include "platform/MemInfoReader.h"
#include "platform/MemoryPressureReader.h"
#include "platform/ProcessMemoryReader.h"
#include "platform/VmStatReader.h"

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace kestrevane {

class MemorySampler : public QObject, public Sampler {
    Q_OBJECT
public:
    // One sample of the cumulative paging counters, in pages as the kernel counts them.
    struct PagingCounters {
        double at = 0; // monotonic seconds
        std::uint64_t swapIns = 0;
        std::uint64_t swapOuts = 0;
        std::uint64_t pageIns = 0;
        std::uint64_t pageOuts = 0;
        bool operator==(const PagingCounters&) const = default;
    };
    // Swap-in, swap-out, page-in, page-out, bytes per second.
    using PagingRates = std::array<double, 4>;

    explicit MemorySampler(const QString& root = QStringLiteral("/"), QObject* parent = nullptr);

    std::vector<ModuleID> modules() const override { return {ModuleID::mem}; }
    void sample(MetricStore& store) override;

    // Rates between the oldest and newest entry, pages times `pageSize` per second: nothing for
    // an empty list, entries 0.2 s apart or less, or any counter that went down.
    static std::optional<PagingRates> pagingRates(const std::vector<PagingCounters>& counters, std::uint64_t pageSize);
    // The memory figures of a meminfo reading (everything but the rates, the level and perApp).
    static MemSnapshot figuresFrom(const platform::MemInfo& info);
    // The pressure level from pressure stall information: critical when all tasks stalled at
    // least 10 % of the last 10 s, warning when some did; normal without the file.
    static MemoryPressureLevel levelFrom(const std::optional<platform::MemoryPressure>& pressure);

    // The `limit` processes with the largest footprint, largest first (equal ones by process id);
    // blocking, so it runs off the main thread. `footprints` keeps its descriptors for next time.
    static std::vector<NamedValue> rankTopApps(platform::ProcessMemoryReader& footprints, const QString& root,
                                               int limit);
    static std::vector<NamedValue> rankTopApps(const QString& root, int limit);

    const std::vector<PagingCounters>& paging() const { return paging_; }
    bool topAppsRunning() const { return topAppsRunning_; }

private:
    std::vector<NamedValue> refreshTopApps(const MetricStore& store);
    void startTopAppsRead();

    platform::MemInfoReader memInfo_;
    platform::VmStatReader vmStat_;
    platform::MemoryPressureReader pressure_;
    QString root_;
    std::shared_ptr<platform::ProcessMemoryReader> footprints_; // used by one background read at a time
    std::uint64_t pageSize_ = 4096;

    int ticks_ = 0;
    std::vector<NamedValue> lastPerApp_;
    bool topAppsRunning_ = false;
    std::vector<PagingCounters> paging_; // the last 6 samples, oldest first
};

} // namespace kestrevane
