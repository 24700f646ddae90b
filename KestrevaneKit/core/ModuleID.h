#pragma once
// The closed list of modules: every menu-bar readout and every dropdown panel belongs to one.
// The raw value is the module's string form everywhere it is stored (state file, JSON).
#include "core/OKLCH.h"

#include <QColor>
#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace kestrevane {

struct ModuleMeta;

// Declaration order is the order of allModuleIDs() and gives each module its ordinal.
enum class ModuleID {
    dash,
    cpu,
    gpu,
    mem,
    dsk,
    net,
    sen,
    bat,
    cc,
    cx,
    mus,
    clk,
    fan,
    gpuTemp,
    power,
    diskIO,
    app,
};

inline constexpr std::size_t moduleIDCount = 17;

// The raw-value string ("dash", "gpuTemp", "diskIO", ...).
QString rawValue(ModuleID id);

// Exact, case-sensitive match against the 17 raw values; anything else gives no module.
std::optional<ModuleID> moduleIDFromRawValue(QStringView raw);

// The index of the module in declaration order.
constexpr int ordinal(ModuleID id) { return static_cast<int>(id); }

// All 17 modules in declaration order.
const std::array<ModuleID, moduleIDCount>& allModuleIDs();

// The module's catalogue row; for `app` (which has none) the name "App" and an empty description.
const ModuleMeta& meta(ModuleID id);

// The module's accent colour. fan and gpuTemp share sen's, power bat's, diskIO dsk's, app clk's.
OKLCH accent(ModuleID id);
// The same accent as an opaque colour, converted once per module.
const QColor& accentColor(ModuleID id);

// The 16 menu-bar modules in the order of a fresh installation (`app` is never part of it).
const std::vector<ModuleID>& defaultModuleOrder();

// The modules a fresh installation keeps out of the menu bar: fan, gpuTemp, power, diskIO.
const std::set<ModuleID>& defaultHiddenModules();

// Whether the module has a menu-bar display mode of its own.
bool offersDisplayModes(ModuleID id);

// Hash of the raw-value string.
std::size_t qHash(ModuleID id, std::size_t seed = 0) noexcept;

// JSON: a single string holding the raw value. Decoding any other value throws
// nlohmann::json::type_error; moduleIDFromJson is the non-throwing form.
void to_json(nlohmann::json& j, ModuleID id);
void from_json(const nlohmann::json& j, ModuleID& id);
std::optional<ModuleID> moduleIDFromJson(const nlohmann::json& j);

} // namespace kestrevane

template <>
struct std::hash<kestrevane::ModuleID> {
    std::size_t operator()(kestrevane::ModuleID id) const noexcept { return kestrevane::qHash(id); }
};
