#pragma once
// The latest reading of every module, the tick's time, the open panel and one short ring of
// numbers per HistoryKey. Samplers and services write it on the main thread; views connect to
// the change signals. A setter stores an equal value silently and signals a real change.
#include "core/BatteryDrainSeries.h"
#include "core/BatterySnapshot.h"
#include "core/CalendarSnapshot.h"
#include "core/ClaudeSnapshot.h"
#include "core/CodexSnapshot.h"
#include "core/CPUSnapshot.h"
#include "core/Date.h"
#include "core/DiskSnapshot.h"
#include "core/GPUSnapshot.h"
#include "core/HistoryKey.h"
#include "core/MemSnapshot.h"
#include "core/ModuleID.h"
#include "core/NetSnapshot.h"
#include "core/NowPlayingSnapshot.h"
#include "core/PeripheralBattery.h"
#include "core/RingBuffer.h"
#include "core/SensorsSnapshot.h"

#include <QObject>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace kestrevane {

class MetricStore : public QObject {
    Q_OBJECT
public:
    // The capacity of every ring the store creates: one minute of one-second samples.
    static constexpr int ringCapacity = 60;

    using Rings = std::map<HistoryKey, RingBuffer<double>>;
    using SeriesIdentities = std::map<HistoryKey, QString>;

    // `now` starts at the moment of creation (the wall clock unless given).
    explicit MetricStore(QObject* parent = nullptr);
    MetricStore(Date createdAt, QObject* parent);

    const CPUSnapshot& cpu() const { return cpu_; }
    void setCpu(const CPUSnapshot& value);
    const MemSnapshot& mem() const { return mem_; }
    void setMem(const MemSnapshot& value);
    const DiskSnapshot& disk() const { return disk_; }
    void setDisk(const DiskSnapshot& value);
    const NetSnapshot& net() const { return net_; }
    void setNet(const NetSnapshot& value);
    const BatterySnapshot& battery() const { return battery_; }
    void setBattery(const BatterySnapshot& value);
    const BatteryDrain& batteryDrain() const { return batteryDrain_; }
    void setBatteryDrain(const BatteryDrain& value);
    const std::vector<PeripheralBattery>& peripherals() const { return peripherals_; }
    void setPeripherals(const std::vector<PeripheralBattery>& value);
    const SensorsSnapshot& sensors() const { return sensors_; }
    void setSensors(const SensorsSnapshot& value);
    const GPUSnapshot& gpu() const { return gpu_; }
    void setGpu(const GPUSnapshot& value);
    const NowPlayingSnapshot& nowPlaying() const { return nowPlaying_; }
    void setNowPlaying(const NowPlayingSnapshot& value);
    const CalendarSnapshot& calendar() const { return calendar_; }
    void setCalendar(const CalendarSnapshot& value);
    const ClaudeSnapshot& claude() const { return claude_; }
    void setClaude(const ClaudeSnapshot& value);
    const CodexSnapshot& codex() const { return codex_; }
    void setCodex(const CodexSnapshot& value);
    const Date& now() const { return now_; }
    void setNow(const Date& value);

    // Plain fields: writing them signals nobody.
    const std::optional<ModuleID>& openPanel() const { return openPanel_; }
    void setOpenPanel(const std::optional<ModuleID>& value) { openPanel_ = value; }
    const std::optional<Date>& helperSampledAt() const { return helperSampledAt_; }
    void setHelperSampledAt(const std::optional<Date>& value) { helperSampledAt_ = value; }
    // The monotonic clock (seconds) as the sampling loop hands the store to each sampler, so each
    // reading is stamped with its own moment; rate samplers measure their baselines on it.
    double monotonicNow() const { return monotonicNow_; }
    void setMonotonicNow(double seconds) { monotonicNow_ = seconds; }

    const Rings& rings() const { return rings_; }
    // A direct assignment always signals.
    void setRings(const Rings& value);
    const SeriesIdentities& ringSeriesIdentities() const { return ringSeriesIdentities_; }
    void setRingSeriesIdentities(const SeriesIdentities& value);

    // Appends to the key's ring (a new ring of 60 when there is none). A series identity that is
    // absent or differs from the stored one first empties the ring and stores the new identity;
    // without one the stored identity is left alone.
    void push(HistoryKey key, double value, const std::optional<QString>& seriesIdentity = std::nullopt);
    // The key's numbers oldest first; empty when it has no ring.
    std::vector<double> samples(HistoryKey key) const;
    // The last `count` numbers (all when fewer are held; none for a count of 0 or less).
    std::vector<double> recentSamples(HistoryKey key, int count) const;
    // Forgets the key's ring and identity; both signals come even when there was neither.
    void resetSeries(HistoryKey key);

signals:
    void cpuChanged();
    void memChanged();
    void diskChanged();
    void netChanged();
    void batteryChanged();
    void batteryDrainChanged();
    void peripheralsChanged();
    void sensorsChanged();
    void gpuChanged();
    void nowPlayingChanged();
    void calendarChanged();
    void claudeChanged();
    void codexChanged();
    void nowChanged();
    void ringsChanged();
    // One key's ring changed (a push, a reset, or a direct assignment of the rings, which names
    // every key it replaced or set); comes just before ringsChanged.
    void ringChanged(HistoryKey key);
    void ringSeriesIdentitiesChanged();

private:
    CPUSnapshot cpu_;
    MemSnapshot mem_;
    DiskSnapshot disk_;
    NetSnapshot net_;
    BatterySnapshot battery_;
    BatteryDrain batteryDrain_;
    std::vector<PeripheralBattery> peripherals_;
    SensorsSnapshot sensors_;
    GPUSnapshot gpu_;
    NowPlayingSnapshot nowPlaying_ = NowPlayingSnapshot::nothingPlaying();
    CalendarSnapshot calendar_;
    ClaudeSnapshot claude_;
    CodexSnapshot codex_ = CodexSnapshot::empty();
    Date now_;
    std::optional<ModuleID> openPanel_;
    std::optional<Date> helperSampledAt_;
    double monotonicNow_ = 0;
    Rings rings_;
    SeriesIdentities ringSeriesIdentities_;
};

} // namespace kestrevane
