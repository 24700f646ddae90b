#pragma once
// The alert preferences as a whole, kept inside the preferences under "notificationSettings".
#include "core/JsonValues.h"
#include "core/NotificationKind.h"
#include "core/NotificationRuleSettings.h"

#include <QString>
#include <QTimeZone>
#include <map>
#include <optional>

namespace kestrevane {

struct Date;

struct NotificationSettings {
    bool enabled = false; // master switch
    qint64 cooldownMinutes = 30;
    bool quietHoursEnabled = false;
    qint64 quietStartHour = 22;
    qint64 quietEndHour = 8;
    // Keyed by the kind's raw value; entries under other keys are kept but never used.
    std::map<QString, NotificationRuleSettings> rules;

    friend bool operator==(const NotificationSettings&, const NotificationSettings&) = default;

    // The rule of the kind with the stored threshold and duration corrected: a missing rule is
    // off with the kind's defaults; a non-finite threshold becomes the default, others are clamped
    // into the kind's range; a non-finite duration becomes 30, others are clamped into 0...3600.
    NotificationRuleSettings rule(NotificationKind kind) const;

    // Whether alerts are suppressed at `date`, judged by its hour in `zone`.
    bool isQuietHour(const Date& date, const QTimeZone& zone = QTimeZone::systemTimeZone()) const;

    // Tolerant reading: nothing only when the value is no object.
    static std::optional<NotificationSettings> fromJson(const Json& value);
    // Every key, in field order; see NotificationRuleSettings::toJson for non-finite numbers.
    Json toJson() const;
};

} // namespace kestrevane
