#pragma once
// Stores for the dashboard's tests and sheets: a laptop where every reading is live, and a
// machine where nothing can be read (no sensors, no battery, no GPU statistics, logs not read).
// The store's time is Monday 14 December 2026, 12:00 UTC.
#include "core/MetricStore.h"

#include <QDateTime>

#include <cmath>

namespace dashfixture {

inline kestrevane::Date now() {
    return kestrevane::Date::fromQDateTime(QDateTime(QDate(2026, 12, 14), QTime(12, 0), Qt::UTC));
}

inline void fillLaptop(kestrevane::MetricStore& store) {
    using namespace kestrevane;
    store.setNow(now());
    CPUSnapshot cpu;
    cpu.total = 37.4;
    cpu.usageAvailable = true;
    cpu.load = {2.41, 2.02, 1.87};
    cpu.uptimeSeconds = 3 * 86400 + 5 * 3600 + 19 * 60;
    store.setCpu(cpu);
    GPUSnapshot gpu;
    gpu.util = 12.2;
    gpu.utilAvailable = true;
    store.setGpu(gpu);
    MemSnapshot mem;
    mem.totalGB = 16;
    mem.usedGB = 11.43;
    mem.pressureAvailable = true;
    mem.pressurePct = 42.4;
    mem.pressureLevel = MemoryPressureLevel::warning;
    store.setMem(mem);
    DiskSnapshot disk;
    disk.totalGB = 494.38;
    disk.usedGB = 303.5;
    disk.freeGB = 190.88;
    disk.usedPct = 61.4;
    disk.ioAvailable = true;
    disk.readMBs = 12.3;
    disk.writeMBs = 1500;
    store.setDisk(disk);
    NetSnapshot net;
    net.downKBs = 1200;
    net.upKBs = 86;
    net.rateValid = true;
    store.setNet(net);
    SensorsSnapshot sensors;
    sensors.cpuTempC = 54.2;
    sensors.cpuTempAvailable = true;
    sensors.sensorCount = 12;
    sensors.fanCount = 2;
    sensors.fanRPMs = {1200, 2380};
    store.setSensors(sensors);
    BatterySnapshot battery;
    battery.present = true;
    battery.chargePct = 81;
    battery.discharging = true;
    battery.isOnBatteryPower = true;
    battery.timeRemainingMin = 192;
    battery.stateText = QStringLiteral("On battery");
    store.setBattery(battery);
    ClaudeSnapshot claude;
    claude.scanComplete = true;
    claude.tokensToday = 1234567;
    for (int i = 0; i < 38; ++i) {
        claude.sessionActivity.push_back(i % 7 == 0 ? 0 : 20 + 15 * std::sin(i * 0.4));
    }
    store.setClaude(claude);
    CodexSnapshot codex = CodexSnapshot::empty();
    codex.scanComplete = true;
    codex.usageAvailable = true;
    codex.hasWeeklyLimit = true;
    codex.weeklyPct = 72;
    codex.weeklyResetAt = now().adding(90061);
    codex.sessionPct = 30;
    codex.sessionResetAt = now().adding(3600);
    store.setCodex(codex);
    CalendarSnapshot calendar;
    calendar.authorized = true;
    calendar.events.push_back({QStringLiteral("Design review"), QStringLiteral("Room 4"), {}, 0, now().adding(7200),
                               now().adding(10800), false});
    store.setCalendar(calendar);
    NowPlayingSnapshot playing = NowPlayingSnapshot::nothingPlaying();
    playing.hasTrack = true;
    playing.title = QStringLiteral("Windowlicker");
    playing.artist = QStringLiteral("Aphex Twin");
    playing.isPlaying = true;
    store.setNowPlaying(playing);
    for (int i = 0; i < MetricStore::ringCapacity; ++i) {
        store.push(HistoryKey::cpu, 35 + 25 * std::sin(i * 0.21));
        store.push(HistoryKey::gpu, 12 + 10 * std::sin(i * 0.5));
        store.push(HistoryKey::mem, 42 + 3 * std::sin(i * 0.1));
        store.push(HistoryKey::dn, 900 + 600 * std::sin(i * 0.3));
        store.push(HistoryKey::tmp, 52 + 4 * std::sin(i * 0.25));
    }
}

inline void fillUnavailable(kestrevane::MetricStore& store) {
    using namespace kestrevane;
    store.setNow(now());
    store.setNowPlaying(NowPlayingSnapshot::unavailable());
}

} // namespace dashfixture
