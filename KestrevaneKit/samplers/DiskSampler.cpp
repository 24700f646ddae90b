/*
 * Publishes disk throughput and volume capacity in one snapshot, gathered on two paths. Throughput
 * is computed in sample() from the change in counters since baseline_. Capacity is read on a pool
 * thread at longer intervals and comes back through a queued call into capacityCache_, from which
 * each sample copies it. So the capacity shown is that of the last read that succeeded, and its
 * fields keep their defaults until one has.
 */
#include "samplers/DiskSampler.h"

#include "core/MetricStore.h"
#include "platform/MountInfoReader.h"
#include "samplers/RateInterval.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>

namespace kestrevane {
namespace {

// Seconds between capacity reads, with a disk or dashboard panel open and otherwise.
constexpr double capacityIntervalOpen = 10.0;
constexpr double capacityIntervalIdle = 60.0;

// A counter that went back, say from 500 to 200, counts 0; the unsigned subtraction would give a
// huge number.
std::uint64_t delta(std::uint64_t before, std::uint64_t after) { return after > before ? after - before : 0; }

// System volumes a desktop does not show among the user's volumes.
bool isHiddenMount(const QString& mountPoint) {
    // The slash in the prefix matters: without it a mount such as /bootstrap would be hidden too.
    return mountPoint == QStringLiteral("/boot") || mountPoint.startsWith(QStringLiteral("/boot/")) ||
           mountPoint == QStringLiteral("/efi");
}

} // namespace

DiskSampler::DiskSampler(const QString& root, QObject* parent)
    : DiskSampler(root, nullptr, parent) {}

DiskSampler::DiskSampler(const QString& root, SpaceReader space, QObject* parent)
    : QObject(parent), root_(root), space_(std::move(space)), stats_(root) {
    // The shorter constructor passes no reader, so the default is made here. It holds its own copy
    // of the root, as it is called on the worker.
    if (!space_) {
        space_ = [root](const QString& mountPoint) { return platform::VolumeDetailsReader(root).space(mountPoint); };
    }
}

// Static and fed only by its arguments, so it can run off the main thread. Without a mount list or
// a size for the root volume there is no result at all; another volume that cannot be read is only
// marked as such.
std::optional<DiskSampler::Capacity> DiskSampler::readCapacity(const QString& root, const SpaceReader& space) {
    const auto mounts = platform::MountInfoReader(root).read();
    if (!mounts) return std::nullopt;
    const auto rootMount = std::find_if(mounts->begin(), mounts->end(),
                                        [](const platform::MountEntry& m) { return m.mountPoint == QStringLiteral("/"); });
    const platform::VolumeDetailsReader details(root);
    const auto rootSpace = space(QStringLiteral("/"));
    if (!rootSpace || rootSpace->totalBytes < 1) return std::nullopt;

    Capacity capacity;
    // The blocks kept back for root are nobody's data: used is what the files take, free what a
    // user may still write, and the share is of the two together (as df shows it).
    const std::uint64_t total = rootSpace->totalBytes;
    const std::uint64_t available = std::min(rootSpace->availableBytes, total);
    // Keeps available <= free <= total, so the subtraction below cannot wrap. Without a free
    // figure, the available one stands in.
    const std::uint64_t free = std::clamp(rootSpace->freeBytes.value_or(available), available, total);
    capacity.total = static_cast<double>(total) / 1e9;
    capacity.free = static_cast<double>(available) / 1e9;
    capacity.used = static_cast<double>(total - free) / 1e9;
    // With 100 GB in total, 30 free and 25 available, 70 are used and the share is 70 of 95, about
    // 73.7 %.
    capacity.pct = capacity.used + capacity.free > 0 ? capacity.used / (capacity.used + capacity.free) * 100.0 : 0.0;
    // The startup volume is named by its label, else by where it is mounted.
    if (rootMount != mounts->end()) capacity.vol = details.label(*rootMount).value_or(rootMount->mountPoint);

    std::vector<VolumeInfo::MountFacts> facts;
    for (const platform::MountEntry& mount : *mounts) {
        VolumeInfo::MountFacts f;
        f.mountPath = mount.mountPoint;
        f.hidden = isHiddenMount(mount.mountPoint);
        f.isLocal = true; // network file systems are left out by the mount reader
        // Hidden mounts are passed on with their path and flags only; their space and label are
        // not read.
        if (f.hidden) {
            facts.push_back(f);
            continue;
        }
        // The root figures are reused, so its entry in the list agrees with the totals above.
        const auto volumeSpace = mount.mountPoint == QStringLiteral("/") ? rootSpace : space(mount.mountPoint);
        f.propertiesRead = volumeSpace.has_value();
        if (volumeSpace) {
            f.totalBytes = volumeSpace->totalBytes;
            f.availableBytes = volumeSpace->availableBytes;
        }
        f.volumeName = details.label(mount);
        f.isInternal = details.isInternal(mount);
        f.isRootFileSystem = mount.mountPoint == QStringLiteral("/");
        facts.push_back(std::move(f));
    }
    capacity.volumes = VolumeInfo::mountedVolumes(facts, capacity.free);
    return capacity;
}

void DiskSampler::startCapacityReadIfDue(double now, bool panelOpen) {
    if (capacityRunning_) return;
    const double interval = panelOpen ? capacityIntervalOpen : capacityIntervalIdle;
    if (now - lastCapacityRead_ < interval) return;
    // Stamped at the start and whatever the outcome, so a failed read also waits a full interval
    // before the next.
    lastCapacityRead_ = now;
    capacityRunning_ = true;

    // The worker touches no sampler state; its result comes back to the main thread as a queued
    // call, which does nothing when the sampler is gone by then.
    const QPointer<DiskSampler> self(this);
    const QString root = root_;
    const SpaceReader space = space_;
    QThreadPool::globalInstance()->start([self, root, space] {
        std::optional<Capacity> result = readCapacity(root, space);
        if (!QCoreApplication::instance()) return; // no event loop to hand the result to
        // The application object is the target, so the call runs on its thread, and the sampler
        // pointer is tested and used there, not on the worker.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, result = std::move(result)] {
                if (!self) return;
                // Cleared after a failed read too, or no further one would start.
                self->capacityRunning_ = false;
                if (result) self->capacityCache_ = result; // a failed read keeps the previous figures
            },
            Qt::QueuedConnection);
    });
}

void DiskSampler::sample(MetricStore& store) {
    DiskSnapshot snapshot;
    const double now = store.monotonicNow();
    bool newRates = false;

    if (const auto counters = stats_.read()) {
        const double dt = baseline_ ? now - baseline_->time : 0.0;
        // The first reading, or a clock that did not advance: there is no interval to divide by,
        // so this only sets the baseline.
        if (!baseline_ || dt <= 0) {
            baseline_ = Baseline{*counters, now};
        } else if (dt < minRateInterval) {
            // Too short for a steady rate: the previous figures are repeated and the baseline
            // stays, so the interval grows until it is long enough.
            const DiskSnapshot& previous = store.disk();
            snapshot.readMBs = previous.readMBs;
            snapshot.writeMBs = previous.writeMBs;
            snapshot.iops = previous.iops;
            snapshot.ioAvailable = previous.ioAvailable;
        } else {
            const platform::DiskCounters& old = baseline_->counters;
            // 50000000 bytes over 2 s give 25 MB/s.
            snapshot.readMBs = static_cast<double>(delta(old.readBytes, counters->readBytes)) / 1e6 / dt;
            snapshot.writeMBs = static_cast<double>(delta(old.writeBytes, counters->writeBytes)) / 1e6 / dt;
            snapshot.iops = static_cast<double>(delta(old.readOps, counters->readOps) +
                                                delta(old.writeOps, counters->writeOps)) / dt;
            snapshot.ioAvailable = true;
            baseline_ = Baseline{*counters, now};
            newRates = true;
        }
    }

    const auto panel = store.openPanel();
    const bool panelOpen = panel == ModuleID::dsk || panel == ModuleID::diskIO || panel == ModuleID::dash;
    // A read started here delivers through the event loop, so its result is not yet in the
    // snapshot below.
    startCapacityReadIfDue(now, panelOpen);

    if (capacityCache_) {
        snapshot.volumes = capacityCache_->volumes;
        snapshot.usedGB = capacityCache_->used;
        snapshot.freeGB = capacityCache_->free;
        snapshot.totalGB = capacityCache_->total;
        snapshot.usedPct = capacityCache_->pct;
        snapshot.volume = capacityCache_->vol;
    }

    store.setDisk(snapshot);
    // Only freshly measured rates enter the history; repeated ones would be recorded twice.
    if (newRates) {
        store.push(HistoryKey::dskR, snapshot.readMBs);
        store.push(HistoryKey::dskW, snapshot.writeMBs);
    }
}

} // namespace kestrevane
