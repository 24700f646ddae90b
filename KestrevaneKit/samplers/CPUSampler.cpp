/*
 * Builds the processor snapshot on each sample and completes it with process figures that arrive
 * later from a worker. sample() loads the topology once, takes usage from the change in tick
 * counters since the stored baseline, publishes, and then lets the process cadence run. A finished
 * listing updates the cached process fields and writes them into the snapshot the store holds by
 * then; later samples repeat them from the cache. The first counter reading only sets the
 * baseline, so usage needs two.
 */
#include "samplers/CPUSampler.h"

#include "core/MetricStore.h"
#include "samplers/RateInterval.h"
#include "samplers/SamplerTexts.h"
#include "samplers/SensorsSamplerWork.h"

#include <algorithm>
#include <unistd.h>

namespace kestrevane {
namespace {

CPUCoreKind toCoreKind(platform::CpuKind kind) {
    switch (kind) {
    case platform::CpuKind::performance: return CPUCoreKind::performance;
    case platform::CpuKind::efficiency: return CPUCoreKind::efficiency;
    case platform::CpuKind::unknown: break;
    }
    return CPUCoreKind::unknown;
}

// new - old modulo 2^32; a step back (a reset or a kernel correction) counts 0 rather than ~2^32.
double tickDelta(std::uint32_t before, std::uint32_t after) {
    // Unsigned subtraction handles the wrap: from 4294967290 to 5 is 11. From 100 to 98 gives
    // 4294967294, which is in the upper half and counts as a step back.
    const std::uint32_t delta = after - before;
    return delta >= 0x80000000u ? 0.0 : static_cast<double>(delta);
}

} // namespace

// A null clock is replaced by the system one, so the listing can use clock_ without a check.
CPUSampler::CPUSampler(const QString& root, std::shared_ptr<const Clock> clock, QObject* parent)
    : QObject(parent),
      root_(root),
      clock_(clock ? std::move(clock) : Clock::system()),
      statReader_(root),
      loadReader_(root),
      topologyReader_(root),
      infoReader_(root) {}

CPUSampler::CoreUsage CPUSampler::usageBetween(const std::vector<std::uint32_t>& before,
                                               const std::vector<std::uint32_t>& after) {
    CoreUsage usage;
    // The shorter list decides, and an incomplete group of four at the end is left out.
    const std::size_t cpus = std::min(before.size(), after.size()) / 4;
    usage.perCore.reserve(cpus);
    double busySum = 0;
    double allSum = 0;
    for (std::size_t i = 0; i < cpus; ++i) {
        const std::size_t k = i * 4;
        const double user = tickDelta(before[k], after[k]);
        const double system = tickDelta(before[k + 1], after[k + 1]);
        const double idle = tickDelta(before[k + 2], after[k + 2]);
        const double nice = tickDelta(before[k + 3], after[k + 3]);
        const double busy = user + system + nice;
        const double all = busy + idle;
        // A CPU whose counters did not move has no ticks to divide by and reads 0.
        usage.perCore.push_back(all <= 0 ? 0.0 : std::clamp(busy / all * 100.0, 0.0, 100.0));
        busySum += busy;
        allSum += all;
    }
    // With 50 busy of 100 ticks on one CPU and 10 of 10 on another, this gives 60 of 110, about
    // 54.5, where the mean would be 75.
    usage.total = allSum <= 0 ? 0.0 : std::clamp(busySum / allSum * 100.0, 0.0, 100.0);
    return usage;
}

double CPUSampler::efficiencyShare(const std::vector<double>& perCore, const std::vector<CPUCoreKind>& kinds,
                                   double total) {
    if (perCore.empty() || perCore.size() != kinds.size()) return 0;
    double sum = 0;
    for (std::size_t i = 0; i < perCore.size(); ++i) {
        if (kinds[i] == CPUCoreKind::efficiency) sum += perCore[i];
    }
    // Divided by all CPUs, not just the efficiency ones: two of four at 40 and 20 give 15. The cap
    // is needed because the total is weighted by ticks and can be below this plain mean.
    return std::min(sum / static_cast<double>(perCore.size()), total);
}

void CPUSampler::loadTopology() {
    const platform::CpuTopology topology = topologyReader_.read();
    logicalCores_ = topology.logicalCores;
    if (logicalCores_ <= 0) {
        // sysconf returns -1 on failure, which ends up as one core.
        const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
        logicalCores_ = online > 0 ? static_cast<int>(std::min(online, 4096L)) : 1;
    }
    logicalCores_ = std::max(logicalCores_, 1);
    coreKinds_.clear();
    // Kinds are used only when there is one for each logical core. Otherwise they are unknown, or
    // the list stays empty above 256 cores, and efficiencyShare() then returns 0.
    if (static_cast<int>(topology.kinds.size()) == logicalCores_) {
        for (const platform::CpuKind kind : topology.kinds) coreKinds_.push_back(toCoreKind(kind));
    } else if (logicalCores_ <= 256) {
        coreKinds_.assign(static_cast<std::size_t>(logicalCores_), CPUCoreKind::unknown);
    }
    pCores_ = topology.performanceCores;
    eCores_ = topology.efficiencyCores;
    if (eCores_ == 0) {
        // One kind of core (no efficiency cores listed, or no topology at all): every core counts
        // as a performance core, in the count and in the kinds alike.
        pCores_ = logicalCores_;
        std::fill(coreKinds_.begin(), coreKinds_.end(), CPUCoreKind::performance);
    }
    chip_ = infoReader_.brand().value_or(cputexts::unnamedProcessor());
    coreDesc_ = cputexts::coreDescription(logicalCores_);
    // Needs the final core count, and must exist before the first listing starts.
    processes_ = std::make_shared<ProcessActivity>(root_, logicalCores_);
    topologyLoaded_ = true;
}

std::optional<CPUSampler::CoreUsage> CPUSampler::readCoreUsage(const std::optional<platform::ProcStat>& stat,
                                                               double now) {
    if (!stat) return std::nullopt;
    std::vector<std::uint32_t> ticks;
    ticks.reserve(stat->cpus.size() * 4);
    // The order user, system, idle, nice must match the offsets in usageBetween().
    for (const platform::CpuTicks& cpu : stat->cpus) {
        // Kept as 32-bit counters; deltas are taken modulo 2^32.
        ticks.push_back(static_cast<std::uint32_t>(cpu.user));
        ticks.push_back(static_cast<std::uint32_t>(cpu.system));
        ticks.push_back(static_cast<std::uint32_t>(cpu.idle));
        ticks.push_back(static_cast<std::uint32_t>(cpu.nice));
    }
    if (prevTicks_ && prevTicks_->size() == ticks.size()) {
        // Too soon for a usable rate: the old baseline stays, so the next interval is longer
        // rather than lost.
        if (prevTickTime_ && now - *prevTickTime_ < minRateInterval) return std::nullopt;
        prevTickTime_ = now;
        CoreUsage usage = usageBetween(*prevTicks_, ticks);
        prevTicks_ = std::move(ticks);
        return usage;
    }
    // First reading, or the number of CPUs changed: the lists cannot be compared, so this one
    // becomes the baseline.
    prevTicks_ = std::move(ticks);
    prevTickTime_ = now;
    return std::nullopt;
}

void CPUSampler::runProcessCadence(MetricStore& store) {
    const bool panelOpen = store.openPanel() == ModuleID::cpu;
    int interval = idleEnumInterval;
    if (panelOpen) {
        interval = enumInterval;
        // The panel was opened during the long idle wait: with 12 samples still to go, the listing
        // starts now instead.
        if (enumCountdown_ > enumInterval) enumCountdown_ = 0;
    }
    // A listing still running when the next is due holds the next one back a tick.
    if (enumCountdown_ <= 0 && !listingRunning_) {
        startProcessListing(store);
        enumCountdown_ = interval;
    }
    // Counts the current sample too: a start sets 3 and leaves 2, so the next one falls on the
    // third sample after it. It goes on falling while a listing runs, so an overdue one starts at
    // the first sample after that ends.
    --enumCountdown_;
}

void CPUSampler::startProcessListing(MetricStore& store) {
    listingRunning_ = true;
    QPointer<MetricStore> storeGuard(&store);
    // The worker gets its own shared pointers and does not use the sampler; members change only in
    // the result callback.
    samplerwork::runInBackground(
        this,
        [processes = processes_, clock = clock_] { return processes->list(clock->monotonicSeconds()); },
        [this, storeGuard](std::optional<ProcessActivity::Summary> summary) {
            listingRunning_ = false;
            if (!summary) return; // a failed listing keeps what was shown
            applyProcessSummary(*summary);
            // The listing completes the snapshot this sampler published when it started it.
            if (storeGuard) {
                // Read back from the store rather than kept from the start, so newer usage figures
                // are not overwritten.
                CPUSnapshot snapshot = storeGuard->cpu();
                fillProcessFields(snapshot);
                storeGuard->setCpu(snapshot);
            }
        },
        QThreadPool::globalInstance());
}

void CPUSampler::applyProcessSummary(const ProcessActivity::Summary& summary) {
    cachedProcessCount_ = summary.processCount;
    cachedThreadCount_ = summary.threadCount;
    cachedTopNote_ = summary.note;
    // An empty list replaces the old one only when it was really measured, so the shown processes
    // do not vanish in between.
    if (summary.topMeasured || !summary.top.empty()) cachedTop_ = summary.top;
}

void CPUSampler::fillProcessFields(CPUSnapshot& snapshot) const {
    snapshot.processCount = cachedProcessCount_;
    snapshot.threadCount = cachedThreadCount_;
    snapshot.threadCountPartial = !cachedTopNote_.isEmpty();
    snapshot.topProcesses = cachedTop_;
    snapshot.topProcessesNote = cachedTopNote_;
}

void CPUSampler::sample(MetricStore& store) {
    if (!topologyLoaded_) loadTopology();
    const double now = store.monotonicNow();

    CPUSnapshot snapshot;
    snapshot.coreKinds = coreKinds_;
    snapshot.pCores = pCores_;
    snapshot.eCores = eCores_;
    snapshot.chip = chip_;
    snapshot.coreDesc = coreDesc_;

    if (const auto load = loadReader_.read()) snapshot.load = *load;

    const auto stat = statReader_.read();
    if (stat && stat->bootTime) {
        // A wall clock set before the boot time would give a negative uptime, hence the 0.
        snapshot.uptimeSeconds = std::max(0.0, store.now().toUnix() - static_cast<double>(*stat->bootTime));
    }

    if (const auto usage = readCoreUsage(stat, now)) {
        snapshot.total = usage->total;
        snapshot.efficiencyShare = efficiencyShare(usage->perCore, coreKinds_, usage->total);
        snapshot.usageAvailable = true;
        snapshot.perCore = usage->perCore;
        hasReading_ = true;
    } else {
        snapshot.perCore.assign(static_cast<std::size_t>(logicalCores_), 0.0);
        // Priming holds only until the first usage reading; a later gap shows zeros without it.
        snapshot.priming = !hasReading_ && prevTicks_.has_value();
    }

    fillProcessFields(snapshot);
    store.setCpu(snapshot);
    runProcessCadence(store);
    // The placeholder zeros of a sample without usage stay out of the history.
    if (snapshot.usageAvailable) {
        store.push(HistoryKey::cpu, snapshot.total);
        store.push(HistoryKey::cpuEfficiency, snapshot.efficiencyShare);
    }
}

} // namespace kestrevane
