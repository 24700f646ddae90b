/*
 * Turns a processor brand into a list of sensor keys with roles, and turns keys that have values
 * into named readings. parseBrand yields the chip identity, keys picks that generation's list and
 * appends the shared keys, and readings later takes the keys paired with their values. The role
 * carried by each key links the steps: it decides the unit, the section, the fallback name and
 * whether a value enters an average. Apart from the shared key list, which is built once, no state
 * outlives a call.
 */
#include "samplers/SensorCatalogue.h"

#include "samplers/SamplerTexts.h"

#include <QStringList>
#include <map>

namespace kestrevane::SensorCatalog {

bool isProcessorCore(Role role)
{
    return role == Role::performanceCore || role == Role::efficiencyCore || role == Role::superCore;
}

// These are the roles that display places in the power section. powerBusCurrent belongs to them
// although its unit is amps.
bool isPower(Role role)
{
    return role == Role::systemPower || role == Role::powerRail || role == Role::powerBusCurrent;
}

std::optional<ChipIdentity> parseBrand(const QString& brand)
{
    const QStringList pieces = brand.split(u' ', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QString& piece = pieces[i];
        // At least one character must follow the capital M, since the rest of the word is parsed
        // as the generation.
        if (piece.size() < 2 || !piece.startsWith(u'M')) {
            continue;
        }
        bool ok = false;
        const int generation = piece.mid(1).toInt(&ok, 10);
        // toInt accepts the remainder only if it is a number as a whole, so a word such as "Max"
        // is passed over and the search goes on with the next word.
        if (!ok || generation <= 0) {
            continue;
        }
        ChipIdentity identity{generation, Variant::base};
        // Only the word right after the generation sets the variant, in upper or lower case. With
        // another word there, or none, the variant stays base.
        if (i + 1 < pieces.size()) {
            const QString next = pieces[i + 1].toLower();
            if (next == QLatin1String("pro")) identity.variant = Variant::pro;
            else if (next == QLatin1String("max")) identity.variant = Variant::max;
            else if (next == QLatin1String("ultra")) identity.variant = Variant::ultra;
        }
        return identity;
    }
    return std::nullopt;
}

// The names are left empty on purpose of numbering: readings then builds each display name from
// the role.
std::vector<Key> makeKeys(const std::vector<QString>& texts, Role role)
{
    std::vector<Key> result;
    result.reserve(texts.size());
    for (const QString& text : texts) {
        result.push_back({text, role, {}});
    }
    return result;
}

const std::vector<Key>& commonKeys()
{
    // Initialised on the first call and kept for the life of the program, so the returned
    // reference stays valid; the language makes this initialisation thread-safe.
    static const std::vector<Key> common = [] {
        std::vector<Key> list;
        auto add = [&list](std::vector<QString> texts, Role role) {
            for (Key& key : makeKeys(texts, role)) list.push_back(std::move(key));
        };
        add({"TaLP", "TaRF"}, Role::airflow);
        add({"Ts0P", "Ts1P"}, Role::palmRest);
        add({"TW0P"}, Role::wifi);
        add({"TB0T", "TB1T", "TB2T"}, Role::battery);
        add({"PSTR"}, Role::systemPower);
        add({"VP0R"}, Role::powerRail);
        add({"IPBR"}, Role::powerBusCurrent);
        return list;
    }();
    return common;
}

std::vector<Key> keys(const std::optional<ChipIdentity>& identity)
{
    if (!identity) {
        return {};
    }
    std::vector<Key> list;
    auto add = [&list](std::vector<QString> texts, Role role) {
        for (Key& key : makeKeys(texts, role)) list.push_back(std::move(key));
    };
    // Order within a role matters, because readings numbers the values in the order it meets them,
    // so moving a key can rename a sensor. Roles belong to a generation, not to a key text: "Tp09"
    // is an efficiency core in generation 1 and a performance core in generation 2.
    switch (identity->generation) {
    case 1:
        add({"Tp01", "Tp05", "Tp0D", "Tp0H", "Tp0L", "Tp0P", "Tp0X", "Tp0b"}, Role::performanceCore);
        add({"Tp09", "Tp0T"}, Role::efficiencyCore);
        add({"Tg05", "Tg0D", "Tg0L", "Tg0T"}, Role::gpu);
        add({"Tm01", "Tm05", "Tm09", "Tm0D"}, Role::memory);
        break;
    case 2:
        add({"Tp01", "Tp05", "Tp09", "Tp0D", "Tp0X", "Tp0b", "Tp0f", "Tp0j"}, Role::performanceCore);
        add({"Tp1h", "Tp1t", "Tp1p", "Tp1l"}, Role::efficiencyCore);
        add({"Tg0f", "Tg0j"}, Role::gpu);
        break;
    case 3:
        add({"Tf04", "Tf09", "Tf0A", "Tf0B", "Tf0D", "Tf0E", "Tf44", "Tf49", "Tf4A", "Tf4B", "Tf4D", "Tf4E"},
            Role::performanceCore);
        add({"Te05", "Te0L", "Te0P", "Te0S"}, Role::efficiencyCore);
        add({"Tf14", "Tf18", "Tf19", "Tf1A", "Tf24", "Tf28", "Tf29", "Tf2A"}, Role::gpu);
        break;
    case 4:
        add({"Tp01", "Tp05", "Tp09", "Tp0D", "Tp0V", "Tp0Y", "Tp0b", "Tp0e"}, Role::performanceCore);
        add({"Te05", "Te0S", "Te09", "Te0H"}, Role::efficiencyCore);
        // Generation 4 is the one list that depends on the variant: base gets two GPU keys of its
        // own, the other variants a different two, and the six below are shared.
        if (identity->variant == Variant::base) add({"Tg0G", "Tg0H"}, Role::gpu);
        else add({"Tg1U", "Tg1k"}, Role::gpu);
        add({"Tg0K", "Tg0L", "Tg0d", "Tg0e", "Tg0j", "Tg0k"}, Role::gpu);
        add({"Tm0p", "Tm1p", "Tm2p"}, Role::memory);
        break;
    case 5:
        add({"Tp00", "Tp04", "Tp08", "Tp0C", "Tp0G", "Tp0K"}, Role::superCore);
        add({"Tp0O", "Tp0R", "Tp0U", "Tp0X", "Tp0a", "Tp0d", "Tp0g", "Tp0j", "Tp0m", "Tp0p", "Tp0u", "Tp0y"},
            Role::performanceCore);
        add({"Tg0U", "Tg0X", "Tg0d", "Tg0g", "Tg0j", "Tg1Y", "Tg1c", "Tg1g"}, Role::gpu);
        break;
    default:
        // Returning here skips the append below, so an unknown generation does not get the common
        // keys either.
        return {};
    }
    const auto& common = commonKeys();
    list.insert(list.end(), common.begin(), common.end());
    return list;
}

namespace {

// How a role is shown. `counted` means that unnamed keys of the role get a running number after
// the base name.
struct RoleDisplay {
    QString base;
    bool counted;
    SensorUnit unit;
    SensorReading::Section section;
};

RoleDisplay display(Role role)
{
    using S = SensorReading::Section;
    switch (role) {
    case Role::performanceCore: return {texts::performanceCore, true, SensorUnit::celsius, S::temperatures};
    case Role::efficiencyCore: return {texts::efficiencyCore, true, SensorUnit::celsius, S::temperatures};
    case Role::superCore: return {texts::superCore, true, SensorUnit::celsius, S::temperatures};
    case Role::gpu: return {texts::gpu, true, SensorUnit::celsius, S::temperatures};
    case Role::memory: return {texts::memory, true, SensorUnit::celsius, S::temperatures};
    case Role::airflow: return {texts::airflow, true, SensorUnit::celsius, S::temperatures};
    case Role::palmRest: return {texts::palmRest, true, SensorUnit::celsius, S::temperatures};
    case Role::wifi: return {texts::wifi, false, SensorUnit::celsius, S::temperatures};
    case Role::battery: return {texts::battery, false, SensorUnit::celsius, S::temperatures};
    case Role::systemPower: return {texts::totalPower, false, SensorUnit::watts, S::power};
    case Role::powerRail: return {texts::powerBusRail, false, SensorUnit::volts, S::power};
    case Role::powerBusCurrent: return {texts::batteryPowerBus, false, SensorUnit::amps, S::power};
    case Role::cpuPackage: return {texts::cpuPackage, true, SensorUnit::celsius, S::temperatures};
    // Falls through to the generic numbered temperature below.
    case Role::other: break;
    }
    return {texts::sensor, true, SensorUnit::celsius, S::temperatures};
}

} // namespace

std::vector<SensorReading> readings(const std::vector<std::pair<Key, double>>& valued)
{
    std::vector<SensorReading> result;
    // Counted by base name and advanced only for unnamed keys, so a key with its own name leaves
    // no gap in the numbering.
    std::map<QString, int> counters;
    double coreSum = 0;
    int coreCount = 0;
    double batterySum = 0;
    int batteryCount = 0;
    for (const auto& [key, value] : valued) {
        // Cores are summed here and still get their own reading below, unlike batteries.
        if (isProcessorCore(key.role)) {
            coreSum += value;
            ++coreCount;
        }
        // Battery values are folded into one reading: 30, 31 and 32 give a single "Battery" of 31
        // at the end of the list.
        if (key.role == Role::battery) {
            batterySum += value;
            ++batteryCount;
            continue;
        }
        const RoleDisplay shown = display(key.role);
        SensorReading reading;
        reading.id = key.key;
        if (!key.name.isEmpty()) {
            reading.name = key.name;
        } else if (shown.counted) {
            // The map starts a new base name at 0 and the increment comes first, so the first GPU
            // key becomes "GPU 1".
            const int n = ++counters[shown.base];
            reading.name = shown.base + u' ' + QString::number(n);
        } else {
            reading.name = shown.base;
        }
        reading.unit = shown.unit;
        reading.value = value;
        reading.section = shown.section;
        result.push_back(std::move(reading));
    }
    // The count check prevents a division by zero and leaves the average out when no core has a
    // value.
    if (coreCount > 0) {
        result.push_back({QStringLiteral("cpu-average"), texts::cpuCoreAverage, SensorUnit::celsius,
                          coreSum / coreCount, SensorReading::Section::temperatures, std::nullopt});
    }
    if (batteryCount > 0) {
        result.push_back({QStringLiteral("battery"), texts::battery, SensorUnit::celsius,
                          batterySum / batteryCount, SensorReading::Section::temperatures, std::nullopt});
    }
    return result;
}

} // namespace kestrevane::SensorCatalog
