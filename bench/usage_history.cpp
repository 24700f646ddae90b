// The usage history's hot spots with a full history (a day of ten-minute and a week of hourly
// buckets for all nine metrics, an hour of seconds): one recorder tick (goal under 20 µs), loading
// and saving history.json (under 10 ms each), the chart model of a week at the chart's width
// (under 2 ms), the CSV of a full week (under 50 ms), and opening the window (under 50 ms).
#include "core/AppState.h"
#include "core/DataFile.h"
#include "core/MetricStore.h"
#include "core/Persistence.h"
#include "history/HistoryChartGeometry.h"
#include "history/HistoryChartModel.h"
#include "history/HistoryFile.h"
#include "history/HistoryFileWriter.h"
#include "history/HistoryStore.h"
#include "history/HistoryView.h"
#include "theme/FontRegistration.h"

#include <QApplication>
#include <QImage>
#include <QLayout>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cmath>

using namespace kestrevane;

namespace {

// The fixed time the benchmarks are built around, in seconds: fullRecord() lays its entries out up
// to it, and Full then records the hour that follows. It is a whole multiple of 3600 (220880 ×
// 3600), so it falls on an hour and on a ten-minute mark.
constexpr double end = 795168000.0;

// Gives one value to nine readings in eight snapshots. The availability flags are set along with
// the numbers, so that each reading counts as present; the network rates are scaled, so 40 becomes
// 4000 down and 400 up.
void setAll(MetricStore& store, double value) {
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
    net.downKBs = value * 100;
    net.upKBs = value * 10;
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
    codex.weeklyPct = value;
    store.setCodex(codex);
}

// A full file: 576 ten-minute and 672 hourly entries per metric.
HistoryPersisted fullRecord() {
    HistoryPersisted record;
    for (HistoryMetric metric : allHistoryMetrics()) {
        for (int i = 0; i < 576; ++i) {
            // Entries are 150 s apart, counted back from `end`: i = 0 lies 86250 s before it and i
            // = 575 at it, so 576 × 150 s covers 86400 s, one day. The added fractions give the
            // encoder and the parser long numbers to handle, not round ones.
            const double at = end - 150.0 * (575 - i) + 0.123456;
            record.day.averages[metric].push_back(40 + 30 * std::sin(i / 17.0) + 0.123456789);
            record.day.peaks[metric].push_back(75.5 + std::sin(i) * 3.3333);
            // True for i = 0, 50, ... 550, which puts 12 breaks in each metric's day.
            record.day.breaks[metric].push_back(i % 50 == 0);
            record.day.times[metric].push_back(Date{at});
        }
        for (int i = 0; i < 672; ++i) {
            // The same layout with 900 s steps: 672 × 900 s = 604800 s, one week.
            const double at = end - 900.0 * (671 - i) + 0.654321;
            record.week.averages[metric].push_back(40 + 30 * std::sin(i / 23.0) + 0.987654321);
            record.week.peaks[metric].push_back(80.25 + std::cos(i) * 4.4444);
            record.week.breaks[metric].push_back(i % 60 == 0);
            record.week.times[metric].push_back(Date{at});
        }
    }
    record.closedCleanly = true;
    return record;
}

// The members' order matters: they are destroyed in reverse, so the history goes first, then the
// store, and the temporary folder is removed last.
struct Full {
    QTemporaryDir base;
    MetricStore store{Date{end}, nullptr};
    std::unique_ptr<HistoryStore> history;

    // The folder has to exist before the file is written, and the file before the HistoryStore is
    // built on it. That is why `history` is a pointer filled in here and not a plain member.
    Full() {
        const HistoryLocations locations = HistoryLocations::forPaths(PersistencePaths{base.path()});
        makeDataFolder(PersistencePaths{base.path()}.currentFolder());
        writeDataFile(locations.file, *encodeHistoryFile(fullRecord()).bytes);
        history = std::make_unique<HistoryStore>(locations);
        // One tick per second from `end` to `end` + 3599, with the values and the time set before
        // each record().
        for (int i = 0; i < 3600; ++i) {
            setAll(store, 40 + 30 * std::sin(i / 40.0));
            store.setNow(Date{end + i});
            history->record(store);
        }
    }
};

// Filling the history happens before the loop and is not timed. The clock goes on at `end` + 3600,
// one second after the last tick in Full, and advances by one each pass so that no pass repeats a
// second.
void BM_RecorderTick(benchmark::State& run) {
    Full full;
    double at = end + 3600;
    for (auto _ : run) {
        full.store.setNow(Date{at});
        full.history->record(full.store);
        at += 1;
    }
    // Lets the background writer finish before Full and its folder go away. It stands after the
    // loop, so the wait is not part of the measured time.
    full.history->writer()->waitFor(10000);
}

// Each pass builds a HistoryStore on the same file and destroys it again, so the time covers both.
void BM_LoadFullFile(benchmark::State& run) {
    QTemporaryDir base;
    const HistoryLocations locations = HistoryLocations::forPaths(PersistencePaths{base.path()});
    makeDataFolder(PersistencePaths{base.path()}.currentFolder());
    const QByteArray bytes = *encodeHistoryFile(fullRecord()).bytes;
    writeDataFile(locations.file, bytes);
    // Shown beside the time in the results, so that a change in speed can be set against the
    // file's size.
    run.counters["bytes"] = static_cast<double>(bytes.size());
    for (auto _ : run) {
        HistoryStore history(locations);
        benchmark::DoNotOptimize(history.state().week.averages.size());
    }
}

void BM_SaveFullFile(benchmark::State& run) {
    QTemporaryDir base;
    const QString file = base.filePath(QStringLiteral("history.json"));
    const HistoryPersisted record = fullRecord();
    for (auto _ : run) {
        HistoryPersisted copy = record; // the copy the store hands to the writer
        const HistoryEncoded encoded = encodeHistoryFile(copy);
        writeDataFile(file, *encoded.bytes);
    }
}

// The readings are fetched once outside the loop, so only building the model is timed; the hour
// benchmark below fetches them in each pass and times both.
void BM_ChartModelWeek(benchmark::State& run) {
    Full full;
    const std::vector<HistoryReading> readings = full.history->readings(HistoryMetric::cpu, HistoryRange::d7);
    for (auto _ : run) {
        HistoryChartModel model(readings, HistoryRange::d7, HistoryChartLayout::maxPoints);
        benchmark::DoNotOptimize(model.segments.size());
    }
}

void BM_ChartModelHourOfSeconds(benchmark::State& run) {
    Full full;
    for (auto _ : run) {
        const std::vector<HistoryReading> readings = full.history->readings(HistoryMetric::cpu, HistoryRange::h1);
        HistoryChartModel model(readings, HistoryRange::h1, HistoryChartLayout::maxPoints);
        benchmark::DoNotOptimize(model.segments.size());
    }
}

void BM_CsvFullWeek(benchmark::State& run) {
    Full full;
    HistoryInvestigation investigation;
    // Reaches from a week before `end` to the end of the hour recorded by Full: 604800 + 3600 =
    // 608400 s, or 169 steps of the 3600 s cadence.
    investigation.interval = DateInterval{Date{end - 604800}, Date{end + 3600}};
    investigation.expectedCadence = 3600;
    for (HistoryMetric metric : allHistoryMetrics()) {
        investigation.series.push_back(
            {metric, full.history->readingsInInterval(metric, HistoryRange::d7, investigation.interval)});
    }
    run.counters["rows"] = static_cast<double>(investigation.rowCount());
    for (auto _ : run) {
        const QString text = investigation.csvText(std::nullopt);
        benchmark::DoNotOptimize(text.size());
    }
}

// Times the whole path from constructing the view to a painted image. Theme and fonts are prepared
// once, outside the loop.
void BM_OpenWindowFullWeek(benchmark::State& run) {
    Full full;
    AppState state(false, nullptr);
    ViewEnvironment env;
    env.theme = state.theme();
    env.fonts = Fonts{state.skin()};
    for (auto _ : run) {
        HistoryView view(full.store, state, *full.history, env);
        view.selectRange(HistoryRange::d7);
        view.resize(700, 388);
        // Does the layout at once; no event loop runs here that would do it later.
        view.layout()->activate();
        QImage image(QSize(700, 388), QImage::Format_ARGB32_Premultiplied);
        view.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

} // namespace

BENCHMARK(BM_RecorderTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadFullFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveFullFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartModelWeek)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartModelHourOfSeconds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvFullWeek)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenWindowFullWeek)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Must come before QApplication is constructed, because that is when Qt chooses its platform;
    // with "offscreen" no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Qt's font database needs the application object, so this follows it and precedes the
    // benchmarks that draw text.
    registerBundledFonts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
