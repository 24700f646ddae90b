#pragma once
// The status of the privileged helper, as shown in Settings.
#include "core/Date.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <optional>

namespace kestrevane {

enum class HelperConnectionState { builtIn, checking, connected, reconnecting, notConnected, incompatible };

inline constexpr std::array<HelperConnectionState, 6> allHelperConnectionStates{
    HelperConnectionState::builtIn,      HelperConnectionState::checking,     HelperConnectionState::connected,
    HelperConnectionState::reconnecting, HelperConnectionState::notConnected, HelperConnectionState::incompatible};

QString rawValue(HelperConnectionState state);
std::optional<HelperConnectionState> helperConnectionStateFromRaw(QStringView raw);

struct HelperStatus {
    HelperConnectionState state = HelperConnectionState::builtIn;
    QString version;          // empty when none
    QStringList capabilities; // empty when none
    std::optional<Date> lastSeen;
    QString detail;

    friend bool operator==(const HelperStatus&, const HelperStatus&) = default;

    // What this edition publishes: built in, with its one-sentence detail.
    static HelperStatus builtIn();
};

} // namespace kestrevane
