/*
 * Builds one repeatable scene in a store: sixty pushes to each of fifteen history series, then a
 * single current snapshot per source, and leaves module visibility to a separate call on the app
 * state. The histories are computed from the loop index and the phase, while the snapshots are
 * fixed figures chosen to sit near or inside the histories' ranges. Nothing is random, so equal
 * phases push equal readings. Battery drain start and weekly reset are set relative to the store's
 * own clock.
 */
#pragma once
// A store filled with a minute of plausible readings for every module, for the contact sheets
// and the benchmark.
#include "core/AppState.h"
#include "core/MetricStore.h"

#include <cmath>

namespace striptest {

inline void fillStore(kestrevane::MetricStore& store, double phase = 0) {
    using namespace kestrevane;
    for (int i = 0; i < 60; ++i) {
        // The phase shifts all the waves together, so callers can get a different picture of the
        // same shape. With phase 0, t runs from 0 to 59 * 0.35 = 20.65, a little over three full
        // turns of sin(t).
        const double t = i * 0.35 + phase;
        store.push(HistoryKey::cpu, 45 + 30 * std::sin(t));
        store.push(HistoryKey::cpuEfficiency, 12 + 6 * std::sin(t * 0.7));
        store.push(HistoryKey::gpu, 30 + 25 * std::sin(t * 0.8 + 1));
        store.push(HistoryKey::mem, 55 + 8 * std::sin(t * 0.3));
        store.push(HistoryKey::memUsed, 62 + 5 * std::sin(t * 0.2));
        // fabs folds the wave upwards, so a rate never drops below its base: up stays within 40 to
        // 75 and dn within 300 to 1200.
        store.push(HistoryKey::up, 40 + 35 * std::fabs(std::sin(t * 1.3)));
        store.push(HistoryKey::dn, 300 + 900 * std::fabs(std::sin(t * 0.9)));
        store.push(HistoryKey::dskR, 2 + 3 * std::fabs(std::sin(t)));
        store.push(HistoryKey::dskW, 1 + 2 * std::fabs(std::cos(t * 1.1)));
        store.push(HistoryKey::tmp, 55 + 12 * std::sin(t * 0.6));
        store.push(HistoryKey::tmpHot, 68 + 14 * std::sin(t * 0.6));
        store.push(HistoryKey::gpuTmp, 50 + 10 * std::sin(t * 0.5));
        store.push(HistoryKey::fan, 1800 + 600 * std::sin(t * 0.4));
        store.push(HistoryKey::watts, 14 + 9 * std::sin(t * 0.9));
        // This series ignores the phase and climbs steadily from 30 to 53.6, ending just below the
        // weeklyPct of 54 set further down.
        store.push(HistoryKey::cxWeek, 30 + i * 0.4);
    }
    CPUSnapshot cpu;
    cpu.usageAvailable = true;
    cpu.total = 48;
    cpu.eCores = 6;
    cpu.pCores = 4;
    cpu.efficiencyShare = 14;
    for (int i = 0; i < 10; ++i) {
        cpu.perCore.push_back(20 + 8 * i);
        // Both vectors grow together, one entry per core. The split at 4 has to agree with pCores
        // = 4 and eCores = 6 above.
        cpu.coreKinds.push_back(i < 4 ? CPUCoreKind::performance : CPUCoreKind::efficiency);
    }
    store.setCpu(cpu);
    GPUSnapshot gpu;
    gpu.utilAvailable = true;
    gpu.util = 33;
    store.setGpu(gpu);
    MemSnapshot mem;
    mem.totalGB = 16;
    mem.usedGB = 9.4;
    mem.pressureAvailable = true;
    mem.pressurePct = 57;
    store.setMem(mem);
    DiskSnapshot disk;
    disk.totalGB = 1000;
    disk.usedPct = 62;
    disk.freeGB = 380;
    disk.ioAvailable = true;
    disk.readMBs = 3.2;
    disk.writeMBs = 1.4;
    store.setDisk(disk);
    NetSnapshot net;
    net.upKBs = 64;
    net.downKBs = 1250;
    store.setNet(net);
    SensorsSnapshot sensors;
    sensors.cpuTempAvailable = true;
    sensors.cpuTempC = 61;
    sensors.cpuHottestC = 74;
    sensors.gpuTempC = 52;
    sensors.fanCount = 2;
    sensors.fanRPMs = {1850, 1900};
    store.setSensors(sensors);
    BatterySnapshot battery;
    battery.present = true;
    battery.chargePct = 76;
    battery.discharging = true;
    battery.isOnBatteryPower = true;
    battery.timeRemainingMin = 214;
    battery.systemWatts = 11.5;
    battery.batteryWatts = -11.5;
    store.setBattery(battery);
    BatteryDrain drain;
    for (int i = 0; i < 40; ++i) {
        // Falls from 100 to 76.6 over forty entries, ending just above the battery's current
        // charge of 76.
        drain.charges.push_back(100 - i * 0.6);
    }
    drain.startedAt = store.now().adding(-2400);
    store.setBatteryDrain(drain);
    ClaudeSnapshot claude;
    claude.scanComplete = true;
    claude.tokensToday = 1.84e6;
    for (int i = 0; i < 38; ++i) {
        // Every fifth entry is zero, which leaves gaps between values of roughly 5000 to 35000.
        claude.sessionActivity.push_back(i % 5 == 0 ? 0 : 20000 + 15000 * std::sin(i * 0.5));
    }
    store.setClaude(claude);
    CodexSnapshot codex = CodexSnapshot::empty();
    codex.scanComplete = true;
    codex.usageAvailable = true;
    codex.hasWeeklyLimit = true;
    codex.weeklyPct = 54;
    codex.weeklyResetAt = store.now().adding(86400);
    store.setCodex(codex);
    NowPlayingSnapshot music = NowPlayingSnapshot::nothingPlaying();
    music.hasTrack = true;
    music.title = QStringLiteral("So What");
    music.artist = QStringLiteral("Miles Davis");
    music.isPlaying = true;
    store.setNowPlaying(music);
}

// Every module shown, in the default order.
inline void showEverything(kestrevane::AppState& state) { state.setHidden({}); }

} // namespace striptest
