/*
 * Builds two fixed sets of panel data, a well-filled laptop and a machine on which little could be
 * read, and loads them into a MetricStore. A builder per subsystem assembles one snapshot and
 * returns early for the second machine, leaving untouched fields at their defaults. fillStore
 * gathers the snapshots, sets the clock, resets the series and, for the laptop, pushes a generated
 * history; PanelFixture runs it on its own store and then fixes the preferences. No builder reads
 * the real clock, hardware or a random source, so runs repeat exactly. Several figures appear in
 * more than one place and have to be changed together.
 */
#include "PanelFixtureStores.h"

#include <cmath>

using namespace kestrevane;

namespace panelfixtures {

namespace {

// Any value other than laptop takes the sparse path in the builders, so a third machine would
// silently get that data until they branch on it.
bool isLaptop(Machine machine) { return machine == Machine::laptop; }

// A smooth, deterministic minute of one series between `low` and `high`.
double wave(int i, double low, double high, double phase) {
    // The weights 0.35 and 0.15 add up to 0.5, so the two sines move unit around 0.5 without
    // leaving 0 to 1, and the result stays within low and high. With i = 0 and phase 0 both sines
    // are 0: low 18 and high 64 give the midpoint, 41.
    const double unit = 0.5 + 0.35 * std::sin(i * 0.19 + phase) + 0.15 * std::sin(i * 0.57 + 2 * phase);
    return low + (high - low) * unit;
}

// Leaving out the maximum stores nullopt, a reading without a known limit, which is different from
// a limit of 0.
SensorReading reading(const char* id, const char* name, SensorUnit unit, double value,
                      SensorReading::Section section, std::optional<double> maximum = std::nullopt) {
    return {QString::fromUtf8(id), QString::fromUtf8(name), unit, value, section, maximum};
}

} // namespace

// The one instant used for the store's clock and for the sensors' readingAt, so the readings are
// exactly as old as "now" and no age depends on when the tests run.
Date fixtureNow() {
    return Date::fromUnix(1797241260);
}

const char* machineName(Machine machine) { return isLaptop(machine) ? "laptop" : "unavailable"; }

CPUSnapshot cpuOf(Machine machine) {
    CPUSnapshot cpu;
    cpu.chip = QStringLiteral("12th Gen Intel(R) Core(TM) i7-1260P");
    cpu.coreDesc = QStringLiteral("12-core");
    if (!isLaptop(machine)) {
        // A baseline but no second tick count yet; the topology of a plain VM is unknown.
        cpu.priming = true;
        // Replaces the laptop strings assigned before the branch; without these two lines the
        // sparse machine would carry the laptop's chip and core count.
        cpu.chip = QStringLiteral("Processor");
        cpu.coreDesc = QStringLiteral("2-core");
        return cpu;
    }
    cpu.total = 37.46;
    cpu.efficiencyShare = 9.2;
    cpu.usageAvailable = true;
    // One entry per core, in the same order as coreKinds: the first eight are performance cores,
    // the last four efficiency cores. The twelve entries must keep matching both the kinds and
    // pCores + eCores (8 + 4).
    cpu.perCore = {71.0, 12.5, 64.2, 8.0, 55.9, 3.1, 48.7, 22.4, 18.3, 9.9, 27.6, 4.5};
    cpu.coreKinds.assign(8, CPUCoreKind::performance);
    cpu.coreKinds.insert(cpu.coreKinds.end(), 4, CPUCoreKind::efficiency);
    cpu.pCores = 8;
    cpu.eCores = 4;
    cpu.load = {2.41, 1.87, 1.52};
    // 3 days, 4 hours, 17 minutes and 9 seconds, 274629 seconds in all, so each unit of a
    // formatted uptime is non-zero and distinct.
    cpu.uptimeSeconds = 3 * 86400 + 4 * 3600 + 17 * 60 + 9;
    cpu.processCount = 412;
    cpu.threadCount = 1204;
    cpu.topProcesses = {{QStringLiteral("firefox"), 250.4, {}},
                        {QStringLiteral("gnome-shell"), 48.2, {}},
                        {QStringLiteral("kestrevane-with-a-rather-long-process-name"), 12.5, {}},
                        {QStringLiteral("pipewire"), 3.0, {}},
                        {QStringLiteral("Xwayland"), 1.2, {}}};
    return cpu;
}

GPUSnapshot gpuOf(Machine machine) {
    GPUSnapshot gpu;
    if (!isLaptop(machine)) {
        return gpu;
    }
    gpu.util = 42.5;
    gpu.utilAvailable = true;
    gpu.vramUsedGB = 2.71;
    gpu.vramTotalGB = 8.0;
    gpu.memoryAvailable = true;
    gpu.tempC = 58.4;
    gpu.watts = 12.34;
    gpu.coreDesc = QStringLiteral("AMD Radeon RX 6600M");
    gpu.renderer = QStringLiteral("amdgpu");
    return gpu;
}

MemSnapshot memOf(Machine machine) {
    MemSnapshot mem;
    if (!isLaptop(machine)) {
        return mem; // no statistics read: zero sizes, pressure unavailable, rates unknown
    }
    mem.totalGB = 15.52;
    mem.appGB = 6.84;
    mem.compressedGB = 0.61;
    mem.wiredGB = 2.47;
    // Derived from the three parts so that the breakdown always adds up: 6.84 + 0.61 + 2.47 =
    // 9.92. Cached memory is not counted as used. The percentage below follows as 9.92 / 15.52,
    // about 63.9, which lies inside the ranges of the mem and memUsed histories.
    mem.usedGB = mem.appGB + mem.compressedGB + mem.wiredGB;
    mem.cachedGB = 4.12;
    mem.freeGB = 1.38;
    mem.usedPct = mem.usedGB / mem.totalGB * 100;
    mem.pressurePct = 64;
    mem.pressureLevel = MemoryPressureLevel::warning;
    mem.pressureAvailable = true;
    mem.swapUsedGB = 1.26;
    mem.swapTotalGB = 4;
    mem.perApp = {{QStringLiteral("firefox"), 2.93, {}},
                  {QStringLiteral("code"), 1.41, {}},
                  {QStringLiteral("gnome-shell"), 0.38, {}}};
    mem.swapInRate = 12'800;
    mem.swapOutRate = 450;
    mem.pageInRate = 2'450'000;
    mem.pageOutRate = 380'000;
    return mem;
}

DiskSnapshot diskOf(Machine machine) {
    DiskSnapshot disk;
    if (!isLaptop(machine)) {
        disk.volume = QStringLiteral("/");
        return disk; // capacity not read, no second counter sample
    }
    disk.volumes = {{QStringLiteral("Root"), 494.38, 171.62, true, true},
                    {QStringLiteral("Backup"), 2000.4, 61.1, false, false},
                    {QStringLiteral("data"), 1000.2, 150.0, false, true},
                    {QStringLiteral("SDCARD"), 63.86, 40.2, false, false}};
    disk.readMBs = 48.62;
    disk.writeMBs = 1204.5;
    disk.ioAvailable = true;
    // These totals repeat the Root entry above, and usedGB is written out as 494.38 - 171.62 =
    // 322.76. Only usedPct is computed, about 65.3, so a new capacity means editing the volume and
    // these lines together.
    disk.totalGB = 494.38;
    disk.freeGB = 171.62;
    disk.usedGB = 322.76;
    disk.usedPct = disk.usedGB / disk.totalGB * 100;
    disk.iops = 1843.5;
    disk.volume = QStringLiteral("Root");
    return disk;
}

NetSnapshot netOf(Machine machine) {
    NetSnapshot net;
    if (!isLaptop(machine)) {
        net.linkLabel = QStringLiteral("Not connected");
        return net;
    }
    net.downKBs = 8421.7;
    net.upKBs = 312.4;
    net.rateValid = true;
    net.ip = QStringLiteral("192.168.1.42");
    net.router = QStringLiteral("192.168.1.1");
    net.ssid = QStringLiteral("Kestrel Nest 5G");
    net.interface = QStringLiteral("wlp0s20f3");
    net.sessionDownGB = 3.84;
    net.sessionUpGB = 0.42;
    net.linkLabel = QStringLiteral("Wi-Fi");
    // Signal and noise are both negative levels; their difference, -52 - (-92), gives a margin of
    // 40.
    net.rssi = -52;
    net.txRateMbps = 866;
    net.band = QStringLiteral("5 GHz");
    net.wifiChannel = 36;
    net.wifiChannelWidthMHz = 80;
    net.wifiNoise = -92;
    return net;
}

SensorsSnapshot sensorsOf(Machine machine) {
    SensorsSnapshot sensors;
    if (!isLaptop(machine)) {
        sensors.readingAt = fixtureNow(); // discovery ran and found nothing
        return sensors;
    }
    using S = SensorReading::Section;
    // The summary figures repeat entries of the readings list: 61.5 is the package, 58.4 the GPU
    // edge, 74.0 the hottest core, and the fan speeds are the two fan rows. The GPU and battery
    // temperatures also match those snapshots.
    sensors.cpuTempC = 61.5;
    sensors.gpuTempC = 58.4;
    sensors.cpuTempAvailable = true;
    sensors.fanRPMs = {2450, 1980};
    sensors.fanCount = 2;
    sensors.cpuHottestC = 74.0;
    sensors.readingAt = fixtureNow();
    sensors.thermalPressure = QStringLiteral("fair");
    sensors.extra = {{QStringLiteral("NVMe"), 41.9, QStringLiteral("°C")}};
    // The order is deliberately not sorted by number: core 10 stands before core 2, and both text
    // and numeric sorting can be told apart from leaving the list as it is.
    sensors.readings = {
        reading("cpu-package", "CPU Package", SensorUnit::celsius, 61.5, S::temperatures, 100),
        reading("cpu-core-10", "CPU Core 10", SensorUnit::celsius, 58.0, S::temperatures, 100),
        reading("cpu-core-2", "CPU Core 2", SensorUnit::celsius, 74.0, S::temperatures, 100),
        reading("gpu-edge", "GPU Edge", SensorUnit::celsius, 58.4, S::temperatures),
        reading("battery", "Battery", SensorUnit::celsius, 31.4, S::temperatures),
        reading("nvme0", "Samsung SSD 980 PRO 1TB", SensorUnit::celsius, 41.9, S::drives, 82.8),
        reading("fan-cpu", "CPU Fan", SensorUnit::rpm, 2450, S::fans, 5200),
        reading("fan-gpu", "GPU Fan", SensorUnit::rpm, 1980, S::fans, 4800),
        reading("power-cpu", "CPU Package Power", SensorUnit::watts, 14.7, S::power),
        reading("volts-battery", "Battery Voltage", SensorUnit::volts, 16.42, S::power),
        reading("amps-battery", "Battery Current", SensorUnit::amps, 1.47, S::power),
    };
    // Counted from the list, so adding or removing a reading keeps it right; here it is 11.
    sensors.sensorCount = static_cast<int>(sensors.readings.size());
    return sensors;
}

BatterySnapshot batteryOf(Machine machine) {
    BatterySnapshot battery;
    if (!isLaptop(machine)) {
        return battery; // no internal battery, power source unknown
    }
    battery.present = true;
    battery.chargePct = 72;
    battery.isCharging = true;
    battery.timeRemainingMin = 48;
    battery.systemWatts = 18.6;
    // Follows the system's draw of 18.6, not the 24.2 of batteryWatts, so a panel that mixes up
    // the two shows a different figure.
    battery.watts = battery.systemWatts;
    battery.batteryWatts = 24.2;
    battery.cycleCount = 312;
    battery.healthPct = 91.3;
    battery.condition = QStringLiteral("Normal");
    battery.tempC = 31.4;
    battery.stateText = QStringLiteral("Charging");
    battery.isOnBatteryPower = false;
    // The three adapter figures agree with each other: 20 V times 3.25 A is 65 W.
    battery.adapterWatts = 65;
    battery.adapterVolts = 20;
    battery.adapterAmps = 3.25;
    return battery;
}

std::vector<PeripheralBattery> peripheralsOf(Machine machine) {
    if (!isLaptop(machine)) {
        return {};
    }
    PeripheralBattery mouse;
    mouse.name = QStringLiteral("MX Master 3");
    mouse.kind = PeripheralBattery::Kind::mouse;
    mouse.address = QStringLiteral("c4:1b:7a:00:12:9e");
    mouse.percent = 64;
    // The earbuds have separate levels for left, right and case and no single percent or address
    // set, while the mouse has one percent only; together they cover both forms of reading.
    PeripheralBattery buds;
    buds.name = QStringLiteral("Galaxy Buds2");
    buds.kind = PeripheralBattery::Kind::headphones;
    buds.left = 90;
    buds.right = 85;
    buds.caseLevel = 40;
    return {mouse, buds};
}

void fillStore(MetricStore& store, Machine machine) {
    store.setNow(fixtureNow());
    store.setCpu(cpuOf(machine));
    store.setGpu(gpuOf(machine));
    store.setMem(memOf(machine));
    store.setDisk(diskOf(machine));
    store.setNet(netOf(machine));
    store.setSensors(sensorsOf(machine));
    store.setBattery(batteryOf(machine));
    store.setPeripherals(peripheralsOf(machine));
    // Runs after the setters and before the pushes, and for both machines, so the sparse one goes
    // through the reset as well before returning without samples. cxWeek is left as the store had
    // it.
    for (const HistoryKey key : allHistoryKeys) {
        if (key != HistoryKey::cxWeek) {
            store.resetSeries(key);
        }
    }
    if (!isLaptop(machine)) {
        return;
    }
    for (int i = 0; i < MetricStore::ringCapacity; ++i) {
        // Every ninth sample gets a spike of 12, starting with the first: 41 + 12 = 53 at i = 0.
        // The wave ends at 64, so a spike can't pass 76.
        store.push(HistoryKey::cpu, wave(i, 18, 64, 0) + (i % 9 == 0 ? 12 : 0));
        store.push(HistoryKey::cpuEfficiency, wave(i, 4, 20, 1));
        store.push(HistoryKey::gpu, wave(i, 20, 70, 2));
        store.push(HistoryKey::mem, wave(i, 58, 68, 3));
        // Shares phase 3 with mem above, so the percentage and the amount rise and fall together.
        // tmp and tmpHot share phase 9 in the same way, which keeps the hottest value at least 8
        // above the other in every sample.
        store.push(HistoryKey::memUsed, wave(i, 9.4, 10.1, 3));
        store.push(HistoryKey::dskR, wave(i, 0, 180, 4));
        // From i = 51 the series jumps from at most 90 to a flat 1204.5, the snapshot's writeMBs,
        // so the end of the graph agrees with the current figure.
        store.push(HistoryKey::dskW, i > 50 ? 1204.5 : wave(i, 0, 90, 5));
        store.push(HistoryKey::dn, wave(i, 200, 9000, 6));
        store.push(HistoryKey::up, wave(i, 20, 600, 7));
        store.push(HistoryKey::watts, wave(i, 12, 26, 8));
        store.push(HistoryKey::tmp, wave(i, 52, 68, 9));
        store.push(HistoryKey::tmpHot, wave(i, 60, 78, 9));
        store.push(HistoryKey::gpuTmp, wave(i, 50, 62, 10));
        store.push(HistoryKey::fan, wave(i, 1900, 2600, 11));
        // A straight climb, not a wave, as befits a charging battery: i = 10 gives 62.
        store.push(HistoryKey::charge, 60 + i * 0.2);
    }
}

// Sets the unit explicitly so that temperature texts don't depend on the default preference.
void fillState(AppState& state) {
    state.modifyPrefs([](Prefs& prefs) { prefs.temperatureUnit = TemperatureUnit::celsius; });
}

// The store starts on the fixed instant, and the body runs once all members exist, so fillStore
// can read the machine member and fillState the constructed state.
PanelFixture::PanelFixture(Machine machine_)
    : machine(machine_)
    , store(fixtureNow(), nullptr) {
    fillStore(store, machine);
    fillState(state);
}

} // namespace panelfixtures
