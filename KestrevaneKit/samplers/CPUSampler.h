#pragma once
// The per-tick sampler of the `cpu` module: per-core usage from the kernel's tick counters, load
// averages, uptime, topology (read once) and, on a cadence of its own and on a worker, the
// process list with the four busiest processes (published to the store when it arrives).
#include "core/CPUSnapshot.h"
#include "core/Clock.h"
#include "core/Sampler.h"
#include "platform/CpuInfoReader.h"
#include "platform/CpuTopologyReader.h"
#include "platform/LoadAverageReader.h"
#include "platform/ProcStatReader.h"
#include "samplers/ProcessActivity.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace kestrevane {

class CPUSampler : public QObject, public Sampler {
    Q_OBJECT
public:
    // Samples between process listings while the CPU panel is open, and otherwise.
    static constexpr int enumInterval = 3;
    static constexpr int idleEnumInterval = 15;

    // `root` is the folder holding proc/ and sys/ ("/" on a live system). A process listing is
    // stamped with `clock`'s monotonic time as it starts on its worker.
    explicit CPUSampler(const QString& root = QStringLiteral("/"), std::shared_ptr<const Clock> clock = Clock::system(),
                        QObject* parent = nullptr);

    std::vector<ModuleID> modules() const override { return {ModuleID::cpu}; }
    void sample(MetricStore& store) override;

    struct CoreUsage {
        double total = 0;
        std::vector<double> perCore;
    };
    // Usage between two counter lists (four per CPU: user, system, idle, nice) of equal length.
    // Deltas are taken modulo 2^32; a counter that stepped back counts 0. The total is weighted by
    // ticks, not the mean of the per-core values.
    static CoreUsage usageBetween(const std::vector<std::uint32_t>& before,
                                  const std::vector<std::uint32_t>& after);
    // The efficiency cores' contribution to the total: their summed usage over all CPUs, capped
    // at the total; 0 when the kinds do not line up with the per-core list.
    static double efficiencyShare(const std::vector<double>& perCore, const std::vector<CPUCoreKind>& kinds,
                                  double total);

    bool processListingRunning() const { return listingRunning_; }

private:
    void loadTopology();
    std::optional<CoreUsage> readCoreUsage(const std::optional<platform::ProcStat>& stat, double now);
    void runProcessCadence(MetricStore& store);
    void startProcessListing(MetricStore& store);
    void applyProcessSummary(const ProcessActivity::Summary& summary);
    void fillProcessFields(CPUSnapshot& snapshot) const;

    QString root_;
    std::shared_ptr<const Clock> clock_;
    platform::ProcStatReader statReader_;
    platform::LoadAverageReader loadReader_;
    platform::CpuTopologyReader topologyReader_;
    platform::CpuInfoReader infoReader_;
    std::shared_ptr<ProcessActivity> processes_; // made with the topology; one listing at a time
    bool listingRunning_ = false;

    std::optional<std::vector<std::uint32_t>> prevTicks_;
    QString chip_;
    QString coreDesc_;
    int pCores_ = 0;
    int eCores_ = 0;
    int logicalCores_ = 0;
    std::vector<CPUCoreKind> coreKinds_;
    bool topologyLoaded_ = false;
    int enumCountdown_ = 0;
    int cachedProcessCount_ = 0;
    int cachedThreadCount_ = 0;
    std::vector<NamedValue> cachedTop_;
    QString cachedTopNote_;
    std::optional<double> prevTickTime_;
    bool hasReading_ = false;
};

} // namespace kestrevane
