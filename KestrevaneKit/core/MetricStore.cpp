/*
 * Holds the latest readings and a ring of samples per key, and tells listeners when they change.
 * The setters made by the macro signal only when storeField reports a change, while writes to the
 * rings signal each time. Directly connected slots run inside these methods, so they see the store
 * as it stands at that very step.
 */
#include "core/MetricStore.h"

#include "core/StoreField.h"

#include <set>

namespace kestrevane {

MetricStore::MetricStore(QObject* parent) : MetricStore(Date::now(), parent) {}

MetricStore::MetricStore(Date createdAt, QObject* parent) : QObject(parent), now_(createdAt) {}

// Type must hold no bare comma, or the preprocessor would split it into two arguments; a map type
// therefore goes in under an alias such as SeriesIdentities.
#define KESTREVANE_STORE_SETTER(Type, Name, field, signal) \
    void MetricStore::set##Name(const Type& value) {       \
        if (storeField(field, value)) {                          \
            emit signal();                                  \
        }                                                   \
    }

KESTREVANE_STORE_SETTER(CPUSnapshot, Cpu, cpu_, cpuChanged)
KESTREVANE_STORE_SETTER(MemSnapshot, Mem, mem_, memChanged)
KESTREVANE_STORE_SETTER(DiskSnapshot, Disk, disk_, diskChanged)
KESTREVANE_STORE_SETTER(NetSnapshot, Net, net_, netChanged)
KESTREVANE_STORE_SETTER(BatterySnapshot, Battery, battery_, batteryChanged)
KESTREVANE_STORE_SETTER(BatteryDrain, BatteryDrain, batteryDrain_, batteryDrainChanged)
KESTREVANE_STORE_SETTER(std::vector<PeripheralBattery>, Peripherals, peripherals_, peripheralsChanged)
KESTREVANE_STORE_SETTER(SensorsSnapshot, Sensors, sensors_, sensorsChanged)
KESTREVANE_STORE_SETTER(GPUSnapshot, Gpu, gpu_, gpuChanged)
KESTREVANE_STORE_SETTER(NowPlayingSnapshot, NowPlaying, nowPlaying_, nowPlayingChanged)
KESTREVANE_STORE_SETTER(CalendarSnapshot, Calendar, calendar_, calendarChanged)
KESTREVANE_STORE_SETTER(ClaudeSnapshot, Claude, claude_, claudeChanged)
KESTREVANE_STORE_SETTER(CodexSnapshot, Codex, codex_, codexChanged)
KESTREVANE_STORE_SETTER(Date, Now, now_, nowChanged)
KESTREVANE_STORE_SETTER(SeriesIdentities, RingSeriesIdentities, ringSeriesIdentities_, ringSeriesIdentitiesChanged)

#undef KESTREVANE_STORE_SETTER

void MetricStore::setRings(const Rings& value) {
    // Gathers the keys of both the old and the new rings before the assignment; afterwards a key
    // held only by the old ones would be lost and its listeners never told.
    std::set<HistoryKey> keys;
    for (const Rings* rings : {static_cast<const Rings*>(&rings_), &value}) {
        for (const auto& entry : *rings) {
            keys.insert(entry.first);
        }
    }
    rings_ = value;
    for (const HistoryKey key : keys) {
        emit ringChanged(key);
    }
    emit ringsChanged();
}

void MetricStore::push(HistoryKey key, double value, const std::optional<QString>& seriesIdentity) {
    if (seriesIdentity) {
        auto stored = ringSeriesIdentities_.find(key);
        // The numbers held belong to another series, so they go before the new value comes in. A
        // missing identity counts as different, so a ring filled without one is emptied too.
        if (stored == ringSeriesIdentities_.end() || stored->second != *seriesIdentity) {
            rings_.erase(key);
            emit ringChanged(key);
            emit ringsChanged();
            ringSeriesIdentities_[key] = *seriesIdentity;
            emit ringSeriesIdentitiesChanged();
        }
    }
    // Looked up only after the erase above, which would have invalidated an earlier iterator.
    auto ring = rings_.find(key);
    if (ring == rings_.end()) {
        ring = rings_.emplace(key, RingBuffer<double>(ringCapacity)).first;
    }
    ring->second.append(value);
    emit ringChanged(key);
    emit ringsChanged();
}

std::vector<double> MetricStore::samples(HistoryKey key) const {
    auto ring = rings_.find(key);
    if (ring == rings_.end()) {
        return {};
    }
    return ring->second.chronological();
}

std::vector<double> MetricStore::recentSamples(HistoryKey key, int count) const {
    if (count <= 0) {
        return {};
    }
    std::vector<double> all = samples(key);
    if (static_cast<std::size_t>(count) >= all.size()) {
        return all;
    }
    // The count is between 1 and size - 1 here: with 60 held and a count of 10, items 50 to 59 are
    // copied, still oldest first.
    return std::vector<double>(all.end() - count, all.end());
}

void MetricStore::resetSeries(HistoryKey key) {
    rings_.erase(key);
    emit ringChanged(key);
    emit ringsChanged();
    // Erased after the ring signals, so slots run directly by those still find the old identity.
    ringSeriesIdentities_.erase(key);
    emit ringSeriesIdentitiesChanged();
}

} // namespace kestrevane
