#pragma once
// What the user can be alerted about.
#include "core/ModuleID.h"

#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace kestrevane {

enum class TemperatureUnit;

// Declaration order is the order in which the rules are evaluated and defaults are built.
enum class NotificationKind {
    cpu,
    gpu,
    memory,
    thermal,
    network,
    battery,
    claudeLimit,
    codexLimit,
    claudeBudget,
    codexBudget,
};

inline constexpr std::array<NotificationKind, 10> allNotificationKinds{
    NotificationKind::cpu,         NotificationKind::gpu,        NotificationKind::memory,
    NotificationKind::thermal,     NotificationKind::network,    NotificationKind::battery,
    NotificationKind::claudeLimit, NotificationKind::codexLimit, NotificationKind::claudeBudget,
    NotificationKind::codexBudget};

// A closed range of thresholds.
struct ThresholdRange {
    double lower = 0;
    double upper = 0;

    friend bool operator==(const ThresholdRange&, const ThresholdRange&) = default;
};

// The stored form: the case name.
QString rawValue(NotificationKind kind);
std::optional<NotificationKind> notificationKindFromRaw(QStringView raw);

QString title(NotificationKind kind);
bool isBudget(NotificationKind kind);
ThresholdRange thresholdRange(NotificationKind kind);
double defaultThreshold(NotificationKind kind);
ModuleID module(NotificationKind kind);
// True when the alert fires at or below the threshold (low battery), false for at or above.
bool firesBelow(NotificationKind kind);

// A threshold or reading of the kind as text: "85°C" / "185°F" for thermal, "20 MB/s" for network,
// "90%" for the rest; "—" for a value that is not finite or too large to show.
QString formatValue(NotificationKind kind, TemperatureUnit unit, double value);

} // namespace kestrevane
