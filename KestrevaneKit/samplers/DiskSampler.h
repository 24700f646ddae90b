#pragma once
// The per-tick sampler of the `dsk` module: read and write throughput and operations per second
// from /proc/diskstats (whole disks), and, in a background read on a slower cadence, the capacity
// of the startup volume and the list of mounted local volumes.
#include "core/DiskSnapshot.h"
#include "core/Sampler.h"
#include "platform/DiskStatsReader.h"
#include "platform/VolumeDetailsReader.h"

#include <QObject>
#include <QString>

#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace kestrevane {

class DiskSampler : public QObject, public Sampler {
    Q_OBJECT
public:
    struct Baseline {
        platform::DiskCounters counters;
        double time = 0; // monotonic seconds
    };
    struct Capacity {
        double total = 0; // GB (10^9 bytes)
        double free = 0;
        double used = 0;
        double pct = 0;
        QString vol;
        std::vector<VolumeInfo> volumes;
        bool operator==(const Capacity&) const = default;
    };
    // statvfs of a mount point; replaceable for tests. Called on a worker thread.
    using SpaceReader = std::function<std::optional<platform::VolumeSpace>(const QString& mountPoint)>;

    explicit DiskSampler(const QString& root = QStringLiteral("/"), QObject* parent = nullptr);
    DiskSampler(const QString& root, SpaceReader space, QObject* parent = nullptr);

    std::vector<ModuleID> modules() const override { return {ModuleID::dsk}; }
    void sample(MetricStore& store) override;

    // The capacity of the startup volume and the volume list (blocking; runs off the main thread).
    static std::optional<Capacity> readCapacity(const QString& root, const SpaceReader& space);
    bool capacityReadRunning() const { return capacityRunning_; }

private:
    void startCapacityReadIfDue(double now, bool panelOpen);

    QString root_;
    SpaceReader space_;
    platform::DiskStatsReader stats_;
    std::optional<Baseline> baseline_;
    std::optional<Capacity> capacityCache_;
    bool capacityRunning_ = false;
    double lastCapacityRead_ = -std::numeric_limits<double>::infinity();
};

} // namespace kestrevane
