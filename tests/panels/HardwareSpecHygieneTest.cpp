// Whatever a sampler hands over, the hardware panels never show "nan", "inf" or a negative zero,
// and no meter they draw is fed a share that is not a number: each builder is run on the two fixture
// machines and on stores where every figure is NaN, an infinity, a negative zero or a small
// negative number.
#include "PanelFixtureStores.h"
#include "PanelSheetSupport.h"

#include "panels/MetricSpecBuilders.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kestrevane;
using panelfixtures::Machine;

namespace {

// Every double of the laptop's snapshots set to `value` (flags and texts kept).
void poisonStore(MetricStore& store, double value) {
    CPUSnapshot cpu = panelfixtures::cpuOf(Machine::laptop);
    cpu.total = cpu.efficiencyShare = cpu.uptimeSeconds = value;
    cpu.load = {value, value, value};
    for (double& load : cpu.perCore) {
        load = value;
    }
    for (NamedValue& process : cpu.topProcesses) {
        process.value = value;
    }
    store.setCpu(cpu);

    GPUSnapshot gpu = panelfixtures::gpuOf(Machine::laptop);
    gpu.util = gpu.vramUsedGB = gpu.vramTotalGB = gpu.tempC = gpu.watts = value;
    store.setGpu(gpu);

    MemSnapshot mem = panelfixtures::memOf(Machine::laptop);
    mem.usedGB = mem.wiredGB = mem.compressedGB = mem.appGB = mem.cachedGB = mem.freeGB = value;
    mem.pressurePct = mem.swapUsedGB = mem.totalGB = mem.usedPct = value;
    mem.swapInRate = mem.swapOutRate = mem.pageInRate = mem.pageOutRate = value;
    for (NamedValue& app : mem.perApp) {
        app.value = value;
    }
    store.setMem(mem);

    DiskSnapshot disk = panelfixtures::diskOf(Machine::laptop);
    for (VolumeInfo& volume : disk.volumes) {
        volume.totalGB = volume.availableGB = value;
    }
    disk.readMBs = disk.writeMBs = disk.usedGB = disk.freeGB = disk.totalGB = value;
    disk.usedPct = disk.iops = disk.writtenLifetimeTB = value;
    disk.smartOK = true;
    store.setDisk(disk);

    NetSnapshot net = panelfixtures::netOf(Machine::laptop);
    net.downKBs = net.upKBs = net.sessionDownGB = net.sessionUpGB = value;
    store.setNet(net);

    SensorsSnapshot sensors = panelfixtures::sensorsOf(Machine::laptop);
    sensors.gpuTempC = sensors.cpuTempC = value;
    store.setSensors(sensors);
}

// Every text the built MetricSpec shows, and its chart readouts of awkward samples.
std::vector<QString> shownTexts(const MetricSpec& spec) {
    std::vector<QString> texts = panelsheets::specTexts(spec);
    for (const double sample : {std::nan(""), std::numeric_limits<double>::infinity(), -0.0, -0.4, 1e300}) {
        texts.push_back(spec.fmt(sample));
        texts.push_back(spec.fmt2(sample));
    }
    return texts;
}

} // namespace

TEST(HardwareSpecHygiene, NoNotANumberNoNegativeZeroAndMetersInRange) {
    static const QRegularExpression notANumber(QStringLiteral("\\b(nan|inf|infinity)\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
    // A minus sign (hyphen or U+2212) before a zero that has no other digit: "-0", "-0.0", "−0%".
    static const QRegularExpression negativeZero(QStringLiteral("(^|[^\\w.,])[-\u2212]0([.,]0+)?(?![\\d.,]*[1-9])"));
    const double poisons[] = {std::nan(""), std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(), -0.0, -0.4};
    ViewEnvironment environment;
    environment.theme = Theme::environmentDefault();

    const auto check = [&](const char* store, const panelfixtures::PanelFixture& fixture) {
        for (const ModuleID module : {ModuleID::cpu, ModuleID::gpu, ModuleID::mem, ModuleID::dsk, ModuleID::net,
                                      ModuleID::fan, ModuleID::gpuTemp, ModuleID::power, ModuleID::diskIO}) {
            SCOPED_TRACE(std::string(store) + " " + rawValue(module).toStdString());
            const MetricSpec spec = metricSpecFor(module, fixture.store, fixture.state, environment);
            for (const QString& text : shownTexts(spec)) {
                EXPECT_FALSE(notANumber.match(text).hasMatch()) << text.toStdString();
                EXPECT_FALSE(negativeZero.match(text).hasMatch()) << text.toStdString();
            }
            for (const RowSpec& row : spec.rows) {
                // A meter that is not a number would be drawn full.
                if (row.pct) {
                    EXPECT_TRUE(std::isfinite(*row.pct)) << row.label.toStdString();
                }
            }
        }
    };

    for (const Machine machine : {Machine::laptop, Machine::unavailable}) {
        panelfixtures::PanelFixture fixture(machine);
        check(panelfixtures::machineName(machine), fixture);
    }
    for (const double poison : poisons) {
        panelfixtures::PanelFixture fixture(Machine::laptop);
        poisonStore(fixture.store, poison);
        check(QString::number(poison).toStdString().c_str(), fixture);
    }
}
