#pragma once
// What is known in advance about sensor keys: the roles of the keys of each Apple-silicon chip
// generation, the keys they all share, the Linux generation that names hwmon channels, the
// display names of the readings, and the chip identity from the processor brand.
#include "core/SensorReading.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace kestrevane::SensorCatalog {

// Roles, in order. The first three are processor-core roles, systemPower / powerRail /
// powerBusCurrent the power roles; all others (cpuPackage and other included, which only the
// Linux generation uses) are temperature roles.
enum class Role {
    performanceCore,
    efficiencyCore,
    superCore,
    gpu,
    memory,
    airflow,
    palmRest,
    wifi,
    battery,
    systemPower,
    powerRail,
    powerBusCurrent,
    cpuPackage,
    other,
};

bool isProcessorCore(Role role);
bool isPower(Role role);

struct Key {
    QString key;  // the four-character key
    Role role = Role::other;
    QString name; // display name; empty: the role's name with a running number where it has one

    friend bool operator==(const Key&, const Key&) = default;
};

enum class Variant { base, pro, max, ultra };

struct ChipIdentity {
    int generation = 0; // 1, 2, … for Apple silicon
    Variant variant = Variant::base;

    friend bool operator==(const ChipIdentity&, const ChipIdentity&) = default;
};

// The chip identity from a processor brand text ("Apple M2 Max" -> 2, max); absent for any
// other processor.
std::optional<ChipIdentity> parseBrand(const QString& brand);

// The generation's keys followed by the common keys; empty for no identity or an unknown
// generation.
std::vector<Key> keys(const std::optional<ChipIdentity>& identity);

// The keys every generation shares (built once).
const std::vector<Key>& commonKeys();

std::vector<Key> makeKeys(const std::vector<QString>& texts, Role role);

// The named readings of the keys that have a value, in order, followed by the processor-core
// average ("cpu-average") and the battery average ("battery") when such keys are present.
std::vector<SensorReading> readings(const std::vector<std::pair<Key, double>>& valued);

} // namespace kestrevane::SensorCatalog
