#pragma once
// The Linux generation of the sensor catalogue: names the hwmon channels of this machine as
// four-character keys whose first letter is the kind (T temperature, P power, V voltage,
// I current; fans get the fan keys of the key layer), with a role and a display name taken
// from the chip and the channel label (coretemp package and cores, k10temp Tctl/Tccd, amdgpu
// edge/junction/mem, nvme Composite, acpitz, Wi-Fi cards, laptop and board fan chips).
#include "platform/HwmonReader.h"
#include "samplers/SensorCatalogue.h"

#include <map>
#include <utility>
#include <vector>

namespace kestrevane::SensorCatalog {

// The kind of each processor core, by (package id, core id), as coretemp numbers its cores.
enum class CoreKind { performance, efficiency };
using CoreKinds = std::map<std::pair<int, int>, CoreKind>;

struct LinuxChannelKey {
    Key key;
    platform::HwmonChannel channel;
};

struct LinuxLayout {
    std::vector<LinuxChannelKey> catalogue;   // named keys with roles, in chip and channel order
    std::vector<LinuxChannelKey> ssd;         // NVMe composite temperatures as "TH0x", "TH1x" …
    std::vector<platform::HwmonChannel> fans; // every fan channel, in chip and channel order
};

// Builds the layout from the chips (in hwmon order) and the core kinds (empty on machines
// that are not hybrid: every core is then a plain "CPU Core").
LinuxLayout linuxLayout(const std::vector<platform::HwmonChip>& chips, const CoreKinds& coreKinds);

// Reads the core kinds of a hybrid machine from sysfs (cpuN/topology core_id and
// physical_package_id, cpu_core / cpu_atom lists); empty when the machine is not hybrid.
CoreKinds readCoreKinds(const QString& sysRoot);

} // namespace kestrevane::SensorCatalog
