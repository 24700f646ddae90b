#pragma once
// The occurrences of one event in the window, as RFC 5545 has them: its start, every RRULE's
// starts (UNTIL as an instant; a date as UNTIL of a timed series taking in its day), every RDATE
// (periods with their own ends), less every EXDATE (a date leaving out that day's starts of a
// timed series) and the instances separate VEVENTs stand for. An instance with RANGE=THISANDFUTURE
// changes the series from itself on: the answer comes in parts, the series up to its first such
// instance, then each with the series' occurrences after it. Each part keeps its soonest
// occurrences, at most IcsEventReader::maxOccurrencesPerEvent, whichever rule or date gives them.
#include "calendar/IcsCalendarZones.h"
#include "calendar/IcsEventReader.h"
#include "calendar/IcsEventTimes.h"
#include "calendar/IcsFileRead.h"
#include "calendar/IcsSeriesIndex.h"
#include "calendar/SoonestOccurrences.h"

#include <libical/ical.h>

#include <limits>
#include <optional>
#include <set>
#include <vector>

namespace kestrevane {

// A capped part's beat: IcsEventResult::beatSeconds, beatUntil and beatEnds.
struct IcsEventBeat {
    double seconds = 0;
    double until = 0;
    bool ends = false;
};

// One part of an event's answer.
struct IcsSeriesPart {
    const IcsComponent* component = nullptr;  // the series, or the instance it starts from
    CalendarOccurrence base;
    std::optional<double> length;
    double from = -std::numeric_limits<double>::infinity();  // original starts from here on
    qint64 wallShift = 0;  // seconds its own start moves each original wall time
    bool dropped = false;  // cancelled or declined from here on
    SoonestOccurrences soonest{static_cast<std::size_t>(IcsEventReader::maxOccurrencesPerEvent)};
    std::optional<IcsEventBeat> beat;  // a capped part's, when it has one
};

class IcsSeriesExpansion {
public:
    IcsSeriesExpansion(IcsCalendarZones& zones, const IcsSeriesIndex& index, IcsFileRead& read, double windowStart,
                       double windowEnd, const QString& email);

    // The parts of the standing event at `at` of the index, with their occurrences in the window.
    std::vector<IcsSeriesPart> expand(std::size_t at, const IcsEventTimes& times);

private:
    // Its overrides from here on: a part for each instance that changes the series from itself on.
    void addOverrides(const IcsComponent& series);
    // The instants and days its EXDATEs and separate instances leave out.
    void leaveOut(const std::vector<icalproperty*>& exdates);
    // Walks one rule from near the window to past it.
    void walkRule(icalproperty* rule);
    // Its RDATEs.
    void addDates(const std::vector<icalproperty*>& rdates);
    // An occurrence of the series at wall time `t`: in the part its original start falls in, moved
    // as that part moves it. The part, when it was too late for it to keep.
    const IcsSeriesPart* offer(const icaltimetype& t, const TimeBasis& basis, std::optional<double> ownLength);
    // An occurrence of a part: kept when it overlaps the window and is among the part's soonest.
    // Whether it was too late to keep.
    bool consider(IcsSeriesPart& part, Date start, double length);
    // An occurrence's length: an all-day one's follows the local calendar (23 or 25 hours across a
    // clock change), so its end is the local midnight that many days later.
    double lengthAt(const IcsSeriesPart& part, const icaltimetype& occurrence, Date start) const;
    // The part an original start falls in: the last that begins at or before it.
    IcsSeriesPart& partFor(double key);
    // The beat of a capped series of one plain rule.
    // `kept`: its kept starts in time order, the last at `last`.
    std::optional<IcsEventBeat> beatOf(const icalrecurrencetype& recurrence, const std::vector<double>& kept,
                                       double last) const;

    IcsCalendarZones& zones_;
    const IcsSeriesIndex& index_;
    IcsFileRead& read_;
    const double windowStart_;
    const double windowEnd_;
    const QString& email_;

    // The event being expanded.
    const IcsEventTimes* times_ = nullptr;
    std::vector<IcsSeriesPart> parts_;
    std::set<double> skipped_;      // instants left out
    std::set<qint64> skippedDays_;  // Julian days left out (a timed series' EXDATE dates)
    std::set<double> starts_;       // occurrence starts seen, so RRULE and RDATE never double one
    long steps_ = 0;                // recurrence steps spent on it
    bool cut_ = false;              // its steps ran out
    double longest_ = 0;            // the longest occurrence of a part
    qint64 movesLater_ = 0;         // the most a part moves its occurrences later
    qint64 movesEarlier_ = 0;       // and earlier
};

} // namespace kestrevane
