#pragma once
// Two machines for the panel tests and contact sheets, shared by every panel test in this folder:
//  - `laptop`: every hardware reading present, as on a hybrid laptop charging on its adapter
//    (8 performance + 4 efficiency logical CPUs with per-core loads, a discrete GPU, memory under
//    some pressure with swapping, three volumes, Wi-Fi, temperatures, two fans, a charging battery,
//    two peripherals) and a full minute of every history ring;
//  - `unavailable`: what a virtual machine without sensors reads before anything could be measured:
//    no usage, no GPU, no capacity, no link, no sensors, no battery, empty rings.
// Both use a fixed wall time (`fixtureNow`) and Celsius. Use `PanelFixture` for a store and a
// state in one, or `fillStore` on a store of your own. Outside tests/panels (bench/panel_open
// does) compile tests/panels/PanelFixtureStores.cpp in and include "panels/PanelFixtureStores.h"
// with tests/ on the include path.
#include "core/AppState.h"
#include "core/Date.h"
#include "core/MetricStore.h"

namespace panelfixtures {

enum class Machine { laptop, unavailable };

// 2026-12-14 09:41:00 UTC.
kestrevane::Date fixtureNow();

// The snapshots of each machine, for tests that change one field and set it back.
kestrevane::CPUSnapshot cpuOf(Machine machine);
kestrevane::GPUSnapshot gpuOf(Machine machine);
kestrevane::MemSnapshot memOf(Machine machine);
kestrevane::DiskSnapshot diskOf(Machine machine);
kestrevane::NetSnapshot netOf(Machine machine);
kestrevane::SensorsSnapshot sensorsOf(Machine machine);
kestrevane::BatterySnapshot batteryOf(Machine machine);
std::vector<kestrevane::PeripheralBattery> peripheralsOf(Machine machine);

// Sets every hardware snapshot, the peripherals and the wall time; fills every hardware history
// ring with 60 samples for the laptop and resets them for the unavailable machine.
void fillStore(kestrevane::MetricStore& store, Machine machine);

// Sets the settings the panels read: Celsius (independent of the test locale).
void fillState(kestrevane::AppState& state);

// A filled store and a state without persistence.
struct PanelFixture {
    explicit PanelFixture(Machine machine);

    Machine machine;
    kestrevane::MetricStore store;
    kestrevane::AppState state{false};
};

// "laptop" or "unavailable", for sheet names and test traces.
const char* machineName(Machine machine);

} // namespace panelfixtures
