/*
 * Turns libical's time fields into wall times and whole numbers and back, and reads properties and
 * rule steps for the rest of the reader. The number forms do no checking of their own, so a time
 * from a file should pass the plausibility test first.
 */
#include "calendar/IcsTimeFields.h"

#include "calendar/RecurrenceRuleCheck.h"

#include <QDate>

namespace kestrevane::ics {

// A date counts as midnight, whatever its time fields hold.
WallTime wallOf(const icaltimetype& t) {
    return WallTime{t.year, t.month, t.day, t.is_date ? 0 : t.hour, t.is_date ? 0 : t.minute, t.is_date ? 0 : t.second};
}

// 2024-03-10 09:30:05 becomes 20240310093005. Good for ordering only: differences between keys are
// not durations.
qint64 wallKey(const WallTime& w) {
    return ((((qint64(w.year) * 100 + w.month) * 100 + w.day) * 100 + w.hour) * 100 + w.minute) * 100 + w.second;
}

// Every day counts 86400 seconds and no zone is involved, so differences are wall time, not
// elapsed time across a clock change.
qint64 wallSeconds(const WallTime& w) {
    return QDate(w.year, w.month, w.day).toJulianDay() * 86400 + w.hour * 3600 + w.minute * 60 + w.second;
}

// Moving 23:30 on by 3600 leaves a rest of 1800, so 00:30 on the next day. Expects a non-negative
// count, and leaves the date flag and zone of the time as they were.
void setWallSeconds(icaltimetype& t, qint64 seconds) {
    const QDate day = QDate::fromJulianDay(seconds / 86400);
    const qint64 rest = seconds % 86400;
    t.year = day.year();
    t.month = day.month();
    t.day = day.day();
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
}

bool plausible(const icaltimetype& t) {
    // The ranges alone would let 30 February through; QDate turns it down.
    return !icaltime_is_null_time(t) && t.year >= 1 && t.year <= 9999 && t.month >= 1 && t.month <= 12 &&
           t.day >= 1 && t.day <= 31 && QDate(t.year, t.month, t.day).isValid();
}

std::vector<icalproperty*> propertiesOf(icalcomponent* component, icalproperty_kind kind) {
    std::vector<icalproperty*> all;
    for (icalproperty* p = icalcomponent_get_first_property(component, kind); p != nullptr;
         p = icalcomponent_get_next_property(component, kind)) {
        all.push_back(p);
    }
    return all;
}

const char* tzidOf(icalproperty* property) {
    icalparameter* parameter = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    return parameter == nullptr ? nullptr : icalparameter_get_tzid(parameter);
}

qint64 subDailyUnit(const icalrecurrencetype& rule) {
    switch (rule.freq) {
    case ICAL_SECONDLY_RECURRENCE:
    case ICAL_MINUTELY_RECURRENCE:
    case ICAL_HOURLY_RECURRENCE:
        return rulePeriodSeconds(rule);
    default:
        return 0;
    }
}

qint64 plainBeat(const icalrecurrencetype& rule) {
    // libical ends each part's list with this marker, so a marker in first place means the rule
    // lacks that part. A part such as BYDAY could skip starts and make the gaps uneven.
    const auto none = [](const short* parts) { return parts[0] == ICAL_RECURRENCE_ARRAY_MAX; };
    if (!none(rule.by_second) || !none(rule.by_minute) || !none(rule.by_hour) || !none(rule.by_day) ||
        !none(rule.by_month_day) || !none(rule.by_year_day) || !none(rule.by_week_no) || !none(rule.by_month) ||
        !none(rule.by_set_pos)) {
        return 0;
    }
    return subDailyUnit(rule);
}

} // namespace kestrevane::ics
