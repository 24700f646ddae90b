#pragma once
// The process side of the `cpu` module: how many processes and threads run and which four were
// the busiest between two listings of /proc. Blocking (a listing reads every process's stat), so
// the CPU sampler runs it on a worker, one listing at a time.
#include "core/NamedValue.h"
#include "platform/ProcessListReader.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace kestrevane {

class ProcessActivity {
public:
    struct Summary {
        int processCount = 0;
        int threadCount = 0;
        std::vector<NamedValue> top; // percent of one core, busiest first, at most four
        QString note;                // set when other users' processes could not be read
        // False when only the counts are new: the first listing, or one too soon after the last.
        bool topMeasured = false;
    };

    // `root` holds proc/; `logicalCores` caps a process's percent at all cores busy.
    ProcessActivity(const QString& root, int logicalCores);

    // Lists the processes, stamped `now` (monotonic seconds, read as the listing starts).
    // Nothing when /proc cannot be listed; the previous listing then stays the baseline.
    std::optional<Summary> list(double now);

private:
    platform::ProcessListReader reader_;
    int logicalCores_;
    std::unordered_map<std::int32_t, std::uint64_t> previousTicks_;
    std::optional<double> previousTime_;
};

} // namespace kestrevane
