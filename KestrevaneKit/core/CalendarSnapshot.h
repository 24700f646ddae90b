#pragma once
// The calendar's upcoming events and whether the application may read them.
#include "core/CalendarAuthorization.h"
#include "core/Date.h"
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <optional>
#include <vector>

namespace kestrevane {

struct CalendarSnapshot {
    struct Event {
        QString title;
        QString location;
        QString timeLabel;          // label made when the event was read; used without `start`
        int hue = 0;                // colour slot 0, 1 or 2
        std::optional<Date> start;
        std::optional<Date> end;
        bool isAllDay = false;
        quint64 series = 0;  // the event it is an occurrence of (0: unknown), so one series can't fill the list

        // The event's time relative to `now`, with days counted in `zone`: "Now" while it runs,
        // the time alone later today, "Tomorrow 9:00 AM", "Fri 9:00 AM" within the week, the
        // date alone further ahead, "<day> · all day" for all-day events. Without a start, the
        // stored `timeLabel`.
        QString timeLabelAt(Date now, const QTimeZone& zone = QTimeZone::systemTimeZone(),
                            const QLocale& locale = QLocale()) const;

        friend bool operator==(const Event&, const Event&) = default;
    };

    std::vector<Event> events;
    bool authorized = false;
    CalendarAuthorization authorization = CalendarAuthorization::notDetermined;
    int filesLeftOut = 0;  // calendar files whose events are left out, in all or in part
    int filesWaiting = 0;  // calendar files not read yet, with nothing of them shown

    friend bool operator==(const CalendarSnapshot&, const CalendarSnapshot&) = default;
};

} // namespace kestrevane
