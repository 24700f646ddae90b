#include "samplers/CPUSampler.h"

#include "core/MetricStore.h"
#include "samplers/SamplerTexts.h"

#include <algorithm>
#include <unistd.h>

namespace kestrevane {
namespace {

constexpr double minRateInterval = 0.5; // seconds between usage baselines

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
    const std::uint32_t delta = after - before;
    return delta >= 0x80000000u ? 0.0 : static_cast<double>(delta);
}

} // namespace

CPUSampler::CPUSampler(const QString& root, QObject* parent)
    : QObject(parent),
      statReader_(root),
      loadReader_(root),
      topologyReader_(root),
      infoReader_(root),
      processReader_(root) {}

CPUSampler::CoreUsage CPUSampler::usageBetween(const std::vector<std::uint32_t>& before,
                                               const std::vector<std::uint32_t>& after) {
    CoreUsage usage;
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
        usage.perCore.push_back(all <= 0 ? 0.0 : std::clamp(busy / all * 100.0, 0.0, 100.0));
        busySum += busy;
        allSum += all;
    }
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
    return std::min(sum / static_cast<double>(perCore.size()), total);
}

void CPUSampler::loadTopology() {
    const platform::CpuTopology topology = topologyReader_.read();
    logicalCores_ = topology.logicalCores;
    if (logicalCores_ <= 0) {
        const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
        logicalCores_ = online > 0 ? static_cast<int>(std::min(online, 4096L)) : 1;
    }
    logicalCores_ = std::max(logicalCores_, 1);
    coreKinds_.clear();
    if (static_cast<int>(topology.kinds.size()) == logicalCores_) {
        for (const platform::CpuKind kind : topology.kinds) coreKinds_.push_back(toCoreKind(kind));
    } else if (logicalCores_ <= 256) {
        coreKinds_.assign(static_cast<std::size_t>(logicalCores_), CPUCoreKind::unknown);
    }
    pCores_ = topology.performanceCores;
    eCores_ = topology.efficiencyCores;
    if (pCores_ == 0 && eCores_ == 0) pCores_ = logicalCores_;
    chip_ = infoReader_.brand().value_or(cputexts::unnamedProcessor());
    coreDesc_ = cputexts::coreDescription(logicalCores_);
    topologyLoaded_ = true;
}

std::optional<CPUSampler::CoreUsage> CPUSampler::readCoreUsage(const std::optional<platform::ProcStat>& stat,
                                                               double now) {
    if (!stat) return std::nullopt;
    std::vector<std::uint32_t> ticks;
    ticks.reserve(stat->cpus.size() * 4);
    for (const platform::CpuTicks& cpu : stat->cpus) {
        // Kept as 32-bit counters; deltas are taken modulo 2^32.
        ticks.push_back(static_cast<std::uint32_t>(cpu.user));
        ticks.push_back(static_cast<std::uint32_t>(cpu.system));
        ticks.push_back(static_cast<std::uint32_t>(cpu.idle));
        ticks.push_back(static_cast<std::uint32_t>(cpu.nice));
    }
    if (prevTicks_ && prevTicks_->size() == ticks.size()) {
        if (prevTickTime_ && now - *prevTickTime_ < minRateInterval) return std::nullopt;
        prevTickTime_ = now;
        CoreUsage usage = usageBetween(*prevTicks_, ticks);
        prevTicks_ = std::move(ticks);
        return usage;
    }
    prevTicks_ = std::move(ticks);
    prevTickTime_ = now;
    return std::nullopt;
}

void CPUSampler::runProcessCadence(const MetricStore& store, double now) {
    const bool panelOpen = store.openPanel() == ModuleID::cpu;
    int interval = idleEnumInterval;
    if (panelOpen) {
        interval = enumInterval;
        if (enumCountdown_ > enumInterval) enumCountdown_ = 0;
    }
    if (enumCountdown_ <= 0) {
        enumerateProcesses(now);
        enumCountdown_ = interval;
    }
    --enumCountdown_;
}

void CPUSampler::enumerateProcesses(double now) {
    const auto listing = processReader_.read();
    if (!listing || listing->listed < 1) return; // a failed listing keeps what was shown
    const double dt = prevProcSampleTime_ ? now - *prevProcSampleTime_ : 0.0;
    const double cap = std::max(logicalCores_, 1) * 100.0;
    const double ticksPerSecond = static_cast<double>(platform::ProcessListReader::ticksPerSecond());

    std::unordered_map<std::int32_t, std::uint64_t> cpuTimes;
    cpuTimes.reserve(listing->processes.size());
    long long threads = 0;
    struct Candidate {
        std::int32_t pid;
        double percent;
    };
    std::vector<Candidate> candidates;
    for (const platform::ProcessCpu& process : listing->processes) {
        threads += process.threads;
        cpuTimes.emplace(process.pid, process.cpuTicks);
        if (dt <= 0.05) continue;
        const auto previous = prevProcCPU_.find(process.pid);
        // A time that went backwards is a reused id: no percent this round.
        if (previous == prevProcCPU_.end() || previous->second > process.cpuTicks) continue;
        const double seconds = static_cast<double>(process.cpuTicks - previous->second) / ticksPerSecond;
        const double percent = seconds / dt * 100.0;
        if (percent >= 0.05) candidates.push_back({process.pid, percent});
    }

    cachedProcessCount_ = listing->listed;
    cachedThreadCount_ = static_cast<int>(std::min<long long>(threads, 1 << 30));
    cachedTopNote_ = listing->permissionDenied ? cputexts::ownProcessesOnly() : QString();
    prevProcCPU_ = std::move(cpuTimes);
    prevProcSampleTime_ = now;

    if (!candidates.empty()) {
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const Candidate& a, const Candidate& b) { return a.percent > b.percent; });
        std::vector<NamedValue> top;
        for (std::size_t i = 0; i < candidates.size() && i < 4; ++i) {
            NamedValue value;
            value.name = processReader_.name(candidates[i].pid).value_or(cputexts::processFallbackName(candidates[i].pid));
            value.value = std::clamp(candidates[i].percent, 0.0, cap);
            top.push_back(std::move(value));
        }
        cachedTop_ = std::move(top);
    } else if (dt > 0) {
        cachedTop_.clear();
    }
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
        snapshot.priming = !hasReading_ && prevTicks_.has_value();
    }

    runProcessCadence(store, now);
    snapshot.processCount = cachedProcessCount_;
    snapshot.threadCount = cachedThreadCount_;
    snapshot.threadCountPartial = !cachedTopNote_.isEmpty();
    snapshot.topProcesses = cachedTop_;
    snapshot.topProcessesNote = cachedTopNote_;

    store.setCpu(snapshot);
    if (snapshot.usageAvailable) {
        store.push(HistoryKey::cpu, snapshot.total);
        store.push(HistoryKey::cpuEfficiency, snapshot.efficiencyShare);
    }
}

} // namespace kestrevane
