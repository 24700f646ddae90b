/*
 * Works out how many logical CPU ids the machine has and which kind of core each one is, from
 * lists the kernel publishes under /sys. read gets the id range first, because kindsFor needs it
 * to size its result, then parses the two hybrid core lists with parseCpuList and merges them. A
 * missing or malformed list counts as empty, so a machine without hybrid cores ends up with every
 * kind unknown.
 */
#include "platform/CpuTopologyReader.h"

#include "platform/ProcText.h"

#include <QRegularExpression>
#include <set>

namespace kestrevane::platform {

CpuTopologyReader::CpuTopologyReader(QString root) : root_(std::move(root)) {}

// Empty text is a valid empty list, while one bad part rejects the whole text. The 65535 limit
// bounds how many ids a range can add to the vector.
std::optional<std::vector<int>> CpuTopologyReader::parseCpuList(QByteArrayView text) {
    std::vector<int> ids;
    text = text.trimmed();
    if (text.isEmpty()) return ids;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(',', start);
        if (end < 0) end = text.size();
        const QByteArrayView part = text.sliced(start, end - start).trimmed();
        const qsizetype dash = part.indexOf('-');
        if (dash < 0) {
            const auto id = parseUnsigned(part);
            if (!id || *id > 65535) return std::nullopt;
            ids.push_back(static_cast<int>(*id));
        } else {
            const auto lo = parseUnsigned(part.first(dash));
            const auto hi = parseUnsigned(part.sliced(dash + 1));
            if (!lo || !hi || *lo > *hi || *hi > 65535) return std::nullopt;
            for (auto id = *lo; id <= *hi; ++id) ids.push_back(static_cast<int>(id));
        }
        // After the last part this is one past the size, which ends the loop; after a trailing
        // comma it equals the size, so the empty part is still checked.
        start = end + 1;
    }
    return ids;
}

std::vector<CpuKind> CpuTopologyReader::kindsFor(int n, const std::vector<int>& performance,
                                                 const std::vector<int>& efficiency) {
    if (n < 1 || n > 256) return {};
    std::vector<CpuKind> kinds(static_cast<size_t>(n), CpuKind::unknown);
    std::vector<bool> seen(static_cast<size_t>(n), false);
    // The second sighting of an id resets it to unknown. With n = 4, performance {0,1,2} and
    // efficiency {2,3,4}, ids 0 and 1 are performance, 2 is unknown, 3 is efficiency and 4 is
    // ignored.
    auto apply = [&](const std::vector<int>& ids, CpuKind kind) {
        for (int id : ids) {
            if (id < 0 || id >= n) continue;
            const auto i = static_cast<size_t>(id);
            if (!seen[i]) {
                seen[i] = true;
                kinds[i] = kind;
            } else {
                kinds[i] = CpuKind::unknown;
            }
        }
    };
    apply(performance, CpuKind::performance);
    apply(efficiency, CpuKind::efficiency);
    return kinds;
}

CpuTopology CpuTopologyReader::read() const {
    CpuTopology topology;
    const QString cpuDir = rootedPath(root_, QStringLiteral("sys/devices/system/cpu"));

    // Logical CPUs: the "present" list, else the cpuN folders.
    if (const auto present = readFileBytes(cpuDir + QStringLiteral("/present"), 4096)) {
        if (const auto ids = parseCpuList(*present); ids && !ids->empty()) {
            // Highest id plus one, not the number of ids, so that every id can index `kinds`:
            // "0-3,8" gives 9.
            topology.logicalCores = *std::max_element(ids->begin(), ids->end()) + 1;
        }
    }
    if (topology.logicalCores == 0) {
        // The anchored pattern skips neighbours such as cpufreq and cpuidle. With no match,
        // `highest` stays -1 and the count stays 0, meaning unknown.
        static const QRegularExpression cpuName(QStringLiteral("^cpu(\\d+)$"));
        int highest = -1;
        for (const QString& name : folderEntries(cpuDir)) {
            const auto match = cpuName.match(name);
            if (match.hasMatch()) highest = std::max(highest, match.captured(1).toInt());
        }
        topology.logicalCores = highest + 1;
    }

    auto listOf = [&](const char* relative) {
        const auto text = readFileBytes(rootedPath(root_, QString::fromLatin1(relative)), 4096);
        if (!text) return std::vector<int>{};
        return parseCpuList(*text).value_or(std::vector<int>{});
    };
    const std::vector<int> performance = listOf("sys/devices/cpu_core/cpus");
    const std::vector<int> efficiency = listOf("sys/devices/cpu_atom/cpus");
    // The sets count an id once even when a list repeats it.
    topology.performanceCores = static_cast<int>(std::set<int>(performance.begin(), performance.end()).size());
    topology.efficiencyCores = static_cast<int>(std::set<int>(efficiency.begin(), efficiency.end()).size());
    topology.kinds = kindsFor(topology.logicalCores, performance, efficiency);
    return topology;
}

} // namespace kestrevane::platform
