#pragma once
// Processor topology from /sys: the number of logical CPUs and, on hybrid machines, which of them
// are performance cores (/sys/devices/cpu_core/cpus) and which efficiency cores
// (/sys/devices/cpu_atom/cpus).
#include <QByteArrayView>
#include <QString>
#include <optional>
#include <vector>

namespace kestrevane::platform {

enum class CpuKind { performance, efficiency, unknown };

struct CpuTopology {
    int logicalCores = 0;          // 0 when unknown
    std::vector<CpuKind> kinds;    // indexed by logical CPU id; empty when the count is unusable
    int performanceCores = 0;      // CPUs listed as performance cores
    int efficiencyCores = 0;       // CPUs listed as efficiency cores
};

class CpuTopologyReader {
public:
    explicit CpuTopologyReader(QString root = QStringLiteral("/"));
    CpuTopology read() const;

    // Parses a kernel CPU list such as "0-3,8,10-11"; nothing when malformed.
    static std::optional<std::vector<int>> parseCpuList(QByteArrayView text);
    // Kinds for n CPUs from the two lists: an id in exactly one list takes that kind, an id in both
    // is unknown, ids outside 0..n-1 are ignored. n outside 1...256 gives an empty list.
    static std::vector<CpuKind> kindsFor(int n, const std::vector<int>& performance,
                                         const std::vector<int>& efficiency);

private:
    QString root_;
};

} // namespace kestrevane::platform
