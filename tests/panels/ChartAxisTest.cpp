// The axis rules of the metric panels' charts, with the worked numbers.
#include "core/MetricStore.h"
#include "panels/MetricChartSeries.h"
#include "support/NonFinite.h"
#include "theme/ChartAxis.h"

#include <gtest/gtest.h>

#include <limits>

using namespace kestrevane;

namespace {

double ceiling(std::vector<double> samples, double floor) { return niceAxisCeiling(samples, floor); }
} // namespace

TEST(NiceAxisCeiling, WorkedNumbers) {
    EXPECT_DOUBLE_EQ(ceiling({}, 320), 320);
    EXPECT_DOUBLE_EQ(ceiling({300}, 320), 400);   // 330 -> 4 x 100
    EXPECT_DOUBLE_EQ(ceiling({50}, 30), 60);      // 55 -> 6 x 10
    EXPECT_DOUBLE_EQ(ceiling({90.9}, 30), 100);   // 99.99 -> 1 x 100
    EXPECT_DOUBLE_EQ(ceiling({100}, 100), 120);   // 110 -> 1.2 x 100
    EXPECT_DOUBLE_EQ(ceiling({80, notANumber, infinity, -infinity}, 30), 100); // 88 -> 1 x 100; the rest skipped
    EXPECT_DOUBLE_EQ(ceiling({notANumber}, 30), 30);
    EXPECT_DOUBLE_EQ(ceiling({730}, 0), 1000);    // 803 -> past 8 x 100: 10 x 100
    EXPECT_DOUBLE_EQ(ceiling({2}, 0), 2.5);       // 2.2 -> 2.5 x 1
}

TEST(ChartDomain, WorkedNumbers) {
    using R = std::pair<double, double>;
    EXPECT_EQ(chartDomain(std::vector<double>{}), R(30, 100));
    EXPECT_EQ(chartDomain(std::vector<double>{25, 60}), R(20, 100));
    EXPECT_EQ(chartDomain(std::vector<double>{45, 95}), R(30, 120)); // 104.5 -> 1.2 x 100
    EXPECT_EQ(chartDomain(std::vector<double>{3}), R(0, 100));
    EXPECT_EQ(chartDomain(std::vector<double>{-12, 40}), R(0, 100)); // never below 0
    EXPECT_EQ(chartDomain(std::vector<double>{notANumber, 55}), R(30, 100));
}

TEST(MetricChartSeries, ByModule) {
    MetricStore store;
    CPUSnapshot cpu;
    cpu.eCores = 0;
    store.setCpu(cpu);
    EXPECT_FALSE(metricChartSeries(ModuleID::cpu, store).hasSecondary());
    cpu.eCores = 4;
    store.setCpu(cpu);
    const auto withE = metricChartSeries(ModuleID::cpu, store);
    EXPECT_EQ(withE.secondaryKey, HistoryKey::cpuEfficiency);
    EXPECT_DOUBLE_EQ(withE.secondaryMax, 100);

    // The network axis never drops below 100; a peak of 1000 gives 1150.
    EXPECT_DOUBLE_EQ(metricChartSeries(ModuleID::net, store).primaryMax, 100);
    store.push(HistoryKey::dn, 40);
    store.push(HistoryKey::up, 1000);
    const auto net = metricChartSeries(ModuleID::net, store);
    EXPECT_DOUBLE_EQ(net.primaryMax, 1150);
    EXPECT_DOUBLE_EQ(net.secondaryMax, 1150);

    // The disk shares one axis for reads and writes, floor 320.
    store.push(HistoryKey::dskR, 10);
    store.push(HistoryKey::dskW, 300);
    EXPECT_DOUBLE_EQ(metricChartSeries(ModuleID::dsk, store).primaryMax, 400);

    // Sensors: the domain of the temperatures, two seconds a sample.
    store.push(HistoryKey::tmp, 25);
    store.push(HistoryKey::tmp, 60);
    const auto sensors = metricChartSeries(ModuleID::sen, store);
    EXPECT_DOUBLE_EQ(sensors.primaryMin, 20);
    EXPECT_DOUBLE_EQ(sensors.primaryMax, 100);
    EXPECT_DOUBLE_EQ(sensors.secondsPerSample, 2);

    store.push(HistoryKey::watts, 50);
    EXPECT_DOUBLE_EQ(metricChartSeries(ModuleID::bat, store).primaryMax, 60);

    // The fan speed and GPU temperature panels chart the temperatures, power draw the watts and
    // disk activity the disk's reads and writes, each on that panel's axis.
    const std::pair<ModuleID, ModuleID> borrowed[] = {{ModuleID::fan, ModuleID::sen},
                                                      {ModuleID::gpuTemp, ModuleID::sen},
                                                      {ModuleID::power, ModuleID::bat},
                                                      {ModuleID::diskIO, ModuleID::dsk}};
    for (const auto& [module, reading] : borrowed) {
        SCOPED_TRACE(rawValue(module).toStdString());
        EXPECT_EQ(metricReadingModule(module), reading);
        EXPECT_EQ(metricChartSeries(module, store), metricChartSeries(reading, store));
        EXPECT_NE(metricChartSeries(module, store).primaryKey, HistoryKey::cpu);
    }
}

TEST(MetricChartSeries, AvailabilityAndMessages) {
    MetricStore store;
    EXPECT_FALSE(metricIsAvailable(ModuleID::dsk, store));
    EXPECT_EQ(metricUnavailableMessage(ModuleID::dsk, store), QStringLiteral("Disk capacity hasn't been read yet."));
    // The borrowed panels are available when the reading they show is.
    EXPECT_FALSE(metricIsAvailable(ModuleID::diskIO, store));
    EXPECT_EQ(metricUnavailableMessage(ModuleID::diskIO, store), QStringLiteral("Disk capacity hasn't been read yet."));
    EXPECT_FALSE(metricIsAvailable(ModuleID::fan, store));
    EXPECT_FALSE(metricIsAvailable(ModuleID::power, store));
    SensorsSnapshot sensors;
    sensors.discovering = true;
    store.setSensors(sensors);
    EXPECT_EQ(metricUnavailableMessage(ModuleID::sen, store), QStringLiteral("Reading sensors…"));
    EXPECT_EQ(metricUnavailableMessage(ModuleID::fan, store), QStringLiteral("Reading sensors…"));
    EXPECT_EQ(metricUnavailableMessage(ModuleID::bat, store),
              QStringLiteral("This computer has no built-in battery. Connected keyboards, mice, touchpads and "
                             "headphones appear here."));
    // Without temperatures, the fan speed panel of a fanless computer says what its strip item says.
    const struct {
        ModuleID module;
        int fans;
        const char* message;
    } sensorCases[] = {
        {ModuleID::sen, 0, "Temperatures aren't available on this computer."},
        {ModuleID::sen, 2, "Temperatures aren't available on this computer."},
        {ModuleID::gpuTemp, 0, "Temperatures aren't available on this computer."},
        {ModuleID::fan, 0, "This computer has no fans."},
        {ModuleID::fan, 1, "Temperatures aren't available on this computer."},
    };
    for (const auto& c : sensorCases) {
        SensorsSnapshot read;
        read.fanCount = c.fans;
        store.setSensors(read);
        EXPECT_EQ(metricUnavailableMessage(c.module, store), QString::fromUtf8(c.message))
            << rawValue(c.module).toStdString() << " with " << c.fans << " fans";
    }
    DiskSnapshot disk;
    disk.ioAvailable = false;
    store.setDisk(disk);
    EXPECT_FALSE(metricChartShown(ModuleID::dsk, store));
    EXPECT_TRUE(metricChartShown(ModuleID::cpu, store));
}
