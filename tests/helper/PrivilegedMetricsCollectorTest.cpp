// The privileged metrics collector: the store's readings as the helper contract sends them, over
// recorded machines (a laptop with a battery and hwmon sensors, a desktop without a battery, a
// bare virtual machine), the 0.4 s cache on the monotonic clock, and the media commands it hands to
// its Now Playing provider (or refuses without one).
#include "helper/PrivilegedMetricsCollector.h"
#include "helper/PrivilegedMetricsCollectorConversion.h"

#include "contract/HelperCodec.h"
#include "core/MetricStore.h"
#include "nowplaying/ScriptedFallbackRunner.h"
#include "samplers/HardwareSamplerSupport.h"
#include "samplers/MachineTreeCopy.h"
#include "samplers/SensorsSamplerWork.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <cmath>
#include <iterator>
#include <memory>

using namespace kestrevane;
using samplertest::MachineTreeCopy;
using testsupport::ManualClock;

namespace {

// Lets the samplers' background reads finish and delivers their results to the main thread.
void settleBackgroundWork() {
    // The order matters: both pools are drained first, so that the results they post are already
    // queued when the events are delivered. Work that such a delivery starts is not waited for
    // here, which is why settledSample() goes through several rounds.
    QThreadPool::globalInstance()->waitForDone();
    samplerwork::hardwarePool()->waitForDone();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Runs the event loop until `done` holds; false after five seconds.
template <typename Predicate>
bool waitUntil(Predicate done) {
    // The predicate is tested before the deadline, so a condition that already holds returns true
    // without waiting. The short sleep keeps the loop from spinning, since processEvents() returns
    // at once when nothing is pending.
    QDeadlineTimer deadline(5000);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

// A collector over a writable copy of a recorded machine, on a clock the test moves.
struct CollectorOnMachine {
    // Every source points into the copy or at the test's own objects, so a test can rewrite a
    // kernel file between two samples and move time by hand. Now Playing is off unless a test asks
    // for it.
    explicit CollectorOnMachine(const char* machine, bool includeNowPlaying = false)
        : tree(machine), clock(std::make_shared<ManualClock>()) {
        PrivilegedMetricsCollectorSources sources;
        sources.root = tree.root();
        sources.sysRoot = tree.root() + QStringLiteral("/sys");
        sources.pciIdsPath = testsupport::fixturePath(QStringLiteral("hwdata/pci.ids"));
        sources.clock = clock;
        // No adapter and a scripted fallback: nothing outside the test is asked or commanded.
        sources.nowPlaying.locateAdapter = [] { return std::nullopt; };
        // The runner is shared with the provider, so a test can script the answers and later read
        // the polls and commands that arrived.
        sources.nowPlaying.runner = media;
        // Intervals of a few milliseconds let the polling tests finish well within the five
        // seconds of waitUntil().
        sources.nowPlaying.foregroundIntervalMs = 20;
        sources.nowPlaying.backgroundIntervalMs = 40;
        collector = std::make_unique<PrivilegedMetricsCollector>(includeNowPlaying, sources);
    }

    // The clock keeps its wall time in seconds since the start of 2001, while sample() takes
    // seconds since 1970. A wall value of 0 therefore becomes 978307200.
    double wallUnix() const { return Date::fromSecondsSinceReference(clock->wall).toUnix(); }

    // A sample one second after the previous one, once every background read has come back.
    HelperMetrics sampleAfterASecond() {
        // One second is longer than the 0.4 s cache, so each call makes a new record. The record
        // is taken before the background work settles: what this sample starts reading can only
        // show up in the next one.
        clock->advance(1);
        HelperMetrics metrics = collector->sample(wallUnix());
        settleBackgroundWork();
        return metrics;
    }

    // Samples until sensor discovery, a read pass, the drive read, the battery and the GPU have
    // all come back, and returns the record that shows them.
    HelperMetrics settledSample() {
        // One background result can be what allows the next read to start, so a single round is
        // not enough. Four rounds are thrown away and the fifth record is returned, which moves
        // the clock on by five seconds in all.
        for (int i = 0; i < 4; ++i) {
            sampleAfterASecond();
        }
        return sampleAfterASecond();
    }

    std::shared_ptr<nowplayingtest::ScriptedFallbackRunner> media =
        std::make_shared<nowplayingtest::ScriptedFallbackRunner>();
    MachineTreeCopy tree;
    std::shared_ptr<ManualClock> clock;
    // Declared last and so destroyed first, while the tree, the clock and the runner it works with
    // still exist.
    std::unique_ptr<PrivilegedMetricsCollector> collector;
};

// Gives null both when the record has no list of readings and when no reading has this id. The
// pointer leads into the metrics passed in, so that record has to outlive it and must not be a
// temporary.
const HelperSensorReading* findReading(const HelperMetrics& metrics, const QString& id) {
    if (!metrics.sensors.readings) return nullptr;
    for (const HelperSensorReading& reading : *metrics.sensors.readings) {
        if (reading.id == id) return &reading;
    }
    return nullptr;
}

// The record survives the contract's writer and reader unchanged.
void expectRoundTrip(const HelperMetrics& metrics) {
    const auto encoded = HelperCodec::encode(metrics);
    // A failed ASSERT leaves only this function, before the missing value is dereferenced; the
    // calling test goes on with its next line.
    ASSERT_TRUE(encoded.ok()) << encoded.error.toStdString();
    const auto decoded = HelperCodec::decode<HelperMetrics>(*encoded.value);
    ASSERT_TRUE(decoded.ok()) << decoded.error.toStdString();
    EXPECT_EQ(*decoded.value, metrics);
}

// The record expected when no source serves Now Playing, whether it was switched off or nobody
// answers. The volume is then 0.5 rather than 0, so a reader has to look at available before using
// it.
void expectNothingPlaying(const HelperNowPlayingMetrics& nowPlaying) {
    EXPECT_FALSE(nowPlaying.available);
    EXPECT_FALSE(nowPlaying.hasTrack);
    EXPECT_FALSE(nowPlaying.isPlaying);
    EXPECT_TRUE(nowPlaying.title.isEmpty());
    EXPECT_TRUE(nowPlaying.appName.isEmpty());
    EXPECT_FALSE(nowPlaying.artworkData.has_value());
    EXPECT_DOUBLE_EQ(nowPlaying.volume, 0.5);
    EXPECT_FALSE(nowPlaying.unavailableReason.has_value());
}

} // namespace

// --- conversion of hand-made snapshots

TEST(PrivilegedMetricsConversion, CopiesFiguresAndLeavesOutWhatWasNotRead) {
    DiskSnapshot disk;
    disk.readMBs = 12.5;
    disk.writeMBs = 3.25;
    disk.iops = 410;
    disk.totalGB = 500;  // capacity is not part of the record
    HelperDiskMetrics d = helperDiskMetrics(disk);
    // smartOK was not set and is sent as nullopt, which keeps an unknown drive health apart from
    // the false of a failing one further down. ioAvailable has a plain default of false and is
    // sent as such.
    EXPECT_EQ(d, (HelperDiskMetrics{12.5, 3.25, 410, std::nullopt, false}));
    disk.smartOK = false;
    disk.ioAvailable = true;
    d = helperDiskMetrics(disk);
    EXPECT_EQ(d.smartOK, std::optional<bool>(false));
    EXPECT_EQ(d.ioAvailable, std::optional<bool>(true));

    BatterySnapshot battery;
    battery.present = true;
    battery.chargePct = 75;
    // The value -1 is passed on as it is, not turned into a missing one or into 0. A default
    // snapshot gives the same -1 below, so readers of the record have to expect it.
    battery.timeRemainingMin = -1;
    battery.watts = 7.4;
    battery.cycleCount = 143;
    battery.healthPct = 90;
    battery.condition = QStringLiteral("Normal");
    battery.tempC = 31.2;
    battery.stateText = QStringLiteral("On battery");
    battery.batteryWatts = -7.4;
    battery.discharging = true;
    battery.isOnBatteryPower = true;
    // The 60 W of the adapter have no counterpart in the expected record below; the field is set
    // to show that it does not leak into watts, which stays 7.4.
    battery.adapterWatts = 60;
    EXPECT_EQ(helperBatteryMetrics(battery),
              (HelperBatteryMetrics{true, 75, false, -1, 7.4, 143, 90, QStringLiteral("Normal"), 31.2,
                                    QStringLiteral("On battery"), -7.4, true}));
    // Without a battery the two power figures are still sent.
    const HelperBatteryMetrics none = helperBatteryMetrics(BatterySnapshot{});
    EXPECT_EQ(none.batteryWatts, std::optional<double>(0));
    EXPECT_EQ(none.discharging, std::optional<bool>(false));
    EXPECT_EQ(none.timeRemainingMin, -1);

    GPUSnapshot gpu;
    gpu.util = 37;
    gpu.utilAvailable = true;
    gpu.vramUsedGB = 3.5;
    // The flag decides, not the number: with 3.5 GB filled in but the flag off, memoryInUseGB is
    // left out, and once the flag is on the same 3.5 is sent.
    gpu.memoryAvailable = false;
    gpu.tempC = 99;  // the GPU's own figure is not the one sent
    gpu.watts = 45;
    SensorsSnapshot sensors;
    // Differs from the 99 in the GPU snapshot, so the expected 56.5 can only have come from the
    // sensors.
    sensors.gpuTempC = 56.5;
    HelperGPUMetrics g = helperGPUMetrics(gpu, sensors);
    EXPECT_EQ(g, (HelperGPUMetrics{37, true, 56.5, 45, std::nullopt, std::nullopt}));
    gpu.memoryAvailable = true;
    gpu.coreDesc = QStringLiteral("Intel Iris Xe Graphics");
    g = helperGPUMetrics(gpu, sensors);
    EXPECT_EQ(g.memoryInUseGB, std::optional<double>(3.5));
    EXPECT_EQ(g.coreDescription, std::optional<QString>(QStringLiteral("Intel Iris Xe Graphics")));
}

TEST(PrivilegedMetricsConversion, SensorsWithEveryUnitAndSection) {
    SensorsSnapshot sensors;
    sensors.cpuTempC = 52;
    sensors.gpuTempC = 48;
    sensors.cpuHottestC = 61;
    // This flag holds back only the hottest figure: 61 is left out, while the plain 52 and 48 are
    // still copied. Once the flag is set below, the 61 appears.
    sensors.cpuTempAvailable = false;
    // A fan entry of -1 is copied unchanged and keeps its place, so the positions in the list
    // still match the fans and the count stays 2.
    sensors.fanRPMs = {1210, -1};
    sensors.fanCount = 2;
    // The count is copied and not worked out from the readings, which is why 9 is expected
    // although the list is empty.
    sensors.sensorCount = 9;
    sensors.thermalPressure = QStringLiteral("fair");
    sensors.discovering = true;
    sensors.extra = {NamedValue{QStringLiteral("SSD"), 38.85, QStringLiteral("°C")}};

    HelperSensorsMetrics s = helperSensorsMetrics(sensors);
    EXPECT_FALSE(s.cpuHottestC.has_value());  // not a real reading
    EXPECT_FALSE(s.readingAt.has_value());
    EXPECT_EQ(s.discovering, std::optional<bool>(true));
    ASSERT_TRUE(s.readings.has_value());  // an empty list, not a missing one
    EXPECT_TRUE(s.readings->isEmpty());
    EXPECT_EQ(s.fanRPMs, (QList<std::int64_t>{1210, -1}));
    EXPECT_EQ(s.fanCount, 2);
    EXPECT_EQ(s.sensorCount, 9);
    EXPECT_EQ(s.thermalPressure, QStringLiteral("fair"));
    EXPECT_EQ(s.extra, (QList<HelperNamedMetric>{{QStringLiteral("SSD"), 38.85, QStringLiteral("°C")}}));
    EXPECT_DOUBLE_EQ(s.cpuTempC, 52);
    EXPECT_DOUBLE_EQ(s.gpuTempC, 48);

    sensors.cpuTempAvailable = true;
    sensors.readingAt = Date::fromUnix(1'700'000'000.25);
    struct Case {
        SensorUnit unit;
        SensorReading::Section section;
        const char* unitText;
        const char* sectionText;
    };
    // Celsius occurs in two sections and the power section holds three units, so neither text can
    // be derived from the other. Each row checks both against the texts the contract uses.
    const Case cases[] = {
        {SensorUnit::celsius, SensorReading::Section::temperatures, "celsius", "temperatures"},
        {SensorUnit::celsius, SensorReading::Section::drives, "celsius", "drives"},
        {SensorUnit::rpm, SensorReading::Section::fans, "rpm", "fans"},
        {SensorUnit::watts, SensorReading::Section::power, "watts", "power"},
        {SensorUnit::volts, SensorReading::Section::power, "volts", "power"},
        {SensorUnit::amps, SensorReading::Section::power, "amps", "power"},
    };
    sensors.readings.clear();
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        // Only the fan row, index 2, gets a maximum. The loop at the end then shows that a maximum
        // stays with its own reading and is missing from the other five.
        const std::optional<double> maximum = i == 2 ? std::optional<double>(3300) : std::nullopt;
        // The id, name and value all carry the index, for example id3, Name 3 and 13.0, so a
        // swapped or dropped reading shows up in the comparison.
        sensors.readings.push_back(SensorReading{QStringLiteral("id%1").arg(i), QStringLiteral("Name %1").arg(i),
                                                 cases[i].unit, 10.0 + i, cases[i].section, maximum});
    }

    s = helperSensorsMetrics(sensors);
    EXPECT_EQ(s.cpuHottestC, std::optional<double>(61));
    ASSERT_TRUE(s.readingAt.has_value());
    EXPECT_DOUBLE_EQ(*s.readingAt, 1'700'000'000.25);  // seconds since 1970, not since 2001
    ASSERT_EQ(s.readings->size(), static_cast<qsizetype>(std::size(cases)));
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        const HelperSensorReading& r = s.readings->at(i);
        EXPECT_EQ(r.id, QStringLiteral("id%1").arg(i));
        EXPECT_EQ(r.name, QStringLiteral("Name %1").arg(i));
        EXPECT_EQ(r.unit, QLatin1String(cases[i].unitText));
        EXPECT_EQ(r.section, QLatin1String(cases[i].sectionText));
        EXPECT_DOUBLE_EQ(r.value, 10.0 + i);
        EXPECT_EQ(r.maximum.has_value(), i == 2) << i;
    }
}

TEST(PrivilegedMetricsConversion, NowPlayingIsAvailableOnlyWhenServed) {
    NowPlayingSnapshot playing;
    playing.hasTrack = true;
    playing.available = true;
    playing.title = QStringLiteral("Song");
    playing.artist = QStringLiteral("Artist");
    playing.album = QStringLiteral("Album");
    // The length is given explicitly: the escape is one byte, followed by three letters and two
    // line-end bytes, six in all. The bytes only have to come through unchanged and need not form
    // a whole picture.
    playing.artworkPNG = QByteArray("\x89PNG\r\n", 6);
    playing.positionSec = 61.5;
    playing.durationSec = 200;
    playing.isPlaying = true;
    playing.volume = 0.8;
    playing.appName = QStringLiteral("Player");

    const HelperNowPlayingMetrics served = helperNowPlayingMetrics(playing, true);
    EXPECT_EQ(served, (HelperNowPlayingMetrics{true, true, QStringLiteral("Song"), QStringLiteral("Artist"),
                                               QStringLiteral("Album"), QByteArray("\x89PNG\r\n", 6), 61.5, 200, true,
                                               0.8, QStringLiteral("Player"), std::nullopt}));
    // The snapshot itself says available, but the second argument overrules it.
    EXPECT_FALSE(helperNowPlayingMetrics(playing, false).available);

    // The reason has to reach the record even though nothing is available; without one, as in the
    // last check, the field stays empty.
    NowPlayingSnapshot refused = NowPlayingSnapshot::unavailable();
    refused.unavailableReason = QStringLiteral("Automation was refused.");
    EXPECT_EQ(helperNowPlayingMetrics(refused, true).unavailableReason,
              std::optional<QString>(QStringLiteral("Automation was refused.")));
    expectNothingPlaying(helperNowPlayingMetrics(NowPlayingSnapshot::unavailable(), true));
}

// --- the collector over recorded machines

TEST(PrivilegedMetricsCollector, LaptopWithBatteryFansAndDiskActivity) {
    CollectorOnMachine laptop("machines/laptop");
    // Whole disk nvme0n1 and one of its partitions, which must not count twice.
    laptop.tree.write(QStringLiteral("proc/diskstats"),
                      " 259 0 nvme0n1 100 0 1000 0 50 0 2000 0 0 0 0 0 0 0 0 0 0\n"
                      " 259 1 nvme0n1p1 100 0 1000 0 50 0 2000 0 0 0 0 0 0 0 0 0 0\n");
    const HelperMetrics first = laptop.sampleAfterASecond();
    EXPECT_EQ(first.disk.ioAvailable, std::optional<bool>(false));  // only a baseline so far
    EXPECT_DOUBLE_EQ(first.disk.readMBs, 0);
    ASSERT_TRUE(first.sensors.readings.has_value());

    // The disk file stays the same during these five seconds, so the counters do not move while
    // the baseline's time does. The next difference therefore covers one second and not six.
    laptop.settledSample();
    // One second later: 2,000,000 sectors read, 1,000,000 written, 300 operations.
    laptop.tree.write(QStringLiteral("proc/diskstats"),
                      " 259 0 nvme0n1 300 0 2001000 0 150 0 1002000 0 0 0 0 0 0 0 0 0 0\n"
                      " 259 1 nvme0n1p1 300 0 2001000 0 150 0 1002000 0 0 0 0 0 0 0 0 0 0\n");
    const HelperMetrics m = laptop.sampleAfterASecond();

    EXPECT_DOUBLE_EQ(m.sampledAt, laptop.wallUnix());
    EXPECT_EQ(m.disk.ioAvailable, std::optional<bool>(true));
    // The file went from 1000 to 2001000 sectors read, and 2000000 sectors of 512 bytes in one
    // second make 1024 MB/s. Writing went from 2000 to 1002000 sectors, which makes 512 MB/s.
    // Counting the partition as well would double both.
    EXPECT_DOUBLE_EQ(m.disk.readMBs, 2000000.0 * 512 / 1e6);
    EXPECT_DOUBLE_EQ(m.disk.writeMBs, 1000000.0 * 512 / 1e6);
    // Reads rose from 100 to 300 and writes from 50 to 150, so 200 + 100 operations in one second.
    EXPECT_DOUBLE_EQ(m.disk.iops, 300);

    EXPECT_TRUE(m.battery.present);
    EXPECT_DOUBLE_EQ(m.battery.chargePct, 75);
    EXPECT_EQ(m.battery.cycleCount, 143);
    EXPECT_DOUBLE_EQ(m.battery.healthPct, 90);
    EXPECT_EQ(m.battery.stateText, QStringLiteral("On battery"));
    EXPECT_EQ(m.battery.timeRemainingMin, 311);
    // The sign carries the direction: negative while the battery is being drained, in step with
    // discharging below.
    EXPECT_EQ(m.battery.batteryWatts, std::optional<double>(-7.421));
    EXPECT_EQ(m.battery.discharging, std::optional<bool>(true));

    // False shows that the settling rounds were enough; the sensor checks below rely on a finished
    // discovery.
    EXPECT_EQ(m.sensors.discovering, std::optional<bool>(false));
    EXPECT_EQ(m.sensors.cpuHottestC, std::optional<double>(61));
    EXPECT_EQ(m.sensors.fanRPMs, QList<std::int64_t>{2950});
    EXPECT_EQ(m.sensors.fanCount, 1);
    EXPECT_TRUE(m.sensors.readingAt.has_value());
    const HelperSensorReading* package = findReading(m, QStringLiteral("Tc00"));
    ASSERT_NE(package, nullptr);
    EXPECT_EQ(package->unit, QStringLiteral("celsius"));
    EXPECT_EQ(package->section, QStringLiteral("temperatures"));
    EXPECT_DOUBLE_EQ(package->value, 58);
    const HelperSensorReading* fan = findReading(m, QStringLiteral("fan0"));
    ASSERT_NE(fan, nullptr);
    EXPECT_EQ(fan->unit, QStringLiteral("rpm"));
    EXPECT_EQ(fan->section, QStringLiteral("fans"));
    const HelperSensorReading* drive = findReading(m, QStringLiteral("drive-nvme0n1"));
    ASSERT_NE(drive, nullptr);
    EXPECT_EQ(drive->section, QStringLiteral("drives"));

    // The laptop's GPU is an Intel one without a temperature sensor or memory figures.
    EXPECT_DOUBLE_EQ(m.gpu.temperatureC, m.sensors.gpuTempC);
    EXPECT_FALSE(m.gpu.memoryInUseGB.has_value());
    EXPECT_EQ(m.gpu.coreDescription, std::optional<QString>(QStringLiteral("Intel Iris Xe Graphics")));

    // This collector was made without Now Playing, so the section keeps its resting values.
    expectNothingPlaying(m.nowPlaying);
    expectRoundTrip(m);
}

TEST(PrivilegedMetricsCollector, DesktopWithoutBatteryButWithGraphicsCard) {
    CollectorOnMachine desktop("machines/desktop", true);
    const HelperMetrics m = desktop.settledSample();

    EXPECT_FALSE(m.battery.present);
    EXPECT_EQ(m.battery.batteryWatts, std::optional<double>(0));
    EXPECT_EQ(m.battery.discharging, std::optional<bool>(false));
    EXPECT_EQ(m.disk.ioAvailable, std::optional<bool>(false));  // the tree has no disk counters

    EXPECT_EQ(m.sensors.fanRPMs, (QList<std::int64_t>{1210, 1123, 856}));
    // The mean of two temperatures, 52 and 61, which gives 56.5. The GPU section further down must
    // repeat this figure rather than work out its own.
    EXPECT_DOUBLE_EQ(m.sensors.gpuTempC, (52 + 61) / 2.0);
    const HelperSensorReading* fan = findReading(m, QStringLiteral("fan0"));
    ASSERT_NE(fan, nullptr);
    EXPECT_EQ(fan->maximum, std::optional<double>(3300));
    const HelperSensorReading* gpuPower = findReading(m, QStringLiteral("Pw00"));
    ASSERT_NE(gpuPower, nullptr);
    EXPECT_EQ(gpuPower->unit, QStringLiteral("watts"));
    EXPECT_EQ(gpuPower->section, QStringLiteral("power"));

    EXPECT_EQ(m.gpu.utilisationAvailable, std::optional<bool>(true));
    EXPECT_DOUBLE_EQ(m.gpu.utilisation, 37);
    EXPECT_DOUBLE_EQ(m.gpu.temperatureC, (52 + 61) / 2.0);  // the sensors' figure
    EXPECT_EQ(m.gpu.memoryInUseGB, std::optional<double>(3.5));
    EXPECT_EQ(m.gpu.coreDescription, std::optional<QString>(QStringLiteral("AMD Radeon RX 6800/6800 XT / 6900 XT")));

    // Asked for, but no media source answers here.
    expectNothingPlaying(m.nowPlaying);
    expectRoundTrip(m);
}

TEST(PrivilegedMetricsCollector, BareMachineIsUnavailableEverywhereWithoutFailing) {
    CollectorOnMachine bare("machines/bare");
    const HelperMetrics m = bare.settledSample();
    EXPECT_FALSE(m.battery.present);
    EXPECT_EQ(m.disk.ioAvailable, std::optional<bool>(false));
    // An empty list together with a finished discovery says that the machine has no sensors. A
    // missing list would leave that open.
    EXPECT_EQ(m.sensors.readings, std::optional<QList<HelperSensorReading>>(QList<HelperSensorReading>{}));
    EXPECT_EQ(m.sensors.discovering, std::optional<bool>(false));
    EXPECT_FALSE(m.sensors.cpuHottestC.has_value());
    EXPECT_FALSE(m.sensors.readingAt.has_value());
    // With no sensor to judge by, the text is still filled in, and as the calm value.
    EXPECT_EQ(m.sensors.thermalPressure, QStringLiteral("nominal"));
    EXPECT_EQ(m.gpu.utilisationAvailable, std::optional<bool>(false));
    EXPECT_FALSE(m.gpu.memoryInUseGB.has_value());
    EXPECT_FALSE(m.gpu.coreDescription.has_value());
    expectNothingPlaying(m.nowPlaying);
    expectRoundTrip(m);
}

// --- the cache

TEST(PrivilegedMetricsCollector, KeepsARecordForFourTenthsOfASecondOnTheMonotonicClock) {
    CollectorOnMachine bare("machines/bare");
    const Date createdAt = bare.collector->store().now();
    const double start = bare.clock->monotonic;
    // The argument serves as the stamp of the record, while its age is measured on the clock's
    // monotonic time. That is why the test sets the two separately here instead of using
    // advance().
    const HelperMetrics first = bare.collector->sample(1000);
    EXPECT_DOUBLE_EQ(first.sampledAt, 1000);

    bare.clock->monotonic = start + 0.3;
    EXPECT_EQ(bare.collector->sample(1000.3), first);  // sampledAt included
    bare.clock->monotonic = start + 0.399;
    EXPECT_DOUBLE_EQ(bare.collector->sample(1000.399).sampledAt, 1000);

    // The interval ends exactly at 0.4 s: at 0.399 the old record was still returned, here a new
    // one is made. The two cached answers in between did not extend the interval, which runs from
    // when the record was made.
    bare.clock->monotonic = start + 0.4;
    const HelperMetrics second = bare.collector->sample(1000.4);
    EXPECT_DOUBLE_EQ(second.sampledAt, 1000.4);

    // The wall clock set back an hour: within the interval the cached record stays; after it a
    // new record comes, stamped with the earlier time, rather than the old one forever.
    bare.clock->monotonic = start + 0.5;
    // Only 0.1 s after the second record, so it is still cached, and the stamp of an hour earlier
    // is ignored.
    EXPECT_DOUBLE_EQ(bare.collector->sample(1000.5 - 3600).sampledAt, 1000.4);
    // Now 0.5 s after the second record, so a new one is due. An age taken from the wall time
    // would be negative here and would look fresh for another hour.
    bare.clock->monotonic = start + 0.9;
    EXPECT_DOUBLE_EQ(bare.collector->sample(1000.9 - 3600).sampledAt, 1000.9 - 3600);

    // The store's own time and open panel stay as they were made.
    EXPECT_EQ(bare.collector->store().now(), createdAt);
    EXPECT_FALSE(bare.collector->store().openPanel().has_value());
    // Reads started by these samples may still be running; they should end before the copied tree
    // is removed.
    settleBackgroundWork();
}

// --- commands

TEST(PrivilegedMetricsCollector, WithoutNowPlayingEveryMediaCommandIsAnsweredUnavailable) {
    // The list mixes valid commands with ones that an enabled collector refuses, such as a volume
    // that is missing or not a number. All must get the same answer, so the check for Now Playing
    // has to come before any check of the value.
    const HelperCommand commands[] = {
        {HelperCommandKind::playPause, std::nullopt},
        {HelperCommandKind::next, std::nullopt},
        {HelperCommandKind::previous, std::nullopt},
        {HelperCommandKind::setVolume, 1.7},
        {HelperCommandKind::setVolume, std::nullopt},
        {HelperCommandKind::setVolume, std::nan("")},
        {HelperCommandKind::setMediaInterest, 2},
        {HelperCommandKind::setMediaInterest, 2.5},
    };
    const HelperCommandResponse unavailable{
        false, HelperFailure{HelperFailure::Code::unavailable, QStringLiteral("Now Playing is disabled.")}};
    CollectorOnMachine bare("machines/bare", false);
    EXPECT_FALSE(bare.collector->includesNowPlaying());
    for (const HelperCommand& command : commands) {
        // The -99 only labels a missing value in the failure message; it is not sent.
        EXPECT_EQ(bare.collector->perform(command), unavailable)
            << rawValue(command.kind).toStdString() << " " << command.value.value_or(-99);
    }
    bare.collector->releaseMediaInterest();
    // With Now Playing off, releasing leaves the override unset. That differs from
    // MediaInterest::none, which an enabled collector sets.
    EXPECT_FALSE(bare.collector->nowPlaying().interestOverride());
    expectNothingPlaying(bare.sampleAfterASecond().nowPlaying);
    bare.collector->stop();
    bare.collector->stop();  // stopping twice is harmless
}

TEST(PrivilegedMetricsCollector, MediaCommandTable) {
    using nowplayingtest::okRecord;
    CollectorOnMachine machine("machines/bare", true);
    const NowPlayingProvider& provider = machine.collector->nowPlaying();
    // Started with no interest: the fallback runs but asks nobody.
    EXPECT_EQ(provider.interestOverride(), MediaInterest::none);
    // Without an adapter the provider turns to the fallback, and this may need the event loop. The
    // rest of the test depends on it, because the scripted runner only serves the fallback.
    ASSERT_TRUE(waitUntil([&] { return provider.fallbackActive(); }));
    // The player and its song are set up while the interest is still none, so the poll that
    // follows raising it already finds them.
    machine.media->setRunning({FallbackApp::music});
    machine.media->setRecord(FallbackApp::music, okRecord(QStringLiteral("playing"), QStringLiteral("Song")));

    const HelperCommandResponse ok{true, std::nullopt};
    const auto invalid = [](const char* text) {
        return HelperCommandResponse{false, HelperFailure{HelperFailure::Code::invalidCommand, QString::fromUtf8(text)}};
    };
    // The value is rounded to a whole number, and 0 to 2 are accepted: 2.5 becomes 3 and is
    // refused, like 3 and -1. NaN and 1e300 fit no integer, so they have to be turned away before
    // any conversion.
    for (const double value : {3.0, -1.0, 2.5, std::nan(""), 1e300}) {
        EXPECT_EQ(machine.collector->perform({HelperCommandKind::setMediaInterest, value}), invalid("Interest is missing."))
            << value;
    }
    EXPECT_EQ(machine.collector->perform({HelperCommandKind::setMediaInterest, std::nullopt}),
              invalid("Interest is missing."));
    // None of the refused commands may have changed the interest, which would have started the
    // polling.
    EXPECT_TRUE(machine.media->polls().empty());
    // Raising the interest polls at once.
    EXPECT_EQ(machine.collector->perform({HelperCommandKind::setMediaInterest, 1.6}), ok);
    EXPECT_EQ(provider.interestOverride(), MediaInterest::foreground);
    ASSERT_TRUE(waitUntil([&] { return machine.collector->store().nowPlaying().title == QStringLiteral("Song"); }));
    EXPECT_EQ(machine.collector->perform({HelperCommandKind::setMediaInterest, 1}), ok);
    EXPECT_EQ(provider.interestOverride(), MediaInterest::background);

    // A volume that is missing or not a number is refused, whereas one outside 0 to 1 is accepted
    // and clamped: 1.7 is sent as 100 and -0.2 as 0.
    EXPECT_EQ(machine.collector->perform({HelperCommandKind::setVolume, std::nullopt}), invalid("Volume is missing."));
    EXPECT_EQ(machine.collector->perform({HelperCommandKind::setVolume, std::nan("")}), invalid("Volume is missing."));
    EXPECT_EQ(machine.collector->perform({HelperCommandKind::setVolume, 1.7}), ok);
    EXPECT_EQ(machine.collector->perform({HelperCommandKind::setVolume, -0.2}), ok);
    EXPECT_EQ(machine.collector->perform({HelperCommandKind::next, std::nullopt}), ok);
    // The answer ok comes back before the player has been commanded, so the test has to wait.
    // Three are expected, because the two refused volumes must not reach the player.
    ASSERT_TRUE(waitUntil([&] { return machine.media->commands().size() == 3; }));
    const std::vector<std::pair<FallbackApp, QString>> sent{
        {FallbackApp::music, QStringLiteral("set sound volume to 100")},
        {FallbackApp::music, QStringLiteral("set sound volume to 0")},
        {FallbackApp::music, QStringLiteral("next track")}};
    EXPECT_EQ(machine.media->commands(), sent);

    machine.collector->releaseMediaInterest();
    // Releasing goes back to no interest and keeps the override in place, so polling stops while
    // the fallback stays active until stop().
    EXPECT_EQ(provider.interestOverride(), MediaInterest::none);
    machine.collector->stop();
    EXPECT_FALSE(provider.fallbackActive());
}

TEST(PrivilegedMetricsCollector, MediaAdapterIsFoundBesideTheServedApplication) {
    QTemporaryDir dir;
    // Two sibling folders, app and helper, with the adapter only in app. The lookups below start
    // from either side.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("app")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("helper")));
    const QString adapter = dir.filePath(QStringLiteral("app/kestrevane-media-adapter"));
    QFile file(adapter);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(locateServedMediaAdapter({}, dir.filePath(QStringLiteral("helper"))));  // not executable
    // Works on the closed file through its name. The file is empty, so the executable permission
    // is what makes it count.
    file.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    // With no application path given, the search goes from the helper's folder to the app folder
    // beside it.
    EXPECT_EQ(locateServedMediaAdapter({}, dir.filePath(QStringLiteral("helper"))), QFileInfo(adapter).absoluteFilePath());
    // With an application path the adapter is looked for in that file's folder. The application
    // file itself was not created, and the helper folder given does not exist, so neither is
    // needed.
    EXPECT_EQ(locateServedMediaAdapter(dir.filePath(QStringLiteral("app/kestrevane")), QStringLiteral("/nowhere")),
              adapter);
    // The application's folder holds no adapter, and the adapter in the app folder next to it is
    // not taken. Nor is the one below dir.path(), since the search looks beside the helper's
    // folder and not inside it.
    EXPECT_FALSE(locateServedMediaAdapter(dir.filePath(QStringLiteral("helper/kestrevane")), dir.path()));
}
