/*
 * Holds the fixed facts about each alert kind, mostly as switches over the enum: stored string,
 * title, threshold range and default, and the module it belongs to. Reading a stored string back
 * compares it with rawValue of each listed kind, so the strings exist in one place only. The
 * returns after the switches serve values outside the enum. formatValue turns a threshold or
 * reading into text in the kind's unit.
 */
#include "core/NotificationKind.h"

#include "core/AlertTexts.h"
#include "core/TemperatureUnit.h"

#include <cmath>

namespace kestrevane {

// These strings are also the keys of NotificationSettings::rules. Renaming one orphans the user's
// saved rule: it stays in the map under the old key, while the lookup by kind falls back to the
// defaults.
QString rawValue(NotificationKind kind) {
    switch (kind) {
    case NotificationKind::cpu: return QStringLiteral("cpu");
    case NotificationKind::gpu: return QStringLiteral("gpu");
    case NotificationKind::memory: return QStringLiteral("memory");
    case NotificationKind::thermal: return QStringLiteral("thermal");
    case NotificationKind::network: return QStringLiteral("network");
    case NotificationKind::battery: return QStringLiteral("battery");
    case NotificationKind::claudeLimit: return QStringLiteral("claudeLimit");
    case NotificationKind::codexLimit: return QStringLiteral("codexLimit");
    case NotificationKind::claudeBudget: return QStringLiteral("claudeBudget");
    case NotificationKind::codexBudget: return QStringLiteral("codexBudget");
    }
    return QStringLiteral("cpu");
}

std::optional<NotificationKind> notificationKindFromRaw(QStringView raw) {
    // Relies on allNotificationKinds naming every kind; one left out there could be written but
    // not read back.
    for (NotificationKind kind : allNotificationKinds) {
        if (rawValue(kind) == raw) {
            return kind;
        }
    }
    return std::nullopt;
}

QString title(NotificationKind kind) {
    // Set in advance so that a value outside the enum still has a text to convert.
    const char* text = alerttexts::titleCPU;
    switch (kind) {
    case NotificationKind::cpu: text = alerttexts::titleCPU; break;
    case NotificationKind::gpu: text = alerttexts::titleGPU; break;
    case NotificationKind::memory: text = alerttexts::titleMemory; break;
    case NotificationKind::thermal: text = alerttexts::titleThermal; break;
    case NotificationKind::network: text = alerttexts::titleNetwork; break;
    case NotificationKind::battery: text = alerttexts::titleBattery; break;
    case NotificationKind::claudeLimit: text = alerttexts::titleClaudeLimit; break;
    case NotificationKind::codexLimit: text = alerttexts::titleCodexLimit; break;
    case NotificationKind::claudeBudget: text = alerttexts::titleClaudeBudget; break;
    case NotificationKind::codexBudget: text = alerttexts::titleCodexBudget; break;
    }
    return QString::fromUtf8(text);
}

bool isBudget(NotificationKind kind) {
    return kind == NotificationKind::claudeBudget || kind == NotificationKind::codexBudget;
}

ThresholdRange thresholdRange(NotificationKind kind) {
    // Both ends are in the kind's own unit, degrees Celsius for thermal and MB/s for network.
    // NotificationSettings::rule clamps stored thresholds into this range. Budgets go up to 200
    // percent, so an alert can be set for spending beyond the full budget.
    switch (kind) {
    case NotificationKind::thermal: return {40, 110};
    case NotificationKind::network: return {1, 1000};
    case NotificationKind::claudeBudget:
    case NotificationKind::codexBudget: return {50, 200};
    // Covers cpu, gpu, memory, battery and the two limit kinds. A new kind lands here without a
    // compiler warning, so check that a percentage suits it.
    default: return {5, 100};
    }
}

double defaultThreshold(NotificationKind kind) {
    // Each default has to lie inside thresholdRange of its kind, because
    // NotificationSettings::rule does not clamp it when it replaces a non-finite threshold.
    switch (kind) {
    case NotificationKind::cpu: return 90;
    case NotificationKind::gpu: return 90;
    case NotificationKind::memory: return 80;
    case NotificationKind::thermal: return 85;
    case NotificationKind::network: return 20;
    case NotificationKind::battery: return 20;
    case NotificationKind::claudeLimit: return 90;
    case NotificationKind::codexLimit: return 90;
    case NotificationKind::claudeBudget: return 100;
    case NotificationKind::codexBudget: return 100;
    }
    return 90;
}

ModuleID module(NotificationKind kind) {
    // Several kinds can share a module: claudeLimit and claudeBudget both belong to cc, codexLimit
    // and codexBudget to cx.
    switch (kind) {
    case NotificationKind::cpu: return ModuleID::cpu;
    case NotificationKind::gpu: return ModuleID::gpu;
    case NotificationKind::memory: return ModuleID::mem;
    case NotificationKind::thermal: return ModuleID::sen;
    case NotificationKind::network: return ModuleID::net;
    case NotificationKind::battery: return ModuleID::bat;
    case NotificationKind::claudeLimit:
    case NotificationKind::claudeBudget: return ModuleID::cc;
    case NotificationKind::codexLimit:
    case NotificationKind::codexBudget: return ModuleID::cx;
    }
    return ModuleID::cpu;
}

bool firesBelow(NotificationKind kind) { return kind == NotificationKind::battery; }

QString formatValue(NotificationKind kind, TemperatureUnit unit, double value) {
    const QString missing = QString::fromUtf8(alerttexts::missingValue);
    // NaN and infinity have to leave before the integer conversion below, which is undefined for
    // them.
    if (!std::isfinite(value)) {
        return missing;
    }
    if (kind == NotificationKind::thermal) {
        // The value is passed on unrounded, since rounding in Celsius first could shift the
        // Fahrenheit figure: 84.4°C is 183.9°F, but 84°C is 183.2°F.
        return formatTemperature(true, unit, value);
    }
    const double rounded = std::round(value); // halves away from zero
    // A qint64 ends near 9.22e18 and converting a larger double is undefined, so the limit sits a
    // little below that.
    if (std::fabs(rounded) >= 9.0e18) {
        return missing;
    }
    // Going through an integer also drops the sign of a negative zero: -0.4 rounds to -0.0 and is
    // shown as "0".
    const QString number = QString::number(static_cast<qint64>(rounded));
    if (kind == NotificationKind::network) {
        return number + QString::fromUtf8(alerttexts::megabytesPerSecondSuffix);
    }
    return number + QString::fromUtf8(alerttexts::percentSuffix);
}

} // namespace kestrevane
