// The battery history's costs: loading and saving a full battery-history.json (180 periods, 365
// health points) as the store does it on its worker, and one tracker step of a sampling tick.
#include "core/DataFile.h"
#include "history/BatteryHistoryArchive.h"
#include "history/BatteryHistoryStore.h"
#include "history/BatterySessionTracker.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kestrevane;

namespace {

BatteryHistoryArchive fullArchive() {
    BatteryHistoryArchive archive;
    for (int i = 0; i < 180; ++i) {
        const double start = 787000000.123 + i * 7213.37;
        archive.sessions.push_back(BatterySession{Date{start}, Date{start + 3611.25}, 3611.25, 17.3 + i * 0.01,
                                                  93.7 - i * 0.1, 76.4 - i * 0.1 - i * 0.01});
    }
    for (int i = 0; i < 365; ++i) {
        archive.health.push_back(BatteryHealthPoint{Date{786931200.0 + i * 86400.0}, 99.1 - i * 0.013, 100 + i});
    }
    return archive;
}

void BM_LoadFullFile(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(BatteryHistoryStore::fileName);
    writeDataFile(path, fullArchive().encode());
    for (auto _ : state) {
        const DataFileRead read = readDataFile(path, BatteryHistoryStore::maxFileBytes);
        std::optional<BatteryHistoryArchive> archive = BatteryHistoryArchive::decode(read.bytes);
        BatteryHistoryArchive merged = BatteryHistoryArchive::merged(*archive, {});
        benchmark::DoNotOptimize(merged);
    }
}
BENCHMARK(BM_LoadFullFile)->Unit(benchmark::kMillisecond);

void BM_SaveFullFile(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(BatteryHistoryStore::fileName);
    const BatteryHistoryArchive archive = fullArchive();
    for (auto _ : state) {
        const QByteArray bytes = archive.encode();
        makeDataFolder(dir.path());
        benchmark::DoNotOptimize(writeDataFile(path, bytes).ok);
    }
}
BENCHMARK(BM_SaveFullFile)->Unit(benchmark::kMillisecond);

// The part of a save that is ours: the bytes, without the synced atomic write.
void BM_EncodeFullFile(benchmark::State& state) {
    const BatteryHistoryArchive archive = fullArchive();
    for (auto _ : state) {
        benchmark::DoNotOptimize(archive.encode());
    }
}
BENCHMARK(BM_EncodeFullFile)->Unit(benchmark::kMillisecond);

void BM_TrackerStep(benchmark::State& state) {
    BatterySessionTracker tracker;
    BatterySnapshot snapshot;
    snapshot.present = true;
    snapshot.isOnBatteryPower = true;
    snapshot.discharging = true;
    double t = 0;
    double charge = 100;
    for (auto _ : state) {
        t += 1;
        charge -= 0.001;
        if (charge < 1) {
            charge = 100;  // a rise: the period ends and the next starts
        }
        snapshot.chargePct = charge;
        benchmark::DoNotOptimize(tracker.ingest(snapshot, Date{t}));
    }
}
BENCHMARK(BM_TrackerStep);

} // namespace

BENCHMARK_MAIN();
