// Raw values and coding of the small records shared by the application state.
#include "core/AITab.h"
#include "core/CoreTexts.h"
#include "core/HelperStatus.h"

namespace kestrevane {

QString rawValue(AITab tab) { return tab == AITab::costs ? QStringLiteral("costs") : QStringLiteral("limits"); }

AITab aiTabFromJson(const Json& value) {
    auto text = json::stringValue(value);
    // Any value but the text "costs", including one that is no string, reads as limits, so the
    // caller always gets a tab.
    return text && *text == QLatin1String("costs") ? AITab::costs : AITab::limits;
}

QString rawValue(HelperConnectionState state) {
    switch (state) {
    case HelperConnectionState::builtIn: return QStringLiteral("builtIn");
    case HelperConnectionState::checking: return QStringLiteral("checking");
    case HelperConnectionState::connected: return QStringLiteral("connected");
    case HelperConnectionState::reconnecting: return QStringLiteral("reconnecting");
    case HelperConnectionState::notConnected: return QStringLiteral("notConnected");
    case HelperConnectionState::incompatible: return QStringLiteral("incompatible");
    }
    // Reached only by a value outside the named cases. The switch has no default, so a compiler
    // can warn when a new state lacks its name here.
    return QStringLiteral("builtIn");
}

std::optional<HelperConnectionState> helperConnectionStateFromRaw(QStringView raw) {
    // Matching goes through rawValue, so the names are spelled only in the switch above. A new
    // state must also join allHelperConnectionStates to be found here.
    return json::caseNamed(allHelperConnectionStates, raw, [](HelperConnectionState v) { return rawValue(v); });
}

HelperStatus HelperStatus::builtIn() {
    HelperStatus status;
    status.state = HelperConnectionState::builtIn;
    // Fields other than state and detail keep their defaults.
    status.detail = QString::fromUtf8(coretexts::helperBuiltInDetail);
    return status;
}

} // namespace kestrevane
