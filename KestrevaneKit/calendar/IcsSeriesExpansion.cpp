#include "calendar/IcsSeriesExpansion.h"

#include "calendar/IcsReadNotes.h"
#include "calendar/IcsTimeFields.h"
#include "calendar/RecurrenceRuleCheck.h"

#include <QDate>

#include <algorithm>
#include <cmath>
#include <memory>

namespace kestrevane {

using namespace ics;

IcsSeriesExpansion::IcsSeriesExpansion(IcsCalendarZones& zones, const IcsSeriesIndex& index, IcsFileRead& read,
                                       double windowStart, double windowEnd, const QString& email)
    : zones_(zones), index_(index), read_(read), windowStart_(windowStart), windowEnd_(windowEnd), email_(email) {}

std::vector<IcsSeriesPart> IcsSeriesExpansion::expand(std::size_t at, const IcsEventTimes& times) {
    const IcsComponent& component = index_.components()[at];
    icalcomponent* event = component.event;
    times_ = &times;
    parts_.clear();
    parts_.resize(1);
    parts_.front().component = &component;
    parts_.front().base = times.base;
    parts_.front().length = times.length;
    skipped_.clear();
    skippedDays_.clear();
    starts_.clear();
    steps_ = 0;
    cut_ = false;

    const bool isInstance = component.instanceId != nullptr;
    const auto ofSeries = [&](icalproperty_kind kind) {
        return isInstance ? std::vector<icalproperty*>{} : propertiesOf(event, kind);
    };
    const std::vector<icalproperty*> rules = ofSeries(ICAL_RRULE_PROPERTY);
    const std::vector<icalproperty*> rdates = ofSeries(ICAL_RDATE_PROPERTY);
    const std::vector<icalproperty*> exdates = ofSeries(ICAL_EXDATE_PROPERTY);
    const bool withInstances = index_.isStandingSeries(at) && index_.hasInstances(at);
    if (withInstances) {
        addOverrides(component);
    }
    if (rules.empty() && rdates.empty() && parts_.size() == 1) {
        consider(parts_.front(), times.start, lengthAt(parts_.front(), times.dtstart, times.start));
        return std::move(parts_);
    }
    // Each instance that changes the series from itself on is an occurrence of its own part.
    for (std::size_t p = 1; p < parts_.size(); ++p) {
        if (!parts_[p].dropped) {
            if (const std::optional<IcsEventTimes> own = eventTimes(parts_[p].component->event, zones_)) {
                consider(parts_[p], own->start, lengthAt(parts_[p], own->dtstart, own->start));
            }
        }
    }
    if (withInstances) {
        if (const std::set<double>* replaced = index_.replacedOf(component.uid)) {
            skipped_ = *replaced;
        }
    }
    leaveOut(exdates);

    offer(times.dtstart, times.basis, std::nullopt);  // the start is always the first instance
    longest_ = 0;
    movesLater_ = 0;
    movesEarlier_ = 0;
    for (const IcsSeriesPart& part : parts_) {
        longest_ = std::max(longest_, part.length.value_or(0.0));
        movesLater_ = std::max(movesLater_, part.wallShift);
        movesEarlier_ = std::max(movesEarlier_, -part.wallShift);
    }
    for (icalproperty* rule : rules) {
        if (read_.stopped || cut_) {
            break;
        }
        walkRule(rule);
    }
    addDates(rdates);

    IcsSeriesPart& series = parts_.front();
    const std::optional<double> cappedFrom = series.soonest.cappedFrom();
    if (cappedFrom && parts_.size() == 1 && rules.size() == 1 && rdates.empty() && skipped_.empty() &&
        skippedDays_.empty()) {
        series.beat = beatOf(icalproperty_get_rrule(rules.front()), series.soonest.starts(), *cappedFrom);
    }
    return std::move(parts_);
}

void IcsSeriesExpansion::addOverrides(const IcsComponent& series) {
    for (std::size_t at : index_.changedFrom(series.uid)) {
        const IcsComponent& instance = index_.components()[at];
        const std::optional<IcsEventTimes> own = eventTimes(instance.event, zones_);
        IcsSeriesPart part;
        part.component = &instance;
        part.from = *instance.instance;
        part.dropped = leftOutForUser(instance.event, email_);
        part.base = own ? own->base : times_->base;
        part.length = own ? own->length : times_->length;
        if (own) {
            part.wallShift = wallSeconds(zones_.wallIn(times_->basis, own->start)) -
                             wallSeconds(zones_.wallIn(times_->basis, Date{*instance.instance}));
        }
        parts_.push_back(std::move(part));
    }
}

void IcsSeriesExpansion::leaveOut(const std::vector<icalproperty*>& exdates) {
    const auto start = std::pair(times_->dtstart, times_->basis);
    for (icalproperty* ex : exdates) {
        const icaltimetype t = icalproperty_get_exdate(ex);
        if (!plausible(t)) {
            noteNotADate(ex, "EXDATE", parts_.front().base.title, read_.result.notes);
        } else if (t.is_date && !times_->dtstart.is_date) {
            skippedDays_.insert(QDate(t.year, t.month, t.day).toJulianDay());  // a day of a timed series
        } else {
            skipped_.insert(index_.instanceKey(t, ex, start));
        }
    }
}

IcsSeriesPart& IcsSeriesExpansion::partFor(double key) {
    auto after = std::upper_bound(parts_.begin() + 1, parts_.end(), key,
                                  [](double k, const IcsSeriesPart& part) { return k < part.from; });
    return *(after - 1);
}

double IcsSeriesExpansion::lengthAt(const IcsSeriesPart& part, const icaltimetype& occurrence, Date start) const {
    if (!part.base.isAllDay || !part.length || !occurrence.is_date) {
        return part.length.value_or(0.0);
    }
    const QDate day = QDate(occurrence.year, occurrence.month, occurrence.day)
                          .addDays(static_cast<qint64>(std::llround(*part.length / 86400.0)));
    const Date end = zones_.local().instant(WallTime{day.year(), day.month(), day.day()});
    return std::max(0.0, end.secondsSince(start));
}

bool IcsSeriesExpansion::consider(IcsSeriesPart& part, Date start, double length) {
    const double s = start.secondsSinceReference;
    const bool overlaps = part.length ? (s < windowEnd_ && s + length > windowStart_) : (s < windowEnd_ && s >= windowStart_);
    if (!overlaps) {
        return false;
    }
    CalendarOccurrence occurrence = part.base;
    occurrence.start = start;
    if (part.length) {
        occurrence.end = start.adding(length);
    }
    return !part.soonest.offer(std::move(occurrence));
}

const IcsSeriesPart* IcsSeriesExpansion::offer(const icaltimetype& t, const TimeBasis& basis,
                                               std::optional<double> ownLength) {
    const Date s = zones_.instantOf(t, basis);
    const double key = std::round(s.secondsSinceReference);
    if (skipped_.contains(key) || !starts_.insert(key).second) {
        return nullptr;
    }
    if (!skippedDays_.empty()) {
        const WallTime wall = zones_.wallIn(times_->basis, s);
        if (skippedDays_.contains(QDate(wall.year, wall.month, wall.day).toJulianDay())) {
            return nullptr;
        }
    }
    IcsSeriesPart& part = partFor(key);
    if (part.dropped) {
        return nullptr;
    }
    icaltimetype moved = t;
    Date at = s;
    if (part.wallShift != 0) {
        setWallSeconds(moved, wallSeconds(wallOf(t)) + part.wallShift);
        at = zones_.instantOf(moved, basis);
    }
    return consider(part, at, ownLength ? *ownLength : lengthAt(part, moved, at)) ? &part : nullptr;
}

void IcsSeriesExpansion::walkRule(icalproperty* property) {
    const TimeBasis& basis = times_->basis;
    const icaltimetype& dtstart = times_->dtstart;
    icalrecurrencetype recurrence = icalproperty_get_rrule(property);
    if (recurrence.freq == ICAL_NO_RECURRENCE) {
        return;
    }
    // UNTIL is an instant: given in UTC for a start in a zone (as most writers give it), it is the
    // wall time of the start's zone there, which libical compares the starts with.
    if (basis.kind != TimeBasis::Kind::utc && icaltime_is_utc(recurrence.until) && !recurrence.until.is_date &&
        plausible(recurrence.until)) {
        const WallTime end = zones_.wallIn(basis, zones_.utc().instant(wallOf(recurrence.until)));
        icaltimetype until = icaltime_null_time();
        until.year = end.year;
        until.month = end.month;
        until.day = end.day;
        until.hour = end.hour;
        until.minute = end.minute;
        until.second = end.second;
        recurrence.until = until;
    }
    // A date as UNTIL of a timed series takes in the whole day (libical would end it at the day's
    // first moment).
    if (recurrence.until.is_date && !dtstart.is_date && plausible(recurrence.until)) {
        recurrence.until.is_date = 0;
        recurrence.until.zone = nullptr;
        recurrence.until.hour = 23;
        recurrence.until.minute = 59;
        recurrence.until.second = 59;
    }
    icaltimetype first = dtstart;
    first.zone = nullptr;
    if (std::optional<QString> reason = unexpandableRuleReason(recurrence, first)) {
        read_.note(QStringLiteral("the rule of \"%1\" is not read (%2); only its first occurrence is kept")
                       .arg(parts_.front().base.title, *reason));
        return;
    }
    const auto moreTime = [&] { return !read_.stopped && !cut_; };
    std::unique_ptr<icalrecur_iterator, IteratorFree> it(icalrecur_iterator_new(recurrence, first));
    if (!it || !moreTime()) {
        return;
    }
    // The earliest start whose occurrence can reach into the window, less an hour for a clock
    // change (a day when the zone is the file's own, read here as local time), and less what a part
    // moves its occurrences by. A rule finer than a day starts at the window itself where its zone
    // keeps one offset over the hour before it (no wall time there is read twice or skipped).
    const double slack = basis.kind == TimeBasis::Kind::vtimezone ? 86400.0 : 3600.0;
    const ZoneClock& clock = zones_.clockOf(basis);
    const qint64 unit = first.is_date ? 0 : subDailyUnit(recurrence);
    double from = windowStart_ - longest_ - slack - double(movesLater_);
    if (unit > 0 && basis.kind != TimeBasis::Kind::vtimezone) {
        const double atWindow = windowStart_ - longest_ - double(movesLater_);
        if (basis.kind == TimeBasis::Kind::utc || clock.offsetAt(Date{atWindow - 3600.0}) == clock.offsetAt(Date{atWindow})) {
            from = atWindow;
        }
    }
    // Jump close to the window. A counted rule cannot be jumped by libical (it counts from the
    // start); one with a plain beat is started anew further on with what is left of its count.
    const qint64 beatStep = plainBeat(recurrence);
    if ((recurrence.count == 0 || beatStep > 0) && times_->start.secondsSinceReference < from) {
        const WallTime wall = clock.wallTime(Date{from});
        icaltimetype jump = first;
        jump.year = wall.year;
        jump.month = wall.month;
        jump.day = wall.day;
        if (!jump.is_date) {
            jump.hour = wall.hour;
            jump.minute = wall.minute;
            jump.second = wall.second;
        }
        if (unit > 0) {
            // A rule finer than a day goes on from its own beat (the start plus whole steps):
            // libical's jump keeps the beat within a day only, so the rule starts anew there.
            const qint64 fromSeconds = wallSeconds(wallOf(first));
            const qint64 to = wallSeconds(wall);
            if (to > fromSeconds) {
                const qint64 steps = (to - fromSeconds) / unit;
                icalrecurrencetype rest = recurrence;
                if (recurrence.count > 0) {
                    if (steps >= recurrence.count) {
                        return;  // counted out before the window
                    }
                    rest.count = static_cast<int>(recurrence.count - steps);
                }
                setWallSeconds(jump, fromSeconds + steps * unit);
                it.reset(icalrecur_iterator_new(rest, jump));
                if (!it || !moreTime()) {
                    return;
                }
            }
        } else if (recurrence.count == 0) {
            icalrecur_iterator_set_start(it.get(), jump);
        }
    }
    // Wall times are compared as numbers first; only those near the window are turned into
    // instants (a day of slack either side covers any zone offset).
    const qint64 nearKey = wallKey(clock.wallTime(Date{from}));
    const qint64 pastKey = wallKey(clock.wallTime(Date{windowEnd_ + 86400.0 + double(movesEarlier_)}));
    const auto next = [&] { return icalrecur_iterator_next(it.get()); };
    for (icaltimetype t = next(); !icaltime_is_null_time(t) && moreTime(); t = next()) {
        if (!plausible(t) || !read_.spend(1)) {
            break;
        }
        if (++steps_ > IcsEventReader::stepBudgetPerEvent) {
            cut_ = true;
            read_.cut = true;
            read_.note(QStringLiteral("the recurrences of \"%1\" were cut short after %2 steps; some of its occurrences "
                                      "are left out").arg(parts_.front().base.title).arg(IcsEventReader::stepBudgetPerEvent));
            break;
        }
        if (read_.cancelled()) {
            break;
        }
        const qint64 key = wallKey(wallOf(t));
        if (key > pastKey) {
            break;
        }
        if (key < nearKey) {
            continue;
        }
        // The rule's starts come in time order: once one is too late for the last part, so are the rest.
        if (offer(t, basis, std::nullopt) == &parts_.back()) {
            break;
        }
    }
}

void IcsSeriesExpansion::addDates(const std::vector<icalproperty*>& rdates) {
    for (icalproperty* r : rdates) {
        const icaldatetimeperiodtype period = icalproperty_get_rdate(r);
        const bool isPeriod = icaltime_is_null_time(period.time);
        const icaltimetype t = isPeriod ? period.period.start : period.time;
        if (!plausible(t)) {
            noteNotADate(r, "RDATE", parts_.front().base.title, read_.result.notes);
            continue;
        }
        const TimeBasis b = t.is_date ? TimeBasis{} : zones_.basisOf(t, r);
        // A period ends where it says, or after its own duration.
        std::optional<double> ownLength;
        if (isPeriod && plausible(period.period.end)) {
            ownLength = std::max(0.0, zones_.instantOf(period.period.end, b).secondsSince(zones_.instantOf(t, b)));
        } else if (isPeriod && !icaldurationtype_is_bad_duration(period.period.duration) &&
                   !icaldurationtype_is_null_duration(period.period.duration)) {
            ownLength = std::max(0.0, static_cast<double>(icaldurationtype_as_int(period.period.duration)));
        }
        offer(t, b, ownLength);
    }
}

std::optional<IcsEventBeat> IcsSeriesExpansion::beatOf(const icalrecurrencetype& recurrence,
                                                       const std::vector<double>& kept, double last) const {
    // A plain rule finer than a day whose kept starts are its step apart. In UTC it holds up to the
    // rule's end; in a zone, only while the zone's offset stays as it is, so at most a day past the
    // last kept start.
    const TimeBasis& basis = times_->basis;
    const qint64 step = plainBeat(recurrence);
    if (step <= 0 || kept.size() < 2 || basis.kind == TimeBasis::Kind::vtimezone) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < kept.size(); ++i) {
        if (std::llround(kept[i] - kept[i - 1]) != step) {
            return std::nullopt;
        }
    }
    std::optional<double> ruleEnd;
    if (recurrence.count > 0) {
        ruleEnd = times_->start.secondsSinceReference + double(recurrence.count - 1) * double(step);
    } else if (!icaltime_is_null_time(recurrence.until)) {
        if (recurrence.until.is_date || !plausible(recurrence.until)) {
            return std::nullopt;  // a date as the end: left to libical
        }
        ruleEnd = (icaltime_is_utc(recurrence.until) ? zones_.utc().instant(wallOf(recurrence.until))
                                                     : zones_.instantOf(recurrence.until, basis))
                      .secondsSinceReference;
    }
    if (basis.kind == TimeBasis::Kind::utc) {
        constexpr double tenYears = 10 * 365.0 * 86400;
        return IcsEventBeat{double(step), ruleEnd.value_or(last + tenYears), ruleEnd.has_value()};
    }
    const ZoneClock& clock = zones_.clockOf(basis);
    const double horizon = last + 86400;
    const int offset = clock.offsetAt(Date{kept.front()});
    if (clock.offsetAt(Date{last}) != offset || clock.offsetAt(Date{horizon}) != offset ||
        (recurrence.count > 0 && *ruleEnd < horizon + 86400)) {
        return std::nullopt;  // a clock change, or a counted end (a day either way), near: left to libical
    }
    if (ruleEnd && *ruleEnd <= horizon) {
        return IcsEventBeat{double(step), *ruleEnd, true};
    }
    return IcsEventBeat{double(step), horizon, false};
}

} // namespace kestrevane
