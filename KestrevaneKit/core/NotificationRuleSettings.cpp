/*
 * Reads and writes one alert rule as a JSON object. NaN stands for a threshold that was not given,
 * from reading until writing or use.
 */
#include "core/NotificationRuleSettings.h"

#include <limits>

namespace kestrevane {

std::optional<NotificationRuleSettings> NotificationRuleSettings::fromJson(const Json& value) {
    if (!value.is_object()) {
        return std::nullopt;
    }
    NotificationRuleSettings rule;
    rule.enabled = json::readBool(value, "enabled").value_or(false);
    rule.threshold = json::readDouble(value, "threshold").value_or(std::numeric_limits<double>::quiet_NaN());
    rule.durationSeconds = json::readDouble(value, "durationSeconds").value_or(30.0);
    return rule;
}

Json NotificationRuleSettings::toJson(std::optional<double> thresholdFallback) const {
    Json object = Json::object();
    object["enabled"] = enabled;
    // JSON has no notation for NaN or infinity. A threshold left out here reads back as NaN, so
    // its absence survives the round trip.
    if (std::isfinite(threshold)) {
        object["threshold"] = threshold;
    } else if (thresholdFallback) {
        object["threshold"] = *thresholdFallback;
    }
    object["durationSeconds"] = json::finiteOr(durationSeconds, 30.0);
    return object;
}

} // namespace kestrevane
