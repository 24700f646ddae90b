#pragma once
// A scripted sampling loop for the usage history: a metric store whose readings and time the test
// sets, and a store over a temporary data folder.
#include "core/BatterySnapshot.h"
#include "core/FakeClock.h"
#include "core/MetricStore.h"
#include "core/Persistence.h"
#include "history/HistoryFileWriter.h"
#include "history/HistoryStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace historytest {

using namespace kestrevane;

inline const HistoryMetric cpu = HistoryMetric::cpu;

// A battery at `charge` percent, running the machine and discharging.
inline BatterySnapshot onBattery(double charge, double health = 0, int cycles = 0) {
    BatterySnapshot s;
    s.present = true;
    s.chargePct = charge;
    s.isOnBatteryPower = true;
    s.discharging = true;
    s.healthPct = health;
    s.cycleCount = cycles;
    return s;
}

// Seconds since 2001 of 2026-03-14 08:00:00 UTC.
inline constexpr double t0 = 795168000.0;

// Every metric available at `value` (battery and codex included).
inline void setAll(MetricStore& store, double value) {
    CPUSnapshot cpu;
    cpu.total = value;
    cpu.usageAvailable = true;
    store.setCpu(cpu);
    GPUSnapshot gpu;
    gpu.util = value;
    gpu.utilAvailable = true;
    store.setGpu(gpu);
    MemSnapshot mem;
    mem.pressurePct = value;
    mem.pressureAvailable = true;
    store.setMem(mem);
    SensorsSnapshot sensors;
    sensors.cpuTempC = value;
    sensors.cpuTempAvailable = true;
    store.setSensors(sensors);
    NetSnapshot net;
    net.downKBs = value;
    net.upKBs = value;
    net.rateValid = true;
    store.setNet(net);
    DiskSnapshot disk;
    disk.readMBs = value;
    disk.ioAvailable = true;
    store.setDisk(disk);
    BatterySnapshot battery;
    battery.present = true;
    battery.chargePct = value;
    store.setBattery(battery);
    CodexSnapshot codex;
    codex.usageAvailable = true;
    codex.hasWeeklyLimit = true;
    codex.weeklyPct = value;
    store.setCodex(codex);
}

// A folder on a memory file system when there is one (/dev/shm), where a save's sync to disk costs
// nothing; the system's temporary folder otherwise.
inline QString memoryBackedFolder() {
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    return shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
}

// A temporary data folder and a store over it, in `parent` (the system's temporary folder unless
// given).
struct Folder {
    Folder() = default;
    explicit Folder(const QString& parent) : base(parent + QStringLiteral("/kestrevane-history-XXXXXX")) {}
    QTemporaryDir base;
    PersistencePaths paths() const { return PersistencePaths{base.path()}; }
    HistoryLocations locations() const { return HistoryLocations::forPaths(paths()); }
    QString file() const { return locations().file; }
    std::unique_ptr<HistoryStore> make(double now = t0) const {
        return std::make_unique<HistoryStore>(locations(), std::make_shared<testsupport::FakeClock>(now));
    }
    void write(const QString& path, const QByteArray& bytes) const {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
    }
    QByteArray read(const QString& path) const {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// Ticks the store at `at` with every metric at `value`.
inline void tick(HistoryStore& history, MetricStore& store, double at, double value) {
    setAll(store, value);
    store.setNow(Date::fromSecondsSinceReference(at));
    history.record(store);
}

inline void flush(HistoryStore& history) { ASSERT_TRUE(history.writer()->waitFor(5000)); }

} // namespace historytest
