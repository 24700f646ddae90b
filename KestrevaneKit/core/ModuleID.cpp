/*
 * Maps each module between its enum value, its stored string and its display data. The string
 * table is indexed by the enum's integer value, and lookups by string scan the same table in
 * reverse. The id list, names, colours and default sets are built on first use in function-local
 * statics and handed out by reference, so later calls do no building. JSON decoding runs through
 * moduleIDFromJson; from_json wraps it and turns a missing result into an exception.
 */
#include "core/ModuleID.h"

#include "core/CoreTexts.h"
#include "core/ModuleMeta.h"

#include <nlohmann/json.hpp>

#include <string>
#include <unordered_map>

namespace kestrevane {

namespace {

// Slot i holds the string of the enumerator with value i, so the order has to match the
// declaration: slot 13 is "gpuTemp" because ModuleID::gpuTemp is 13. An entry too few would still
// compile and leave a null pointer at the end.
constexpr std::array<const char*, moduleIDCount> rawValues{
    "dash", "cpu", "gpu", "mem", "dsk", "net", "sen", "bat", "cc",
    "cx", "mus", "clk", "fan", "gpuTemp", "power", "diskIO", "app",
};

// "app" -> "App": the raw value capitalised word by word.
QString capitalisedWords(const QString& text)
{
    QString out = text;
    bool atWordStart = true;
    for (QChar& c : out) {
        if (c.isSpace()) {
            atWordStart = true;
        } else if (atWordStart) {
            // Only the first letter of a word changes and the rest keeps its case, so "gpuTemp"
            // becomes "GpuTemp".
            c = c.toUpper();
            atWordStart = false;
        }
    }
    return out;
}

} // namespace

QString rawValue(ModuleID id)
{
    // There is no range check, so the id has to be a declared enumerator.
    return QString::fromLatin1(rawValues[static_cast<std::size_t>(id)]);
}

std::optional<ModuleID> moduleIDFromRawValue(QStringView raw)
{
    for (std::size_t i = 0; i < rawValues.size(); ++i) {
        if (raw == QLatin1String(rawValues[i]))
            return static_cast<ModuleID>(i);
    }
    return std::nullopt;
}

const std::array<ModuleID, moduleIDCount>& allModuleIDs()
{
    static const std::array<ModuleID, moduleIDCount> all = [] {
        std::array<ModuleID, moduleIDCount> ids{};
        // The cast works because the enumerators have no explicit values and run from 0 without
        // gaps. moduleIDCount has to grow with the enum, or the last modules drop out of this list
        // and of what is built from it.
        for (std::size_t i = 0; i < ids.size(); ++i)
            ids[i] = static_cast<ModuleID>(i);
        return ids;
    }();
    return all;
}

const ModuleMeta& meta(ModuleID id)
{
    // Built once (thread-safe static initialisation), then plain lookups.
    static const std::array<ModuleMeta, moduleIDCount> table = [] {
        // Each row first gets a fallback made from its raw value, then the catalogue overwrites
        // the rows it knows. The order matters: a module without a catalogue row still ends up
        // with its own id and a name.
        std::array<ModuleMeta, moduleIDCount> rows{};
        for (ModuleID m : allModuleIDs())
            rows[static_cast<std::size_t>(m)] = ModuleMeta{m, capitalisedWords(rawValue(m)), QString()};
        for (const coretexts::ModuleText& row : coretexts::moduleCatalogue) {
            const std::optional<ModuleID> m = moduleIDFromRawValue(QString::fromLatin1(row.rawValue));
            // A catalogue row whose string matches no module is skipped; of two rows for one
            // module the later wins.
            if (m)
                rows[static_cast<std::size_t>(*m)] =
                    ModuleMeta{*m, QString::fromUtf8(row.name), QString::fromUtf8(row.desc)};
        }
        return rows;
    }();
    return table[static_cast<std::size_t>(id)];
}

OKLCH accent(ModuleID id)
{
    // Without a default label, a compiler that warns about unhandled enumerators points out a new
    // module here.
    switch (id) {
    case ModuleID::dash: return {0.72, 0.10, 260};
    case ModuleID::cpu: return {0.72, 0.17, 22};
    case ModuleID::gpu: return {0.70, 0.18, 305};
    case ModuleID::mem: return {0.72, 0.15, 175};
    case ModuleID::dsk: return {0.75, 0.16, 120};
    case ModuleID::net: return {0.70, 0.16, 240};
    case ModuleID::sen: return {0.75, 0.15, 55};
    case ModuleID::bat: return {0.72, 0.17, 145};
    case ModuleID::cc: return {0.68, 0.14, 45};
    case ModuleID::cx: return {0.72, 0.13, 190};
    case ModuleID::mus: return {0.70, 0.17, 340};
    case ModuleID::clk: return {0.72, 0.06, 260};
    // The later modules follow their parent, so a change to the parent carries over.
    case ModuleID::fan:
    case ModuleID::gpuTemp: return accent(ModuleID::sen);
    case ModuleID::power: return accent(ModuleID::bat);
    case ModuleID::diskIO: return accent(ModuleID::dsk);
    case ModuleID::app: return {0.72, 0.06, 260};
    }
    // Reached only by a value that is no declared enumerator.
    return accent(ModuleID::dash);
}

const QColor& accentColor(ModuleID id)
{
    static const std::array<QColor, moduleIDCount> colors = [] {
        std::array<QColor, moduleIDCount> all;
        for (const ModuleID module : allModuleIDs()) {
            all[static_cast<std::size_t>(ordinal(module))] = accent(module).toColor();
        }
        return all;
    }();
    return colors[static_cast<std::size_t>(ordinal(id))];
}

const std::vector<ModuleID>& defaultModuleOrder()
{
    // Related modules stand together, unlike in the enum: diskIO follows dsk, gpuTemp and fan
    // follow sen. The modules hidden by default are listed too, so they have a position once
    // shown.
    static const std::vector<ModuleID> order{
        ModuleID::dash, ModuleID::cpu, ModuleID::gpu, ModuleID::mem, ModuleID::dsk, ModuleID::diskIO,
        ModuleID::net, ModuleID::sen, ModuleID::gpuTemp, ModuleID::fan, ModuleID::bat, ModuleID::power,
        ModuleID::cc, ModuleID::cx, ModuleID::mus, ModuleID::clk,
    };
    return order;
}

const std::set<ModuleID>& defaultHiddenModules()
{
    static const std::set<ModuleID> hidden{ModuleID::fan, ModuleID::gpuTemp, ModuleID::power, ModuleID::diskIO};
    return hidden;
}

bool offersDisplayModes(ModuleID id)
{
    // A new module offers display modes unless it is added to this list.
    switch (id) {
    case ModuleID::dash:
    case ModuleID::mus:
    case ModuleID::clk:
    case ModuleID::app:
        return false;
    default:
        return true;
    }
}

std::size_t qHash(ModuleID id, std::size_t seed) noexcept
{
    // Hashing the string keeps the result independent of the enumerator's position.
    return ::qHash(rawValue(id), seed);
}

void to_json(nlohmann::json& j, ModuleID id)
{
    j = rawValues[static_cast<std::size_t>(id)];
}

std::optional<ModuleID> moduleIDFromJson(const nlohmann::json& j)
{
    // This test has to come first, because get_ref throws on a value that is not a string.
    if (!j.is_string())
        return std::nullopt;
    return moduleIDFromRawValue(QString::fromStdString(j.get_ref<const std::string&>()));
}

void from_json(const nlohmann::json& j, ModuleID& id)
{
    const std::optional<ModuleID> m = moduleIDFromJson(j);
    // The throw comes before the assignment, so `id` keeps its old value on failure.
    if (!m)
        throw nlohmann::json::type_error::create(302, "not a module identifier: " + j.dump(), &j);
    id = *m;
}

} // namespace kestrevane
