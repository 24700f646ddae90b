#include "calendar/IcsEventReader.h"

#include "calendar/RecurrenceRuleCheck.h"

#include <libical/ical.h>

#include <QDate>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <set>
#include <time.h>
#include <utility>

namespace kestrevane {

namespace {

struct ComponentFree {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
struct IteratorFree {
    void operator()(icalrecur_iterator* iterator) const { icalrecur_iterator_free(iterator); }
};

QString textOrEmpty(const char* value) { return value == nullptr ? QString() : QString::fromUtf8(value); }

void quietLibical() {
    static std::once_flag once;
    std::call_once(once, [] { icalerror_set_errors_are_fatal(0); });
}

WallTime wallOf(const icaltimetype& t) {
    return WallTime{t.year, t.month, t.day, t.is_date ? 0 : t.hour, t.is_date ? 0 : t.minute, t.is_date ? 0 : t.second};
}

// A wall time as one number that sorts like the time.
qint64 wallKey(const WallTime& w) {
    return ((((qint64(w.year) * 100 + w.month) * 100 + w.day) * 100 + w.hour) * 100 + w.minute) * 100 + w.second;
}

const char* tzidOf(icalproperty* property) {
    icalparameter* parameter = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    return parameter == nullptr ? nullptr : icalparameter_get_tzid(parameter);
}

bool plausible(const icaltimetype& t) {
    return !icaltime_is_null_time(t) && t.year >= 1 && t.year <= 9999 && t.month >= 1 && t.month <= 12 &&
           t.day >= 1 && t.day <= 31 && QDate(t.year, t.month, t.day).isValid();
}

// A wall time as seconds on one running scale (days since the Julian epoch), and back.
qint64 wallSeconds(const WallTime& w) {
    return QDate(w.year, w.month, w.day).toJulianDay() * 86400 + w.hour * 3600 + w.minute * 60 + w.second;
}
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

// Seconds in one step of a rule finer than a day; 0 for a day or longer.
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

// The seconds from one start to the next of a rule finer than a day with no parts (each start is
// the one before plus the rule's step); 0 for any other rule.
qint64 plainBeat(const icalrecurrencetype& rule) {
    const auto none = [](const short* parts) { return parts[0] == ICAL_RECURRENCE_ARRAY_MAX; };
    if (!none(rule.by_second) || !none(rule.by_minute) || !none(rule.by_hour) || !none(rule.by_day) ||
        !none(rule.by_month_day) || !none(rule.by_year_day) || !none(rule.by_week_no) || !none(rule.by_month) ||
        !none(rule.by_set_pos)) {
        return 0;
    }
    return subDailyUnit(rule);
}

// A capped event's beat: IcsEventResult::beatSeconds, beatUntil and beatEnds.
struct Beat {
    double seconds = 0;
    double until = 0;
    bool ends = false;
};

// Whether libical can expand a VTIMEZONE's changes up to `untilYear` at a bounded cost, and the
// zone gives sane offsets: every observance's rule yearly, at most `limit` changes in all and no
// offset beyond the largest a zone may have. The changes walked are added to `steps`.
bool zoneIsUsable(icalcomponent* vtimezone, int untilYear, long limit, long& steps) {
    long changes = 0;
    for (icalcomponent* observance = icalcomponent_get_first_component(vtimezone, ICAL_ANY_COMPONENT);
         observance != nullptr; observance = icalcomponent_get_next_component(vtimezone, ICAL_ANY_COMPONENT)) {
        const icalcomponent_kind kind = icalcomponent_isa(observance);
        if (kind != ICAL_XSTANDARD_COMPONENT && kind != ICAL_XDAYLIGHT_COMPONENT) {
            continue;
        }
        for (icalproperty_kind offset : {ICAL_TZOFFSETFROM_PROPERTY, ICAL_TZOFFSETTO_PROPERTY}) {
            for (icalproperty* p = icalcomponent_get_first_property(observance, offset); p != nullptr;
                 p = icalcomponent_get_next_property(observance, offset)) {
                const int seconds = offset == ICAL_TZOFFSETFROM_PROPERTY ? icalproperty_get_tzoffsetfrom(p)
                                                                         : icalproperty_get_tzoffsetto(p);
                if (std::abs(seconds) > IcsEventReader::maxZoneOffsetSeconds) {
                    return false;
                }
            }
        }
        for (icalproperty* p = icalcomponent_get_first_property(observance, ICAL_RDATE_PROPERTY); p != nullptr;
             p = icalcomponent_get_next_property(observance, ICAL_RDATE_PROPERTY)) {
            if (++changes > limit) {
                return false;
            }
        }
        icalproperty* startProperty = icalcomponent_get_first_property(observance, ICAL_DTSTART_PROPERTY);
        for (icalproperty* p = icalcomponent_get_first_property(observance, ICAL_RRULE_PROPERTY); p != nullptr;
             p = icalcomponent_get_next_property(observance, ICAL_RRULE_PROPERTY)) {
            const icalrecurrencetype rule = icalproperty_get_rrule(p);
            if (rule.freq == ICAL_NO_RECURRENCE) {
                continue;
            }
            if (rule.freq != ICAL_YEARLY_RECURRENCE) {
                return false;
            }
            if (startProperty == nullptr) {
                continue;
            }
            icaltimetype start = icalproperty_get_dtstart(startProperty);
            if (!plausible(start)) {
                continue;
            }
            if (unexpandableRuleReason(rule, start)) {
                return false;
            }
            start.zone = nullptr;
            std::unique_ptr<icalrecur_iterator, IteratorFree> it(icalrecur_iterator_new(rule, start));
            for (icaltimetype t = it ? icalrecur_iterator_next(it.get()) : icaltime_null_time();
                 !icaltime_is_null_time(t) && t.year <= untilYear; t = icalrecur_iterator_next(it.get())) {
                if (++changes > limit) {
                    steps += changes;
                    return false;
                }
            }
        }
    }
    steps += changes;
    return true;
}

// The zone names an event's times use: those of its start, end, added and left-out dates and the
// instance it replaces.
void addNamedZones(icalcomponent* event, std::set<QByteArray>& names) {
    for (icalproperty_kind kind : {ICAL_DTSTART_PROPERTY, ICAL_DTEND_PROPERTY, ICAL_RDATE_PROPERTY, ICAL_EXDATE_PROPERTY,
                                   ICAL_RECURRENCEID_PROPERTY}) {
        for (icalproperty* p = icalcomponent_get_first_property(event, kind); p != nullptr;
             p = icalcomponent_get_next_property(event, kind)) {
            if (const char* tzid = tzidOf(p); tzid != nullptr && *tzid != '\0') {
                names.insert(QByteArray(tzid));
            }
        }
    }
}

// The calendar text of one recurring event alone: the event, the instances of it that other
// VEVENTs move or cancel, and the VTIMEZONEs their times name, so that reading it again later gives
// the same occurrences without the rest of its file. Empty when it would be longer than `most`.
QByteArray eventSource(icalcomponent* calendar, icalcomponent* event, qsizetype most) {
    std::unique_ptr<icalcomponent, ComponentFree> alone(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(alone.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(alone.get(), icalproperty_new_prodid("-//Kestrevane//calendar event//EN"));
    std::vector<icalcomponent*> parts{event};
    const char* uid = icalcomponent_get_uid(event);
    // libical's own iterators of `calendar` are the reader's: walked here with iterators of their own.
    for (icalcompiter at = icalcomponent_begin_component(calendar, ICAL_VEVENT_COMPONENT);
         icalcompiter_deref(&at) != nullptr; icalcompiter_next(&at)) {
        icalcomponent* other = icalcompiter_deref(&at);
        if (other != event && uid != nullptr && icalcomponent_get_first_property(other, ICAL_RECURRENCEID_PROPERTY) &&
            textOrEmpty(icalcomponent_get_uid(other)) == textOrEmpty(uid)) {
            parts.push_back(other);
        }
    }
    std::set<QByteArray> named;
    for (icalcomponent* part : parts) {
        addNamedZones(part, named);
    }
    for (icalcompiter at = icalcomponent_begin_component(calendar, ICAL_VTIMEZONE_COMPONENT);
         icalcompiter_deref(&at) != nullptr && !named.empty(); icalcompiter_next(&at)) {
        icalcomponent* zone = icalcompiter_deref(&at);
        icalproperty* id = icalcomponent_get_first_property(zone, ICAL_TZID_PROPERTY);
        const char* tzid = id == nullptr ? nullptr : icalproperty_get_tzid(id);
        if (tzid != nullptr && named.erase(QByteArray(tzid)) > 0) {
            icalcomponent_add_component(alone.get(), icalcomponent_new_clone(zone));
        }
    }
    for (icalcomponent* part : parts) {  // the event first, then its instances
        icalcomponent_add_component(alone.get(), icalcomponent_new_clone(part));
    }
    char* text = icalcomponent_as_ical_string_r(alone.get());
    QByteArray source = text == nullptr ? QByteArray() : QByteArray(text);
    icalmemory_free_buffer(text);
    return source.size() > most ? QByteArray() : source;
}

// How the times of one event turn into instants: the zone of its DTSTART.
struct TimeBasis {
    enum class Kind { utc, zone, vtimezone, local } kind = Kind::local;
    const ZoneClock* zone = nullptr;
    icaltimezone* vtimezone = nullptr;
};

} // namespace

IcsEventReader::IcsEventReader(Options options)
    : options_(std::move(options)), local_(options_.localZone) {
    quietLibical();
    if (!local_.isValid()) {
        local_ = ZoneClock::utc();
    }
}

const ZoneClock& IcsEventReader::zone(const QString& id) {
    auto it = zones_.find(id);
    if (it == zones_.end()) {
        it = zones_.emplace(id, ZoneClock(id)).first;
    }
    return it->second;
}

IcsFileEvents IcsEventReader::read(const QByteArray& bytes) {
    IcsFileEvents result;
    // libical reads up to the first NUL; a file with one inside is not a calendar file.
    if (bytes.contains('\0')) {
        result.ok = false;
        result.error = QStringLiteral("not a text file");
        return result;
    }
    // A file cut off while it was written (no closing line) is not read in part.
    if (!bytes.contains("END:VCALENDAR") && !bytes.toUpper().contains("END:VCALENDAR")) {
        result.ok = false;
        result.error = QStringLiteral("the file ends before END:VCALENDAR");
        return result;
    }
    int oversized = 0;
    const QByteArray text = withoutOversizedIntervals(bytes, oversized);
    if (oversized > 0) {
        result.notes.append(QStringLiteral("%1 recurrence rules with an INTERVAL above %2 are not read; their events "
                                           "keep their first occurrence").arg(oversized).arg(maxRuleInterval));
    }
    std::unique_ptr<icalcomponent, ComponentFree> root(icalparser_parse_string(text.constData()));
    if (!root) {
        result.ok = false;
        result.error = QStringLiteral("not an iCalendar file");
        return result;
    }
    std::vector<icalcomponent*> calendars;
    if (icalcomponent_isa(root.get()) == ICAL_VCALENDAR_COMPONENT) {
        calendars.push_back(root.get());
    } else if (icalcomponent_isa(root.get()) == ICAL_XROOT_COMPONENT) {
        for (icalcomponent* c = icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT); c != nullptr;
             c = icalcomponent_get_next_component(root.get(), ICAL_VCALENDAR_COMPONENT)) {
            calendars.push_back(c);
        }
    }
    if (calendars.empty()) {
        result.ok = false;
        result.error = QStringLiteral("no VCALENDAR in the file");
        return result;
    }

    long steps = 0;  // spent by this file
    // The texts kept to read capped events again take no more than the file itself.
    qsizetype sourceBudget = bytes.size();
    bool stopped = false;  // a budget ran out, or the read was cancelled
    bool cut = false;      // an event's recurrences ran out of steps
    // One recurrence step (or zone change) more; false once the file's budget is spent.
    const auto spend = [&](long n) {
        steps += n;
        if (steps > stepBudgetPerFile) {
            if (!stopped) {
                result.notes.append(QStringLiteral("recurrences cut short after %1 steps; later events left out").arg(steps));
            }
            stopped = true;
        }
        return !stopped;
    };
    const double windowStart = options_.windowStart.secondsSinceReference;
    const double windowEnd = options_.windowEnd.secondsSinceReference;
    // libical expands a zone's changes up to the year of the time it converts, at most a few years
    // past the present; the check walks at least as far.
    const int zoneUntilYear = std::max(2042, utc_.wallTime(options_.windowEnd).year + 6);

    for (icalcomponent* calendar : calendars) {
        if (stopped) {
            break;
        }
        // The file's own zones, each checked once before libical expands it.
        std::map<QByteArray, bool> usableZones;
        const auto ownZone = [&](const char* tzid) -> icaltimezone* {
            icaltimezone* own = icalcomponent_get_timezone(calendar, tzid);
            if (own == nullptr) {
                return nullptr;
            }
            auto [it, added] = usableZones.try_emplace(QByteArray(tzid), false);
            if (added) {
                long changes = 0;
                it->second = zoneIsUsable(icaltimezone_get_component(own), zoneUntilYear, zoneChangeLimit, changes) &&
                             spend(changes);
                if (!it->second) {
                    result.notes.append(QStringLiteral("time zone \"%1\" recurs more often than yearly, changes too "
                                                       "often or is offset by more than 18 hours; its times are read "
                                                       "as local time").arg(textOrEmpty(tzid)));
                }
            }
            return it->second ? own : nullptr;
        };
        // Basis and instant of a time with the zone named by its property.
        const auto basisOf = [&](const icaltimetype& t, icalproperty* property) {
            TimeBasis basis;
            if (t.is_date) {
                return basis;
            }
            if (icaltime_is_utc(t)) {
                basis.kind = TimeBasis::Kind::utc;
                return basis;
            }
            const char* tzid = property == nullptr ? nullptr : tzidOf(property);
            if (tzid == nullptr || *tzid == '\0') {
                return basis;
            }
            const ZoneClock& named = zone(textOrEmpty(tzid));
            if (named.isValid()) {
                basis.kind = TimeBasis::Kind::zone;
                basis.zone = &named;
            } else if (icaltimezone* own = ownZone(tzid)) {
                basis.kind = TimeBasis::Kind::vtimezone;
                basis.vtimezone = own;
            }
            return basis;
        };
        const auto instantOf = [&](icaltimetype t, const TimeBasis& basis) -> Date {
            switch (basis.kind) {
            case TimeBasis::Kind::utc:
                return utc_.instant(wallOf(t));
            case TimeBasis::Kind::zone:
                return basis.zone->instant(wallOf(t));
            case TimeBasis::Kind::vtimezone: {
                t.zone = nullptr;
                t.is_date = 0;
                return Date::fromUnix(static_cast<double>(icaltime_as_timet_with_zone(t, basis.vtimezone)));
            }
            case TimeBasis::Kind::local:
                break;
            }
            return local_.instant(wallOf(t));
        };
        const auto propertyTime = [&](icalcomponent* event, icalproperty_kind kind) -> std::optional<Date> {
            icalproperty* property = icalcomponent_get_first_property(event, kind);
            if (property == nullptr) {
                return std::nullopt;
            }
            icalvalue* value = icalproperty_get_value(property);
            if (value == nullptr) {
                return std::nullopt;
            }
            const icaltimetype t = icalvalue_get_datetime(value);
            if (!plausible(t)) {
                return std::nullopt;
            }
            return instantOf(t, basisOf(t, property));
        };

        // The beat of a capped event's one rule, from its kept starts (`found`, in order, the last at
        // `last`): a plain rule finer than a day whose kept starts are its step apart. In UTC it holds
        // up to the rule's end; in a zone, only while the zone's offset stays as it is, so at most a
        // day past the last kept start.
        const auto beatOf = [&](const icalrecurrencetype& recurrence, const TimeBasis& basis, Date start,
                                const std::vector<CalendarOccurrence>& found, double last) -> std::optional<Beat> {
            const qint64 step = plainBeat(recurrence);
            if (step <= 0 || found.size() < 2 || basis.kind == TimeBasis::Kind::vtimezone) {
                return std::nullopt;
            }
            for (std::size_t i = 1; i < found.size(); ++i) {
                if (std::llround(found[i].start->secondsSince(*found[i - 1].start)) != step) {
                    return std::nullopt;
                }
            }
            std::optional<double> ruleEnd;
            if (recurrence.count > 0) {
                ruleEnd = start.secondsSinceReference + double(recurrence.count - 1) * double(step);
            } else if (!icaltime_is_null_time(recurrence.until)) {
                if (recurrence.until.is_date || !plausible(recurrence.until)) {
                    return std::nullopt;  // a date as the end: left to libical
                }
                ruleEnd = (icaltime_is_utc(recurrence.until) ? utc_.instant(wallOf(recurrence.until))
                                                             : instantOf(recurrence.until, basis))
                              .secondsSinceReference;
            }
            if (basis.kind == TimeBasis::Kind::utc) {
                constexpr double tenYears = 10 * 365.0 * 86400;
                return Beat{double(step), ruleEnd.value_or(last + tenYears), ruleEnd.has_value()};
            }
            const ZoneClock& clock = basis.kind == TimeBasis::Kind::zone ? *basis.zone : local_;
            const double horizon = last + 86400;
            const int offset = clock.offsetAt(*found.front().start);
            if (clock.offsetAt(Date{last}) != offset || clock.offsetAt(Date{horizon}) != offset ||
                (recurrence.count > 0 && *ruleEnd < horizon + 86400)) {
                return std::nullopt;  // a clock change, or a counted end (a day either way), near: left to libical
            }
            if (ruleEnd && *ruleEnd <= horizon) {
                return Beat{double(step), *ruleEnd, true};
            }
            return Beat{double(step), horizon, false};
        };

        // Moved or cancelled instances of a recurring event: UID → the instants they replace.
        std::map<QString, std::set<double>> replaced;
        for (icalcomponent* event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
             event != nullptr; event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
            if (std::optional<Date> id = propertyTime(event, ICAL_RECURRENCEID_PROPERTY)) {
                replaced[textOrEmpty(icalcomponent_get_uid(event))].insert(std::round(id->secondsSinceReference));
            }
        }

        for (icalcomponent* event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
             event != nullptr; event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
            if (cancelled()) {
                stopped = true;
                break;
            }
            const int eventIndex = result.eventCount++;
            if (icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED) {
                continue;
            }
            if (!options_.email.isEmpty()) {
                bool declined = false;
                for (icalproperty* attendee = icalcomponent_get_first_property(event, ICAL_ATTENDEE_PROPERTY);
                     attendee != nullptr; attendee = icalcomponent_get_next_property(event, ICAL_ATTENDEE_PROPERTY)) {
                    QString address = textOrEmpty(icalproperty_get_attendee(attendee)).trimmed();
                    if (address.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)) {
                        address.remove(0, 7);
                    }
                    if (address.compare(options_.email, Qt::CaseInsensitive) != 0) {
                        continue;
                    }
                    icalparameter* status = icalproperty_get_first_parameter(attendee, ICAL_PARTSTAT_PARAMETER);
                    declined = status != nullptr && icalparameter_get_partstat(status) == ICAL_PARTSTAT_DECLINED;
                    break;  // only the first attendee that is the user counts
                }
                if (declined) {
                    continue;
                }
            }

            icalproperty* startProperty = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
            if (startProperty == nullptr || icalproperty_get_value(startProperty) == nullptr) {
                continue;
            }
            const icaltimetype dtstart = icalvalue_get_datetime(icalproperty_get_value(startProperty));
            if (!plausible(dtstart)) {
                continue;
            }
            const bool allDay = dtstart.is_date != 0;
            const TimeBasis basis = basisOf(dtstart, startProperty);
            const Date start = instantOf(dtstart, basis);

            // Length: DTEND, else DURATION, else one day for a date and none for a time.
            std::optional<double> length;
            if (std::optional<Date> end = propertyTime(event, ICAL_DTEND_PROPERTY)) {
                length = std::max(0.0, end->secondsSince(start));
            } else if (icalproperty* duration = icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY)) {
                const icaldurationtype d = icalproperty_get_duration(duration);
                if (!icaldurationtype_is_bad_duration(d)) {
                    length = std::max(0.0, static_cast<double>(icaldurationtype_as_int(d)));
                }
            } else if (allDay) {
                length = 86400.0;
            }

            CalendarOccurrence base;
            base.title = textOrEmpty(icalcomponent_get_summary(event));
            base.location = textOrEmpty(icalcomponent_get_location(event));
            base.isAllDay = allDay;

            std::vector<CalendarOccurrence> found;
            std::optional<double> cappedFrom;
            std::optional<Beat> beat;  // a capped event's, when it has one
            const auto capped = [&] {
                double last = found.front().start->secondsSinceReference;
                for (const CalendarOccurrence& o : found) {
                    last = std::max(last, o.start->secondsSinceReference);
                }
                cappedFrom = last;
            };
            // The event's result, when it has occurrences in the window.
            const auto keep = [&] {
                if (found.empty()) {
                    return;
                }
                IcsEventResult kept;
                kept.index = eventIndex;
                kept.occurrences = std::move(found);
                if (cappedFrom) {
                    kept.capped = true;
                    kept.cappedFrom = *cappedFrom;
                    kept.source = eventSource(calendar, event, std::min(maxSourceBytes, sourceBudget));
                    sourceBudget -= kept.source.size();
                    if (beat) {
                        kept.beatSeconds = beat->seconds;
                        kept.beatUntil = beat->until;
                        kept.beatEnds = beat->ends;
                    }
                    result.cappedFrom = result.capped ? std::min(result.cappedFrom, *cappedFrom) : *cappedFrom;
                    result.capped = true;
                }
                result.events.push_back(std::move(kept));
            };
            const auto consider = [&](Date occurrenceStart, double occurrenceLength) {
                const double s = occurrenceStart.secondsSinceReference;
                const bool overlaps = length ? (s < windowEnd && s + occurrenceLength > windowStart)
                                             : (s < windowEnd && s >= windowStart);
                if (!overlaps) {
                    return;
                }
                if (static_cast<int>(found.size()) >= maxOccurrencesPerEvent) {
                    capped();
                    return;
                }
                CalendarOccurrence occurrence = base;
                occurrence.start = occurrenceStart;
                if (length) {
                    occurrence.end = occurrenceStart.adding(occurrenceLength);
                }
                found.push_back(std::move(occurrence));
            };
            // The length of an all-day occurrence follows the local calendar (23 or 25 hours across
            // a clock change), so its end is the local midnight that many days later.
            const auto lengthAt = [&](const icaltimetype& occurrence, Date occurrenceStart) {
                if (!allDay || !length) {
                    return length.value_or(0.0);
                }
                const QDate day = QDate(occurrence.year, occurrence.month, occurrence.day)
                                      .addDays(static_cast<qint64>(std::llround(*length / 86400.0)));
                const Date end = local_.instant(WallTime{day.year(), day.month(), day.day()});
                return std::max(0.0, end.secondsSince(occurrenceStart));
            };

            const bool isOverride = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY) != nullptr;
            icalproperty* rule = isOverride ? nullptr : icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY);
            icalproperty* rdate = isOverride ? nullptr : icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY);
            if (rule == nullptr && rdate == nullptr) {
                consider(start, lengthAt(dtstart, start));
                keep();
                continue;
            }

            // Instants left out: EXDATE and the instances a separate VEVENT replaces.
            std::set<double> skipped;
            if (auto it = replaced.find(textOrEmpty(icalcomponent_get_uid(event))); it != replaced.end()) {
                skipped = it->second;
            }
            for (icalproperty* ex = icalcomponent_get_first_property(event, ICAL_EXDATE_PROPERTY); ex != nullptr;
                 ex = icalcomponent_get_next_property(event, ICAL_EXDATE_PROPERTY)) {
                const icaltimetype t = icalproperty_get_exdate(ex);
                if (plausible(t)) {
                    skipped.insert(std::round(instantOf(t, t.is_date ? TimeBasis{} : basisOf(t, ex)).secondsSinceReference));
                }
            }
            std::set<double> starts;  // occurrence starts seen, so RRULE and RDATE never double one
            const auto offer = [&](const icaltimetype& t, const TimeBasis& b) {
                const Date s = instantOf(t, b);
                const double key = std::round(s.secondsSinceReference);
                if (skipped.contains(key) || !starts.insert(key).second) {
                    return;
                }
                consider(s, lengthAt(t, s));
            };

            offer(dtstart, basis);  // the start is always the first instance
            // The earliest start whose occurrence can reach into the window, less an hour for a
            // clock change (a day when the zone is the file's own, read here as local time).
            const double slack = basis.kind == TimeBasis::Kind::vtimezone ? 86400.0 : 3600.0;
            const double earliest = windowStart - length.value_or(0.0) - slack;
            long eventSteps = 0;
            bool eventCut = false;
            for (icalproperty* r = rule; r != nullptr && !stopped && !eventCut;
                 r = icalcomponent_get_next_property(event, ICAL_RRULE_PROPERTY)) {
                const icalrecurrencetype recurrence = icalproperty_get_rrule(r);
                if (recurrence.freq == ICAL_NO_RECURRENCE) {
                    continue;
                }
                icaltimetype first = dtstart;
                first.zone = nullptr;
                if (std::optional<QString> reason = unexpandableRuleReason(recurrence, first)) {
                    result.notes.append(QStringLiteral("the rule of \"%1\" is not read (%2); only its first occurrence "
                                                       "is kept").arg(base.title, *reason));
                    continue;
                }
                const auto moreTime = [&] { return !stopped && !eventCut; };
                std::unique_ptr<icalrecur_iterator, IteratorFree> it(
                    icalrecur_iterator_new(recurrence, first));
                if (!it || !moreTime()) {
                    continue;
                }
                // A rule finer than a day starts at the window itself where its zone keeps one
                // offset over the hour before it (no wall time there is read twice or skipped).
                const ZoneClock& clock = basis.kind == TimeBasis::Kind::zone ? *basis.zone
                                         : basis.kind == TimeBasis::Kind::utc ? utc_
                                                                              : local_;
                const qint64 unit = first.is_date ? 0 : subDailyUnit(recurrence);
                double from = earliest;
                if (unit > 0 && basis.kind != TimeBasis::Kind::vtimezone) {
                    const double atWindow = windowStart - length.value_or(0.0);
                    if (basis.kind == TimeBasis::Kind::utc ||
                        clock.offsetAt(Date{atWindow - 3600.0}) == clock.offsetAt(Date{atWindow})) {
                        from = atWindow;
                    }
                }
                // Jump close to the window. A counted rule cannot be jumped by libical (it counts from
                // the start); one with a plain beat is started anew further on with what is left of
                // its count.
                const qint64 beatStep = plainBeat(recurrence);
                if ((recurrence.count == 0 || beatStep > 0) && start.secondsSinceReference < from) {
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
                        // A rule finer than a day goes on from its own beat (the start plus whole
                        // steps): libical's jump keeps the beat within a day only, so the rule
                        // starts anew there.
                        const qint64 fromSeconds = wallSeconds(wallOf(first));
                        const qint64 to = wallSeconds(wall);
                        if (to > fromSeconds) {
                            const qint64 steps = (to - fromSeconds) / unit;
                            icalrecurrencetype rest = recurrence;
                            if (recurrence.count > 0) {
                                if (steps >= recurrence.count) {
                                    continue;  // counted out before the window
                                }
                                rest.count = static_cast<int>(recurrence.count - steps);
                            }
                            setWallSeconds(jump, fromSeconds + steps * unit);
                            it.reset(icalrecur_iterator_new(rest, jump));
                            if (!it || !moreTime()) {
                                continue;
                            }
                        }
                    } else if (recurrence.count == 0) {
                        icalrecur_iterator_set_start(it.get(), jump);
                    }
                }
                // Wall times are compared as numbers first; only those near the window are
                // turned into instants (a day of slack either side covers any zone offset).
                const ZoneClock& wallClock = basis.kind == TimeBasis::Kind::zone ? *basis.zone
                                             : basis.kind == TimeBasis::Kind::utc ? utc_
                                                                                  : local_;
                const qint64 nearKey = wallKey(wallClock.wallTime(Date{from}));
                const qint64 pastKey = wallKey(wallClock.wallTime(Date{windowEnd + 86400.0}));
                const auto next = [&] { return icalrecur_iterator_next(it.get()); };
                for (icaltimetype t = next(); !icaltime_is_null_time(t) && moreTime(); t = next()) {
                    if (!plausible(t) || !spend(1)) {
                        break;
                    }
                    if (++eventSteps > stepBudgetPerEvent) {
                        eventCut = true;
                        cut = true;
                        result.notes.append(QStringLiteral("the recurrences of \"%1\" were cut short after %2 steps; "
                                                           "some of its occurrences are left out")
                                                .arg(base.title)
                                                .arg(stepBudgetPerEvent));
                        break;
                    }
                    if (cancelled()) {
                        stopped = true;
                        break;
                    }
                    const qint64 key = wallKey(wallOf(t));
                    if (key > pastKey) {
                        break;
                    }
                    if (static_cast<int>(found.size()) >= maxOccurrencesPerEvent) {
                        capped();
                        break;
                    }
                    if (key >= nearKey) {
                        offer(t, basis);
                    }
                }
            }
            for (icalproperty* r = rdate; r != nullptr; r = icalcomponent_get_next_property(event, ICAL_RDATE_PROPERTY)) {
                const icaldatetimeperiodtype period = icalproperty_get_rdate(r);
                const icaltimetype t = icaltime_is_null_time(period.time) ? period.period.start : period.time;
                if (plausible(t)) {
                    offer(t, t.is_date ? TimeBasis{} : basisOf(t, r));
                }
            }
            std::stable_sort(found.begin(), found.end(),
                             [](const CalendarOccurrence& a, const CalendarOccurrence& b) { return *a.start < *b.start; });
            if (cappedFrom && rule != nullptr && rdate == nullptr && skipped.empty() &&
                icalcomponent_count_properties(event, ICAL_RRULE_PROPERTY) == 1) {
                beat = beatOf(icalproperty_get_rrule(rule), basis, start, found, *cappedFrom);
            }
            keep();
        }
    }
    result.complete = !stopped && !cut;
    return result;
}

} // namespace kestrevane
