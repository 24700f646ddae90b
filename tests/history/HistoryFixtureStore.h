/*
 * Builds a repeatable history in two stages that meet at end - 1200. fixtureHistory() first writes
 * an encoded file into the folder and has folder.make() load it, then drives the caller's
 * MetricStore second by second and records each step. The values of both stages come from wave(),
 * which depends on metric and time alone, so equal arguments give equal data. The caller owns the
 * returned history, and its store is left at the last tick.
 */
#pragma once
// A history with every range filled: a week of hourly and a day of ten-minute buckets in the file
// (each with one break), then twenty minutes of live seconds with a pause in the middle.
#include "HistoryTestSupport.h"
#include "history/HistoryFile.h"

#include <cmath>

namespace historytest {

inline double wave(HistoryMetric metric, double t) {
    // The base runs between 7 and 73, and the metric's number shifts the slow wave so that the
    // curves differ. Percentages stay under 100 even as peaks (73 * 1.2 = 87.6), so the load has
    // no reason to drop them.
    const double base = 40 + 25 * std::sin(t / 5400.0 + static_cast<int>(metric)) + 8 * std::sin(t / 700.0);
    switch (metric) {
    case HistoryMetric::cpuTemp: return 35 + base * 0.6;
    case HistoryMetric::download: return base * 120;
    case HistoryMetric::upload: return base * 20;
    case HistoryMetric::diskRead: return base * 3;
    default: return base;
    }
}

inline std::unique_ptr<HistoryStore> fixtureHistory(const Folder& folder, MetricStore& store, double end = t0) {
    HistoryPersisted record;
    for (HistoryMetric metric : allHistoryMetrics()) {
        const auto fill = [metric](HistorySeries& series, int count, double step, double last) {
            for (int i = 0; i < count; ++i) {
                const double at = last - step * (count - 1 - i);
                series.averages[metric].push_back(wave(metric, at));
                series.peaks[metric].push_back(wave(metric, at) * 1.2);
                series.breaks[metric].push_back(i == count / 2);
                series.times[metric].push_back(Date{at});
            }
        };
        fill(record.day, 144, 600, end - 1200);
        fill(record.week, 168, 3600, end - 1200);
    }
    record.closedCleanly = true;
    folder.write(folder.file(), *encodeHistoryFile(record).bytes);
    auto history = folder.make(end - 1200);
    for (int i = 0; i < 1200; ++i) {
        if (i >= 500 && i < 530) {
            continue; // a pause of half a minute
        }
        // Ticks run from end - 1199 to end. The skipped steps leave 31 seconds between end - 700
        // and end - 669.
        const double at = end - 1200 + i + 1;
        // This goes first so that the snapshots below can give the other metrics their own waves.
        setAll(store, wave(HistoryMetric::battery, at * 8));
        CPUSnapshot cpu;
        cpu.total = wave(HistoryMetric::cpu, at * 8);
        cpu.usageAvailable = true;
        store.setCpu(cpu);
        GPUSnapshot gpu;
        gpu.util = wave(HistoryMetric::gpu, at * 8);
        gpu.utilAvailable = true;
        store.setGpu(gpu);
        MemSnapshot mem;
        mem.pressurePct = wave(HistoryMetric::memPressure, at * 8);
        mem.pressureAvailable = true;
        store.setMem(mem);
        SensorsSnapshot sensors;
        sensors.cpuTempC = wave(HistoryMetric::cpuTemp, at * 8);
        sensors.cpuTempAvailable = true;
        store.setSensors(sensors);
        NetSnapshot net;
        net.downKBs = wave(HistoryMetric::download, at * 8);
        net.upKBs = wave(HistoryMetric::upload, at * 8);
        net.rateValid = true;
        store.setNet(net);
        DiskSnapshot disk;
        disk.readMBs = wave(HistoryMetric::diskRead, at * 8);
        disk.ioAvailable = true;
        store.setDisk(disk);
        store.setNow(Date{at});
        history->record(store);
    }
    return history;
}

} // namespace historytest
