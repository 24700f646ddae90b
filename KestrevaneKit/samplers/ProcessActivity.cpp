/*
 * Measures which processes used the most CPU time between two successful listings and counts
 * processes and threads. list() compares each process's ticks with those kept from the listing
 * before, then keeps the new ticks and time as the next baseline. It changes that state without a
 * lock, so calls must not overlap.
 */
#include "samplers/ProcessActivity.h"

#include "samplers/SamplerTexts.h"

#include <algorithm>

namespace kestrevane {

ProcessActivity::ProcessActivity(const QString& root, int logicalCores)
    : reader_(root), logicalCores_(std::max(logicalCores, 1)) {}

std::optional<ProcessActivity::Summary> ProcessActivity::list(double now) {
    const auto listing = reader_.read();
    if (!listing || listing->listed < 1) return std::nullopt; // a failed listing keeps what was shown
    const double dt = previousTime_ ? now - *previousTime_ : 0.0;
    // Percent is of one core, so with 8 logical cores the cap is 800.
    const double cap = logicalCores_ * 100.0;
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
        // Over so short a time a single tick would look like a large load, so only the counts are
        // taken.
        if (dt <= 0.05) continue;
        const auto previous = previousTicks_.find(process.pid);
        // A time that went backwards is a reused id: no percent this round.
        if (previous == previousTicks_.end() || previous->second > process.cpuTicks) continue;
        // Example: at 100 ticks per second, 50 ticks are 0.5 s, and over 2 s that is 25 percent.
        const double seconds = static_cast<double>(process.cpuTicks - previous->second) / ticksPerSecond;
        const double percent = seconds / dt * 100.0;
        if (percent >= 0.05) candidates.push_back({process.pid, percent});
    }

    Summary summary;
    summary.processCount = listing->listed;
    summary.threadCount = static_cast<int>(std::min<long long>(threads, 1 << 30));
    summary.note = listing->permissionDenied ? cputexts::ownProcessesOnly() : QString();
    summary.topMeasured = dt > 0;
    // The map is replaced as a whole, which drops the processes that have ended. This has to
    // follow the loop above, which still needs the old ticks.
    previousTicks_ = std::move(cpuTimes);
    previousTime_ = now;

    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.percent > b.percent; });
    for (std::size_t i = 0; i < candidates.size() && i < 4; ++i) {
        NamedValue value;
        // Names are looked up only for the few processes shown; one that has ended since the
        // listing may have none, and a text made from its id stands in.
        value.name = reader_.name(candidates[i].pid).value_or(cputexts::processFallbackName(candidates[i].pid));
        value.value = std::clamp(candidates[i].percent, 0.0, cap);
        summary.top.push_back(std::move(value));
    }
    return summary;
}

} // namespace kestrevane
