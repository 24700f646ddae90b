/*
 * Translates between a JSON object and the snapshot struct. fromJson passes the two module lists
 * to decodeModuleList and the display modes to decodeDisplayModes, and turns enum texts into cases
 * with a fallback. toJson goes the other way through the rawValue functions, so both directions
 * must agree on key names and raw texts. A round trip is not always exact, because writing
 * replaces the schema version and fills in a missing external access entry.
 */
#include "core/StateSnapshot.h"

#include "core/Log.h"

namespace kestrevane {

std::vector<ModuleID> decodeModuleList(const Json* value) {
    std::vector<ModuleID> modules;
    // A null pointer stands for an absent key. Order and repeats in the array are kept here;
    // Persistence::repairOrder removes the repeats from the order list.
    if (value == nullptr || !value->is_array()) {
        return modules;
    }
    for (const Json& element : *value) {
        if (auto text = json::stringValue(element)) {
            if (auto module = moduleIDFromRawValue(*text)) {
                modules.push_back(*module);
            }
        }
    }
    return modules;
}

namespace {

std::optional<std::map<QString, MenuBarDisplayMode>> decodeDisplayModes(const Json& object) {
    const Json* value = json::member(object, "menuBarDisplayModes");
    // An absent key is normal and passes silently, whereas a value of the wrong type is logged.
    if (value == nullptr) {
        return std::nullopt;
    }
    if (!value->is_object()) {
        logLine(QStringLiteral("menu-bar display choices could not be read: the value is not an object"));
        return std::nullopt;
    }
    std::map<QString, MenuBarDisplayMode> modes;
    for (const auto& [key, entry] : value->items()) {
        const QString name = json::fromStdString(key);
        if (!moduleIDFromRawValue(name)) {
            continue;  // only modules have display modes; anything else is not kept or written back
        }
        auto text = json::stringValue(entry);
        if (!text) {
            logLine(QStringLiteral("ignoring invalid menu-bar display choice for %1: the value is not text").arg(name));
            continue;
        }
        if (auto mode = menuBarDisplayModeFromRaw(*text)) {
            modes[name] = *mode;
        }
    }
    // A map left empty by the skips above is returned as absent, so an empty object and a missing
    // key give equal snapshots.
    if (modes.empty()) {
        return std::nullopt;
    }
    return modes;
}

} // namespace

std::optional<StateSnapshot> StateSnapshot::fromJson(const Json& value) {
    if (!value.is_object()) {
        return std::nullopt;
    }
    StateSnapshot s;
    // Recorded as read; no decoding below depends on it. A snapshot read with version 1 is written
    // back as version 2.
    s.schemaVersion = json::readInt(value, "schemaVersion");
    if (auto text = json::readString(value, "appearance")) {
        // The fallback repeats the member's initialiser, so an unknown text and an absent key end
        // alike. A changed default has to be changed in both places; the same holds for skin and
        // accent.
        s.appearance = appearanceFromRaw(QStringView(*text)).value_or(Appearance::system);
    }
    if (auto text = json::readString(value, "skin")) {
        s.skin = skinFromRaw(QStringView(*text)).value_or(Skin::native);
    }
    if (auto text = json::readString(value, "accent")) {
        s.accent = accentChoiceFromRaw(QStringView(*text)).value_or(AccentChoice::blue);
    }
    s.order = decodeModuleList(json::member(value, "order"));
    s.hidden = decodeModuleList(json::member(value, "hidden"));
    s.menuBarDisplayModes = decodeDisplayModes(value);
    if (const Json* prefs = json::member(value, "prefs")) {
        // Preferences that cannot be decoded are replaced by the defaults, and the rest of the
        // snapshot is still read.
        s.prefs = Prefs::fromJson(*prefs).value_or(Prefs{});
    }
    if (const Json* access = json::member(value, "externalAccess")) {
        s.externalAccess = ExternalAccessConfig::fromJson(*access);
    }
    if (const Json* position = json::member(value, "settingsPos")) {
        s.settingsPos = WindowOrigin::fromJson(*position);
    }
    if (const Json* position = json::member(value, "historyPos")) {
        s.historyPos = WindowOrigin::fromJson(*position);
    }
    return s;
}

Json StateSnapshot::toJson() const {
    Json o = Json::object();
    o["schemaVersion"] = currentSchemaVersion; // always the format this version writes
    o["appearance"] = json::text(rawValue(appearance));
    o["skin"] = json::text(rawValue(skin));
    o["accent"] = json::text(rawValue(accent));
    Json orderJson = Json::array();
    for (ModuleID module : order) {
        orderJson.push_back(json::text(rawValue(module)));
    }
    o["order"] = std::move(orderJson);
    Json hiddenJson = Json::array();
    for (ModuleID module : hidden) {
        hiddenJson.push_back(json::text(rawValue(module)));
    }
    o["hidden"] = std::move(hiddenJson);
    // An empty map is left out just like an absent one, which matches what decodeDisplayModes
    // returns for it.
    if (menuBarDisplayModes && !menuBarDisplayModes->empty()) {
        Json modes = Json::object();
        for (const auto& [key, mode] : *menuBarDisplayModes) {
            modes[json::toStdString(key)] = json::text(rawValue(mode));
        }
        o["menuBarDisplayModes"] = std::move(modes);
    }
    o["prefs"] = prefs.toJson();
    // Written even when absent, so the file then holds the default configuration.
    o["externalAccess"] = externalAccess.value_or(ExternalAccessConfig{}).toJson();
    if (settingsPos) {
        // A position may have no JSON form; its key is then omitted instead of being written as
        // null.
        if (auto position = settingsPos->toJson()) {
            o["settingsPos"] = std::move(*position);
        }
    }
    if (historyPos) {
        if (auto position = historyPos->toJson()) {
            o["historyPos"] = std::move(*position);
        }
    }
    return o;
}

} // namespace kestrevane
