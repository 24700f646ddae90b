/*
 * Translates the preferences to and from JSON and works out the notification rules in force.
 * Reading is tolerant: only a value that is not an object fails as a whole, while a missing or
 * unusable member falls back to a default or stays unset. Writing mirrors this, leaving out
 * optional members that are unset, so that "never chosen" survives a save and a load. The helpers
 * between the two halves handle the maps keyed by module and the list of cities, each with its own
 * rule for bad entries.
 */
#include "core/Prefs.h"

#include "core/ModuleID.h"

namespace kestrevane {

// Stored settings win outright and are not merged with the older switches. Without them, a rule
// for each kind is built from those switches on every call, and nothing is stored back, so later
// changes to the switches still take effect.
NotificationSettings Prefs::effectiveNotificationSettings() const {
    if (notificationSettings) {
        return *notificationSettings;
    }
    NotificationSettings settings;
    for (NotificationKind kind : allNotificationKinds) {
        // Every rule starts disabled with its kind's default threshold; the switch below turns on
        // those that have a matching preference.
        NotificationRuleSettings rule{false, defaultThreshold(kind), 30.0};
        switch (kind) {
        case NotificationKind::thermal: rule.enabled = notifyThermal; break;
        case NotificationKind::network: rule.enabled = notifyNetwork; break;
        case NotificationKind::battery: rule.enabled = notifyBattery; break;
        // Both limit kinds share one switch and one threshold: notifyClaude true and aiThreshold
        // 85 enable both rules at 85.0, in place of their default thresholds.
        case NotificationKind::claudeLimit:
        case NotificationKind::codexLimit:
            rule.enabled = notifyClaude;
            rule.threshold = static_cast<double>(aiThreshold);
            break;
        case NotificationKind::claudeBudget:
        case NotificationKind::codexBudget: rule.enabled = budgetPacingAlerts; break;
        // Kinds without an older switch keep the disabled rule, yet still get an entry in the map.
        default: break;
        }
        settings.rules[rawValue(kind)] = rule;
    }
    return settings;
}

namespace {

// Reads a map from module to enum value. A missing member or one that is not an object gives
// nullopt, while an empty object gives an empty map; toJson keeps the two apart by writing only
// the second. Enum is deduced from `fallback`, and `fromRaw` turns text into an optional value.
template <typename Enum, typename FromRaw>
std::optional<std::map<QString, Enum>> readEnumMap(const Json& object, std::string_view key, FromRaw fromRaw,
                                                   Enum fallback) {
    const Json* value = json::member(object, key);
    if (value == nullptr || !value->is_object()) {
        return std::nullopt;
    }
    std::map<QString, Enum> result;
    for (const auto& [entryKey, entry] : value->items()) {
        const QString module = json::fromStdString(entryKey);
        if (!moduleIDFromRawValue(module)) {
            continue;  // only modules have entries; anything else is not kept or written back
        }
        std::optional<Enum> parsed;
        if (auto text = json::stringValue(entry)) {
            parsed = fromRaw(*text);
        }
        // An unusable value does not remove the entry: the module stays in the map with the
        // fallback, unlike readPanelSizes, where a bad entry rejects everything.
        result[module] = parsed.value_or(fallback);
    }
    return result;
}

// All or nothing, in the order of the file. An empty array is a valid empty list, distinct from
// the nullopt of a missing member.
std::optional<std::vector<WorldClockCity>> readWorldClocks(const Json& object) {
    const Json* value = json::member(object, "worldClocks");
    if (value == nullptr || !value->is_array()) {
        return std::nullopt;
    }
    std::vector<WorldClockCity> cities;
    for (const Json& element : *value) {
        auto city = WorldClockCity::fromJson(element);
        if (!city) {
            return std::nullopt; // one unreadable city drops the whole list
        }
        cities.push_back(*city);
    }
    return cities;
}

std::optional<std::map<QString, PanelSize>> readPanelSizes(const Json& object) {
    const Json* value = json::member(object, "panelSizes");
    if (value == nullptr || !value->is_object()) {
        return std::nullopt;
    }
    std::map<QString, PanelSize> sizes;
    for (const auto& [key, entry] : value->items()) {
        const QString module = json::fromStdString(key);
        // Tested before the size itself, so a malformed entry under an unknown key is skipped and
        // does not cost the user the remaining sizes.
        if (!moduleIDFromRawValue(module)) {
            continue;  // only modules have sizes; anything else is not kept or written back
        }
        // The array test has to come first: an object with two members also has size 2, and
        // indexing it by number would throw. [320, 480] passes as width, height; [320] does not.
        if (!entry.is_array() || entry.size() != 2) {
            return std::nullopt; // one unreadable size drops the whole map
        }
        auto width = json::doubleValue(entry[0]);
        auto height = json::doubleValue(entry[1]);
        if (!width || !height) {
            return std::nullopt;
        }
        sizes[module] = PanelSize{*width, *height};
    }
    return sizes;
}

// Counterpart of readEnumMap. An empty map still yields an object, so a map that is set but empty
// reads back as set. Each Enum used here needs a rawValue overload whose result json::text
// accepts.
template <typename Enum>
Json enumMapJson(const std::map<QString, Enum>& map) {
    Json object = Json::object();
    for (const auto& [key, value] : map) {
        object[json::toStdString(key)] = json::text(rawValue(value));
    }
    return object;
}

} // namespace

std::optional<Prefs> Prefs::fromJson(const Json& value) {
    if (!value.is_object()) {
        return std::nullopt;
    }
    Prefs p;
    // An untouched instance supplies the fallbacks, so the defaults are stated only in the struct
    // and apply member by member.
    const Prefs d;
    // An absent member keeps the struct's default, but a present one that names no layout becomes
    // classic. Null counts as present here, whereas the optional styles below treat null as unset.
    if (const Json* layout = json::member(value, "panelLayout")) {
        auto text = json::stringValue(*layout);
        p.panelLayout = text ? panelLayoutFromRaw(*text).value_or(PanelLayout::classic) : PanelLayout::classic;
    }
    p.showSeconds = json::readBool(value, "showSeconds").value_or(d.showSeconds);
    p.notifyClaude = json::readBool(value, "notifyClaude").value_or(d.notifyClaude);
    p.notifyThermal = json::readBool(value, "notifyThermal").value_or(d.notifyThermal);
    p.notifyNetwork = json::readBool(value, "notifyNetwork").value_or(d.notifyNetwork);
    p.notifyBattery = json::readBool(value, "notifyBattery").value_or(d.notifyBattery);
    // Numbers are taken as stored; no range is applied at this point, so code that uses the
    // threshold or the poll intervals cannot assume one.
    p.aiThreshold = json::readInt(value, "aiThreshold").value_or(d.aiThreshold);
    p.claudePollSeconds = json::readInt(value, "claudePollSeconds").value_or(d.claudePollSeconds);
    p.codexPollSeconds = json::readInt(value, "codexPollSeconds").value_or(d.codexPollSeconds);
    p.launchAtLogin = json::readBool(value, "launchAtLogin").value_or(d.launchAtLogin);
    p.hasOnboarded = json::readBool(value, "hasOnboarded").value_or(d.hasOnboarded);
    p.compactMenuBar = json::readBool(value, "compactMenuBar").value_or(d.compactMenuBar);

    // A present value that names no style still reads as `line`.
    if (const Json* style = json::member(value, "menuBarChartStyle"); style != nullptr && !style->is_null()) {
        auto text = json::stringValue(*style);
        p.menuBarChartStyle = text ? menuBarChartStyleFromRaw(*text).value_or(MenuBarChartStyle::line)
                                   : MenuBarChartStyle::line;
    }
    p.menuBarChartStyles = readEnumMap(value, "menuBarChartStyles", menuBarChartStyleFromRaw, MenuBarChartStyle::line);
    if (const Json* labels = json::member(value, "networkLabelStyle"); labels != nullptr && !labels->is_null()) {
        auto text = json::stringValue(*labels);
        // Only the exact text "letters" selects letters; any other value that is not null, of
        // whatever type, becomes arrows.
        p.networkLabelStyle =
            text && *text == QLatin1String("letters") ? NetworkLabelStyle::letters : NetworkLabelStyle::arrows;
    }
    if (auto unit = json::readString(value, "temperatureUnit")) {
        p.temperatureUnit = temperatureUnitFromRawValue(*unit);
    }
    // Optional members take no default here: an empty result means the user has not chosen, and
    // toJson then omits the key.
    p.menuBarSpacing = json::readDouble(value, "menuBarSpacing");
    p.menuBarReadouts = readEnumMap(value, "menuBarReadouts", menuBarReadoutFromRaw, MenuBarReadout::standard);
    if (const Json* layout = json::member(value, "clockLayout"); layout != nullptr && !layout->is_null()) {
        p.clockLayout = clockLayoutFromJson(*layout);
    }
    p.clockShowsAMPM = json::readBool(value, "clockShowsAMPM");
    if (const Json* shortcut = json::member(value, "dashboardShortcut"); shortcut != nullptr && !shortcut->is_null()) {
        p.dashboardShortcut = dashboardShortcutFromJson(*shortcut);
    }
    p.worldClocks = readWorldClocks(value);
    p.panelSizes = readPanelSizes(value);
    p.claudeMonthlyBudget = json::readDouble(value, "claudeMonthlyBudget").value_or(d.claudeMonthlyBudget);
    p.codexMonthlyBudget = json::readDouble(value, "codexMonthlyBudget").value_or(d.codexMonthlyBudget);
    p.budgetPacingAlerts = json::readBool(value, "budgetPacingAlerts").value_or(d.budgetPacingAlerts);
    // When this stays unset, effectiveNotificationSettings falls back to the notify switches read
    // above.
    if (const Json* settings = json::member(value, "notificationSettings")) {
        p.notificationSettings = NotificationSettings::fromJson(*settings);
    }
    return p;
}

// Plain members are written even when they equal their defaults; optional ones only when set. Keys
// must match those in fromJson, since a mismatch would silently bring back the default on the next
// load.
Json Prefs::toJson() const {
    const Prefs d;
    Json o = Json::object();
    o["panelLayout"] = json::text(rawValue(panelLayout));
    o["showSeconds"] = showSeconds;
    o["notifyClaude"] = notifyClaude;
    o["notifyThermal"] = notifyThermal;
    o["notifyNetwork"] = notifyNetwork;
    o["notifyBattery"] = notifyBattery;
    o["aiThreshold"] = aiThreshold;
    o["claudePollSeconds"] = claudePollSeconds;
    o["codexPollSeconds"] = codexPollSeconds;
    o["launchAtLogin"] = launchAtLogin;
    o["hasOnboarded"] = hasOnboarded;
    o["compactMenuBar"] = compactMenuBar;
    if (menuBarChartStyle) {
        o["menuBarChartStyle"] = json::text(rawValue(*menuBarChartStyle));
    }
    if (menuBarChartStyles) {
        o["menuBarChartStyles"] = enumMapJson(*menuBarChartStyles);
    }
    if (networkLabelStyle) {
        o["networkLabelStyle"] = json::text(rawValue(*networkLabelStyle));
    }
    if (temperatureUnit) {
        o["temperatureUnit"] = json::text(rawValue(*temperatureUnit));
    }
    // JSON has no NaN or infinity, and the library would write null for them. Leaving the key out
    // makes such a spacing read back as unset.
    if (menuBarSpacing && std::isfinite(*menuBarSpacing)) {
        o["menuBarSpacing"] = *menuBarSpacing;
    }
    if (menuBarReadouts) {
        o["menuBarReadouts"] = enumMapJson(*menuBarReadouts);
    }
    if (clockLayout) {
        o["clockLayout"] = json::text(rawValue(*clockLayout));
    }
    if (clockShowsAMPM) {
        o["clockShowsAMPM"] = *clockShowsAMPM;
    }
    if (dashboardShortcut) {
        o["dashboardShortcut"] = json::text(rawValue(*dashboardShortcut));
    }
    if (worldClocks) {
        Json cities = Json::array();
        for (const WorldClockCity& city : *worldClocks) {
            cities.push_back(city.toJson());
        }
        o["worldClocks"] = std::move(cities);
    }
    if (panelSizes) {
        Json sizes = Json::object();
        for (const auto& [key, size] : *panelSizes) {
            // Only the entry with a non-finite edge is left out. Written as null, it could make
            // readPanelSizes reject the whole map on the next load.
            if (std::isfinite(size.width) && std::isfinite(size.height)) {
                sizes[json::toStdString(key)] = Json::array({size.width, size.height});
            }
        }
        o["panelSizes"] = std::move(sizes);
    }
    // These keys are always written, so a non-finite budget is replaced by its default instead of
    // being omitted.
    o["claudeMonthlyBudget"] = json::finiteOr(claudeMonthlyBudget, d.claudeMonthlyBudget);
    o["codexMonthlyBudget"] = json::finiteOr(codexMonthlyBudget, d.codexMonthlyBudget);
    o["budgetPacingAlerts"] = budgetPacingAlerts;
    if (notificationSettings) {
        o["notificationSettings"] = notificationSettings->toJson();
    }
    return o;
}

} // namespace kestrevane
