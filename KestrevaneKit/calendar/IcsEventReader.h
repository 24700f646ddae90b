#pragma once
// Reads the events of one iCalendar file (libical) that overlap a window: recurrences expanded
// (RRULE, RDATE, EXDATE and moved or cancelled instances), cancelled events and events the
// current user declined left out. Times with a zone name go through ICU (IANA or Windows names),
// then through the file's own VTIMEZONE; floating times and dates are local.
//
// Files come from outside: every input gives a result, never a crash. A rule that would run
// without end is bounded by the window and by budgets of steps per event, per file and per read
// (shared by the files of one folder); the time libical's iterator takes beyond an ordinary step is
// charged to budgets of its own, since one of its calls may search long for an instance, so a
// hostile file costs a bounded amount of time. A rule libical cannot expand at a bounded cost (parts that never meet,
// instances too far apart for a rule finer than a day, an INTERVAL above 32,767) is read as an
// unknown rule: its event keeps its first occurrence. A
// VTIMEZONE whose observances recur more often than yearly, expand to too many changes or carry an
// offset beyond ±18 hours is not used: its times are read as local time, as for an unknown zone.
#include "calendar/CalendarOccurrence.h"
#include "calendar/ZoneClock.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <map>
#include <vector>

namespace kestrevane {

struct IcsFileEvents {
    bool ok = true;
    QString error;  // why the file was not read (when not ok)
    std::vector<CalendarOccurrence> occurrences;  // in the file's order, each event's in time order
    QStringList notes;      // what was left out or read differently, one line each, for the log
    bool complete = true;   // false: a budget ran out or the read was cancelled, so events may be missing
    bool capped = false;    // an event had more occurrences in the window than are kept
    // When capped: the earliest start, over the capped events, of the last occurrence kept; the
    // occurrences read stand for the window only before it.
    double cappedFrom = 0;
};

// What the reads sharing it may still spend: recurrence steps, events and the thread's time in
// libical's iterator. One per folder read.
struct IcsReadBudget {
    long steps = 0;
    long events = 0;
    qint64 iteratorNs = 0;
};

class IcsEventReader {
public:
    struct Options {
        Date windowStart;
        Date windowEnd;
        QString localZone;  // the zone of floating times and all-day dates
        QString email;      // the current user's address ($EMAIL); empty: no attendee is the user
        const std::atomic<bool>* cancelled = nullptr;  // set: the read stops soon, incomplete
    };

    // Occurrences kept per event: enough for the panel's three whatever the rule, and for a daily
    // event over a window of a week and a day.
    static constexpr int maxOccurrencesPerEvent = 16;
    // Recurrence steps allowed per event and per file (a time zone's changes count too).
    static constexpr long stepBudgetPerEvent = 25000;
    static constexpr long stepBudgetPerFile = 400000;
    // The thread's time in libical's iterator (beyond what ordinary steps take) allowed per event
    // and per file.
    static constexpr qint64 iteratorNsPerEvent = 50'000'000;
    static constexpr qint64 iteratorNsPerFile = 250'000'000;
    // Changes one VTIMEZONE may expand to, and the largest offset it may give.
    static constexpr long zoneChangeLimit = 5000;
    static constexpr int maxZoneOffsetSeconds = 18 * 3600;

    explicit IcsEventReader(Options options);
    // Reads one file; with a budget, what the file spends comes out of it and the file stops
    // (incomplete) when it runs out.
    IcsFileEvents read(const QByteArray& text, IcsReadBudget* budget = nullptr);

private:
    const ZoneClock& zone(const QString& id);
    bool cancelled() const { return options_.cancelled != nullptr && options_.cancelled->load(std::memory_order_relaxed); }

    Options options_;
    ZoneClock local_;
    ZoneClock utc_ = ZoneClock::utc();
    std::map<QString, ZoneClock> zones_;
};

} // namespace kestrevane
