#pragma once
// Reads the events of one iCalendar file (libical) that overlap a window: recurrences expanded
// (RRULE, RDATE, EXDATE and moved or cancelled instances), cancelled events and events the
// current user declined left out. Times with a zone name go through ICU (IANA or Windows names),
// then through the file's own VTIMEZONE; floating times and dates are local.
//
// Files come from outside: every input gives a result, never a crash. A rule that would run
// without end is bounded by the window and by a budget of steps per file, so a hostile file costs
// a bounded amount of time.
#include "calendar/CalendarOccurrence.h"
#include "calendar/ZoneClock.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <vector>

namespace kestrevane {

struct IcsFileEvents {
    bool ok = true;
    QString error;  // why the file was not read (when not ok)
    std::vector<CalendarOccurrence> occurrences;  // in the file's order, each event's in time order
};

class IcsEventReader {
public:
    struct Options {
        Date windowStart;
        Date windowEnd;
        QString localZone;  // the zone of floating times and all-day dates
        QString email;      // the current user's address ($EMAIL); empty: no attendee is the user
    };

    // Occurrences kept per event: enough for the panel's three, whatever the rule.
    static constexpr int maxOccurrencesPerEvent = 8;
    // Recurrence steps allowed per file.
    static constexpr long stepBudgetPerFile = 100000;

    explicit IcsEventReader(Options options);
    IcsFileEvents read(const QByteArray& text);

private:
    const ZoneClock& zone(const QString& id);

    Options options_;
    ZoneClock local_;
    std::map<QString, ZoneClock> zones_;
};

} // namespace kestrevane
