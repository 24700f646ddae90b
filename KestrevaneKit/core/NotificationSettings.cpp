/*
 * Loads, saves and interprets the alert preferences. fromJson and toJson carry out-of-range hours
 * and finite rule numbers through unchanged, so they are corrected only on use, in rule() and
 * isQuietHour(). Code that acts on a rule should therefore get it from rule() and not from the
 * map.
 */
#include "core/NotificationSettings.h"

#include "core/Date.h"

#include <algorithm>

namespace kestrevane {

NotificationRuleSettings NotificationSettings::rule(NotificationKind kind) const {
    // Starting from a disabled default lets a missing rule and a stored one pass through the same
    // corrections.
    NotificationRuleSettings result{false, defaultThreshold(kind), 30.0};
    auto found = rules.find(rawValue(kind));
    if (found != rules.end()) {
        result = found->second;
    }
    // The finite test has to precede the clamp, because NaN would pass through min and max
    // unchanged. Finite values are clamped: a battery threshold of 2 becomes 5.
    if (!std::isfinite(result.threshold)) {
        result.threshold = defaultThreshold(kind);
    } else {
        ThresholdRange range = thresholdRange(kind);
        result.threshold = std::min(std::max(result.threshold, range.lower), range.upper);
    }
    if (!std::isfinite(result.durationSeconds)) {
        result.durationSeconds = 30.0;
    } else {
        result.durationSeconds = std::min(std::max(result.durationSeconds, 0.0), 3600.0);
    }
    return result;
}

bool NotificationSettings::isQuietHour(const Date& date, const QTimeZone& zone) const {
    if (!quietHoursEnabled) {
        return false;
    }
    // Only the full hour counts, so 22:59 is judged as 22.
    const qint64 hour = date.toQDateTime().toTimeZone(zone).time().hour();
    const qint64 start = std::clamp<qint64>(quietStartHour, 0, 23);
    const qint64 end = std::clamp<qint64>(quietEndHour, 0, 23);
    // Equal hours make the whole day quiet. The test follows the clamping, so 23 and 30 count as
    // equal too.
    if (start == end) {
        return true;
    }
    if (start < end) {
        return start <= hour && hour < end;
    }
    // The period crosses midnight. With 22 to 8, hour 23 passes the first test and hour 7 the
    // second, while 8 is already outside.
    return hour >= start || hour < end;
}

std::optional<NotificationSettings> NotificationSettings::fromJson(const Json& value) {
    if (!value.is_object()) {
        return std::nullopt;
    }
    NotificationSettings settings;
    settings.enabled = json::readBool(value, "enabled").value_or(false);
    settings.cooldownMinutes = json::readInt(value, "cooldownMinutes").value_or(30);
    settings.quietHoursEnabled = json::readBool(value, "quietHoursEnabled").value_or(false);
    settings.quietStartHour = json::readInt(value, "quietStartHour").value_or(22);
    settings.quietEndHour = json::readInt(value, "quietEndHour").value_or(8);
    if (const Json* rules = json::member(value, "rules"); rules != nullptr && rules->is_object()) {
        for (const auto& [key, entry] : rules->items()) {
            // An entry that is no object is dropped without affecting the others.
            if (auto rule = NotificationRuleSettings::fromJson(entry)) {
                settings.rules[json::fromStdString(key)] = *rule;
            }
        }
    }
    return settings;
}

Json NotificationSettings::toJson() const {
    Json object = Json::object();
    object["enabled"] = enabled;
    object["cooldownMinutes"] = cooldownMinutes;
    object["quietHoursEnabled"] = quietHoursEnabled;
    object["quietStartHour"] = quietStartHour;
    object["quietEndHour"] = quietEndHour;
    Json rulesObject = Json::object();
    for (const auto& [key, rule] : rules) {
        std::optional<double> fallback;
        // A key that names no kind has no default, so a non-finite threshold under it is left out.
        if (auto kind = notificationKindFromRaw(key)) {
            fallback = defaultThreshold(*kind);
        }
        rulesObject[json::toStdString(key)] = rule.toJson(fallback);
    }
    object["rules"] = std::move(rulesObject);
    return object;
}

} // namespace kestrevane
