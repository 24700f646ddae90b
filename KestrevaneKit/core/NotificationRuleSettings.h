#pragma once
// The user's rule for one alert kind.
#include "core/JsonValues.h"

#include <optional>

namespace kestrevane {

struct NotificationRuleSettings {
    bool enabled = false;
    double threshold = 0;        // in the kind's unit; may be NaN when read without one
    double durationSeconds = 30; // how long the condition must hold

    friend bool operator==(const NotificationRuleSettings&, const NotificationRuleSettings&) = default;

    // Tolerant reading: nothing when the value is no object; a missing or mistyped "enabled" is
    // false, "threshold" NaN (the kind's default then applies) and "durationSeconds" 30.
    static std::optional<NotificationRuleSettings> fromJson(const Json& value);
    // All three keys, always. A threshold that is not finite is written as `thresholdFallback`
    // when there is one and left out otherwise; a duration that is not finite is written as 30.
    Json toJson(std::optional<double> thresholdFallback) const;
};

} // namespace kestrevane
