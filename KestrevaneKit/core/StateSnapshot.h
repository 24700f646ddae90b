#pragma once
// The content of state.json: the saved fields of the application state.
#include "core/AccentChoice.h"
#include "core/Appearance.h"
#include "core/ExternalAccessConfig.h"
#include "core/JsonValues.h"
#include "core/MenuBarDisplayMode.h"
#include "core/ModuleID.h"
#include "core/Prefs.h"
#include "core/Skin.h"
#include "core/WindowOrigin.h"

#include <QString>
#include <map>
#include <optional>
#include <vector>

namespace kestrevane {

struct StateSnapshot {
    // The format this version writes.
    static constexpr qint64 currentSchemaVersion = 2;

    std::optional<qint64> schemaVersion;
    Appearance appearance = Appearance::system;
    Skin skin = Skin::native;
    AccentChoice accent = AccentChoice::blue;
    std::vector<ModuleID> order;
    std::vector<ModuleID> hidden;
    // By module raw value; absent when no module has a stored mode.
    std::optional<std::map<QString, MenuBarDisplayMode>> menuBarDisplayModes;
    Prefs prefs;
    std::optional<ExternalAccessConfig> externalAccess;
    std::optional<WindowOrigin> settingsPos;
    std::optional<WindowOrigin> historyPos;

    friend bool operator==(const StateSnapshot&, const StateSnapshot&) = default;

    // Nothing only when the value is no object. Every key is read on its own: unknown enum
    // texts take the defaults, unknown modules are dropped from the lists, a display-mode entry
    // that is no text is skipped with a log line, one that names no mode silently.
    static std::optional<StateSnapshot> fromJson(const Json& value);
    Json toJson() const;
};

// A list of modules read element by element; elements that name no module are dropped, and a
// value that is no array gives an empty list.
std::vector<ModuleID> decodeModuleList(const Json* value);

} // namespace kestrevane
