#pragma once
// Reads the events of one iCalendar file (libical) that overlap a window, as RFC 5545 has them:
// recurrences expanded (every RRULE, RDATE and EXDATE line, UNTIL as an instant, RDATE periods with
// their own ends), one revision of each event and of each instance standing (the highest SEQUENCE),
// moved or cancelled instances in place of those they name (an all-day series' by the day written),
// an instance with RANGE=THISANDFUTURE changing the series from itself on; cancelled events and
// events the current user declined left out; an instance its series, written again later, leaves out
// stays out. Times with a zone name go through ICU (IANA or Windows names), then through the file's
// own VTIMEZONE, then (with none of that name) the IANA zone a vendor-prefixed name ends in; floating
// times and dates are local. What it cannot use (a line libical cannot parse, a date that is none)
// is a note. The parts of the read are types of their own (IcsCalendarZones, IcsSeriesIndex,
// IcsEventTimes, IcsSeriesExpansion, SoonestOccurrences, IcsEventSource).
//
// Files come from outside: every input gives a result, never a crash. A rule that would run
// without end is bounded by the window and by budgets of steps per event and per file. What one
// libical call may cost is not bounded here: files are read in the calendar reader's own process
// (kestrevane-calendar-reader), which the app stops when a file costs too much. A rule libical
// is known to expand only at a great cost (parts that never meet, instances too far apart for a
// rule finer than a day, an INTERVAL above 32,767) is read as an unknown rule: its event keeps its
// first occurrence. A VTIMEZONE whose observances recur more often than yearly, expand to too many
// changes or carry an offset beyond ±18 hours is not used: its times are read as local time, as
// for an unknown zone.
#include "calendar/CalendarOccurrence.h"
#include "calendar/ZoneClock.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <map>
#include <vector>

namespace kestrevane {

// What one event of a file gave: its occurrences in the window (in time order), known by the
// event's place among the file's VEVENTs.
struct IcsEventResult {
    int index = 0;
    std::vector<CalendarOccurrence> occurrences;
    // It had more occurrences in the window than are kept: those kept are its soonest (whichever
    // rule or date gives them), and stand for the window only before `cappedFrom` (the start of the
    // last one kept). `source` is then the event's own
    // calendar text (itself, its moved instances and the zones their times name), to read it again
    // later without its file; empty when too long, or when the texts kept before it in its file
    // already take as many bytes as the file.
    bool capped = false;
    double cappedFrom = 0;
    QByteArray source;
    // When capped and its starts keep a plain beat (a rule finer than a day with no parts, no
    // exceptions and no added dates): the beat in seconds, the last start it holds for, and whether
    // the rule ends there (else the beat was only known to hold that far, past a clock change of its
    // zone, say). The occurrences after the kept ones follow from it without reading the event
    // again. 0: no beat.
    double beatSeconds = 0;
    double beatUntil = 0;
    bool beatEnds = false;

    friend bool operator==(const IcsEventResult&, const IcsEventResult&) = default;
};

struct IcsFileEvents {
    bool ok = true;
    QString error;  // why the file was not read (when not ok)
    // The events with occurrences in the window, in the file's order. An instance that changes its
    // series from itself on is an event of its own: its occurrence and the series' later ones.
    std::vector<IcsEventResult> events;
    int eventCount = 0;     // VEVENTs looked at
    QStringList notes;      // what was left out or read differently, one line each, for the log
    bool complete = true;   // false: a budget ran out or the read was cancelled, so events may be missing
    int reached = 0;        // when cancelled: the VEVENTs (by their place) it had gone through
    bool capped = false;    // an event had more occurrences in the window than are kept
    double cappedFrom = 0;  // when capped: the earliest `cappedFrom` of the capped events

    // Every event's occurrences, in file order.
    std::vector<CalendarOccurrence> occurrences() const {
        std::vector<CalendarOccurrence> all;
        for (const IcsEventResult& event : events) {
            all.insert(all.end(), event.occurrences.begin(), event.occurrences.end());
        }
        return all;
    }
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
    // The longest calendar text kept to read one capped event again.
    static constexpr qsizetype maxSourceBytes = 64 * 1024;
    // Changes one VTIMEZONE may expand to, and the largest offset it may give.
    static constexpr long zoneChangeLimit = 5000;
    static constexpr int maxZoneOffsetSeconds = 18 * 3600;

    explicit IcsEventReader(Options options);
    // Reads one file.
    IcsFileEvents read(const QByteArray& text);

private:
    const ZoneClock& zone(const QString& id);
    bool cancelled() const { return options_.cancelled != nullptr && options_.cancelled->load(std::memory_order_relaxed); }

    Options options_;
    ZoneClock local_;
    ZoneClock utc_ = ZoneClock::utc();
    std::map<QString, ZoneClock> zones_;
};

} // namespace kestrevane
