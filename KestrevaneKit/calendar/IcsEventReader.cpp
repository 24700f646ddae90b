#include "calendar/IcsEventReader.h"

#include "calendar/IcsEventRevisions.h"
#include "calendar/RecurrenceRuleCheck.h"

#include <libical/ical.h>

#include <QDate>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>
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

// Every property of one kind, gathered in one walk of the component's properties.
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

// The calendar's VTIMEZONEs by TZID, gathered once for all the texts of its capped events.
using ZoneComponents = std::map<QByteArray, icalcomponent*>;

ZoneComponents zoneComponentsOf(icalcomponent* calendar) {
    ZoneComponents zones;
    // libical's own iterators of `calendar` are the reader's: walked here with iterators of their own.
    for (icalcompiter at = icalcomponent_begin_component(calendar, ICAL_VTIMEZONE_COMPONENT);
         icalcompiter_deref(&at) != nullptr; icalcompiter_next(&at)) {
        icalcomponent* zone = icalcompiter_deref(&at);
        icalproperty* id = icalcomponent_get_first_property(zone, ICAL_TZID_PROPERTY);
        const char* tzid = id == nullptr ? nullptr : icalproperty_get_tzid(id);
        if (tzid != nullptr) {
            zones.try_emplace(QByteArray(tzid), zone);
        }
    }
    return zones;
}

// One component's calendar text.
QByteArray componentText(icalcomponent* component) {
    char* text = icalcomponent_as_ical_string_r(component);
    QByteArray bytes = text == nullptr ? QByteArray() : QByteArray(text);
    icalmemory_free_buffer(text);
    return bytes;
}

// The calendar text of one recurring event alone: `event` first, then `others` (the rest of its
// series: the series itself and the instances that stand for it), and the VTIMEZONEs their times
// name, so that reading it again later gives the same occurrences of `event` without the rest of
// its file. Empty when it would be longer than `most`; no more than about `most` bytes are written
// to find that out.
QByteArray eventSource(icalcomponent* event, const std::vector<icalcomponent*>& others, const ZoneComponents& zones,
                       qsizetype most) {
    static const QByteArray head = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Kestrevane//calendar event//EN\r\n";
    static const QByteArray tail = "END:VCALENDAR\r\n";
    qsizetype size = head.size() + tail.size();
    if (size > most) {
        return {};
    }
    QByteArray events;
    std::set<QByteArray> named;
    const auto add = [&](icalcomponent* part) {
        addNamedZones(part, named);
        events += componentText(part);
        return size + events.size() <= most;
    };
    if (!add(event)) {
        return {};
    }
    for (icalcomponent* other : others) {
        if (other != event && !add(other)) {
            return {};
        }
    }
    QByteArray zoneTexts;
    for (const QByteArray& name : named) {
        if (auto zone = zones.find(name); zone != zones.end()) {
            zoneTexts += componentText(zone->second);
            if (size + events.size() + zoneTexts.size() > most) {
                return {};
            }
        }
    }
    return head + zoneTexts + events + tail;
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

        // The file's VEVENTs, walked once. libical keeps one walk of a component's properties at a
        // time: each kind of property is gathered in one walk (propertiesOf) before it is used.
        struct Component {
            icalcomponent* event = nullptr;
            int index = 0;
            QString uid;
            icalproperty* instanceId = nullptr;  // its RECURRENCE-ID: an instance of a series
            bool fromHereOn = false;             // that instance's RANGE is THISANDFUTURE
            std::optional<double> instance;      // the instance it stands for, as the series knows it
        };
        std::vector<Component> components;
        for (icalcomponent* event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
             event != nullptr; event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
            Component c;
            c.event = event;
            c.index = result.eventCount++;
            c.uid = textOrEmpty(icalcomponent_get_uid(event));
            c.instanceId = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY);
            if (c.instanceId != nullptr) {
                icalparameter* range = icalproperty_get_first_parameter(c.instanceId, ICAL_RANGE_PARAMETER);
                c.fromHereOn = range != nullptr && icalparameter_get_range(range) == ICAL_RANGE_THISANDFUTURE;
            }
            components.push_back(std::move(c));
        }
        const auto startOf = [](icalcomponent* event) -> std::optional<std::pair<icaltimetype, icalproperty*>> {
            icalproperty* property = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
            if (property == nullptr || icalproperty_get_value(property) == nullptr) {
                return std::nullopt;
            }
            const icaltimetype t = icalvalue_get_datetime(icalproperty_get_value(property));
            return plausible(t) ? std::optional(std::pair(t, property)) : std::nullopt;
        };

        // The series of each UID as it stands, then the instances that stand for it.
        std::vector<IcsEventRevision> revisions(components.size());
        for (std::size_t i = 0; i < components.size(); ++i) {
            revisions[i].uid = components[i].instanceId == nullptr ? components[i].uid : QString();
            revisions[i].sequence = icalcomponent_get_sequence(components[i].event);
        }
        std::vector<bool> standing = standingRevisions(revisions);
        std::map<QString, std::size_t> seriesOf;
        for (std::size_t i = 0; i < components.size(); ++i) {
            if (standing[i] && components[i].instanceId == nullptr && !components[i].uid.isEmpty()) {
                seriesOf[components[i].uid] = i;
            }
        }
        // The start of the series of a UID as it stands, and the zone its times are read in.
        const auto seriesStart = [&](const QString& uid) -> std::optional<std::pair<icaltimetype, TimeBasis>> {
            auto series = seriesOf.find(uid);
            if (series == seriesOf.end()) {
                return std::nullopt;
            }
            const auto start = startOf(components[series->second].event);
            if (!start) {
                return std::nullopt;
            }
            return std::pair(start->first, basisOf(start->first, start->second));
        };
        // The instance a RECURRENCE-ID or an EXDATE names, as the series' occurrences are keyed: an
        // instant, or for an all-day series the local midnight of the day written (some writers give
        // the day as a time in their own zone or in UTC). A time without a zone of its own (or with
        // one unknown) is the series' wall time.
        const auto instanceKey = [&](const icaltimetype& t, icalproperty* property,
                                     const std::optional<std::pair<icaltimetype, TimeBasis>>& series) {
            if (series && series->first.is_date) {
                return std::round(local_.instant(WallTime{t.year, t.month, t.day}).secondsSinceReference);
            }
            TimeBasis basis = t.is_date ? TimeBasis{} : basisOf(t, property);
            if (!t.is_date && basis.kind == TimeBasis::Kind::local && series) {
                basis = series->second;
            }
            return std::round(instantOf(t, basis).secondsSinceReference);
        };
        for (std::size_t i = 0; i < components.size(); ++i) {
            Component& c = components[i];
            if (c.instanceId == nullptr || c.uid.isEmpty() || icalproperty_get_value(c.instanceId) == nullptr) {
                continue;
            }
            const icaltimetype id = icalvalue_get_datetime(icalproperty_get_value(c.instanceId));
            if (plausible(id)) {
                c.instance = instanceKey(id, c.instanceId, seriesStart(c.uid));
                revisions[i].uid = c.uid;
                revisions[i].instance = c.instance;
            }
        }
        standing = standingRevisions(revisions);

        // Left out for the user: cancelled, or declined by the current user.
        const auto leftOut = [&](icalcomponent* event) {
            if (icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED) {
                return true;
            }
            if (options_.email.isEmpty()) {
                return false;
            }
            for (icalproperty* attendee : propertiesOf(event, ICAL_ATTENDEE_PROPERTY)) {
                QString address = textOrEmpty(icalproperty_get_attendee(attendee)).trimmed();
                if (address.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)) {
                    address.remove(0, 7);
                }
                if (address.compare(options_.email, Qt::CaseInsensitive) != 0) {
                    continue;
                }
                icalparameter* status = icalproperty_get_first_parameter(attendee, ICAL_PARTSTAT_PARAMETER);
                return status != nullptr && icalparameter_get_partstat(status) == ICAL_PARTSTAT_DECLINED;
                // only the first attendee that is the user counts
            }
            return false;
        };

        // Of each UID: the instants its standing instances replace, the VEVENTs a kept text of it
        // holds (the series first), and the instances that change it from themselves on, in time order.
        std::map<QString, std::set<double>> replaced;
        std::map<QString, std::vector<icalcomponent*>> seriesParts;
        std::map<QString, std::vector<std::size_t>> changedFrom;
        for (const auto& [uid, i] : seriesOf) {
            seriesParts[uid].push_back(components[i].event);
        }
        for (std::size_t i = 0; i < components.size(); ++i) {
            const Component& c = components[i];
            if (!standing[i] || !c.instance) {
                continue;
            }
            replaced[c.uid].insert(*c.instance);
            auto series = seriesOf.find(c.uid);
            if (series == seriesOf.end()) {
                continue;
            }
            seriesParts[c.uid].push_back(c.event);
            if (c.fromHereOn && !leftOut(components[series->second].event) && startOf(components[series->second].event)) {
                changedFrom[c.uid].push_back(i);
            }
        }
        for (auto& [uid, from] : changedFrom) {
            std::stable_sort(from.begin(), from.end(),
                             [&](std::size_t a, std::size_t b) { return *components[a].instance < *components[b].instance; });
        }
        std::vector<bool> readWithSeries(components.size(), false);
        for (const auto& [uid, from] : changedFrom) {
            for (std::size_t i : from) {
                readWithSeries[i] = true;
            }
        }

        // What one property of an event gave that is not used, said once per property.
        const auto noteUnread = [&](icalcomponent* event, const QString& title) {
            static const QRegularExpression shape(QStringLiteral("in ([A-Z-]+) property\\. Removing entire property: (.*)$"),
                                                  QRegularExpression::DotMatchesEverythingOption);
            for (icalproperty* error : propertiesOf(event, ICAL_XLICERROR_PROPERTY)) {
                const QString text = textOrEmpty(icalproperty_get_xlicerror(error)).simplified();
                const QRegularExpressionMatch match = shape.match(text);
                if (!match.hasMatch()) {
                    result.notes.append(QStringLiteral("a line of \"%1\" is not used (\"%2\")").arg(title, text.left(200)));
                    continue;
                }
                const QString value = match.captured(2);
                const QString upper = value.toUpper();
                const bool untilAndCount = match.captured(1) == QLatin1String("RRULE") &&
                                           upper.contains(QLatin1String("UNTIL=")) && upper.contains(QLatin1String("COUNT="));
                result.notes.append(QStringLiteral("the %1 \"%2\" of \"%3\" is not used (%4)")
                                        .arg(match.captured(1), value.left(200), title,
                                             untilAndCount ? QStringLiteral("it gives both UNTIL and COUNT")
                                                           : QStringLiteral("it can't be read")));
            }
        };
        const auto noteNotADate = [&](icalproperty* property, const char* name, const QString& title) {
            char* value = icalproperty_get_value_as_string_r(property);
            result.notes.append(QStringLiteral("the %1 \"%2\" of \"%3\" is not used (it is not a date)")
                                    .arg(QLatin1String(name), textOrEmpty(value).left(200), title));
            icalmemory_free_buffer(value);
        };

        // An event's start, length and what its occurrences show.
        struct EventTimes {
            icaltimetype dtstart{};
            TimeBasis basis;
            Date start;
            std::optional<double> length;  // none: a timed event with neither an end nor a duration
            CalendarOccurrence base;
        };
        const auto timesOf = [&](icalcomponent* event) -> std::optional<EventTimes> {
            const auto dtstart = startOf(event);
            if (!dtstart) {
                return std::nullopt;
            }
            EventTimes times;
            times.dtstart = dtstart->first;
            times.basis = basisOf(times.dtstart, dtstart->second);
            times.start = instantOf(times.dtstart, times.basis);
            const bool allDay = times.dtstart.is_date != 0;
            // Length: DTEND, else DURATION, else one day for a date and none for a time.
            if (std::optional<Date> end = propertyTime(event, ICAL_DTEND_PROPERTY)) {
                times.length = std::max(0.0, end->secondsSince(times.start));
            } else if (icalproperty* duration = icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY)) {
                const icaldurationtype d = icalproperty_get_duration(duration);
                if (!icaldurationtype_is_bad_duration(d)) {
                    times.length = std::max(0.0, static_cast<double>(icaldurationtype_as_int(d)));
                }
            } else if (allDay) {
                times.length = 86400.0;
            }
            times.base.title = textOrEmpty(icalcomponent_get_summary(event));
            times.base.location = textOrEmpty(icalcomponent_get_location(event));
            times.base.isAllDay = allDay;
            return times;
        };
        // A wall time of the zone of `basis` at an instant.
        const auto wallIn = [&](const TimeBasis& basis, Date at) -> WallTime {
            switch (basis.kind) {
            case TimeBasis::Kind::utc:
                return utc_.wallTime(at);
            case TimeBasis::Kind::zone:
                return basis.zone->wallTime(at);
            case TimeBasis::Kind::vtimezone:
                return wallOf(icaltime_from_timet_with_zone(static_cast<time_t>(std::floor(at.toUnix())), 0,
                                                            basis.vtimezone));
            case TimeBasis::Kind::local:
                break;
            }
            return local_.wallTime(at);
        };

        ZoneComponents zones;
        bool zonesGathered = false;
        std::map<QString, qsizetype> tooLongFor;  // UID → the room its series' text did not fit in
        const std::vector<icalcomponent*> alone;

        for (std::size_t componentAt = 0; componentAt < components.size(); ++componentAt) {
            result.reached = int(componentAt);
            if (cancelled()) {
                stopped = true;
                break;
            }
            const Component& component = components[componentAt];
            icalcomponent* event = component.event;
            if (!standing[componentAt]) {
                continue;  // an earlier revision
            }
            noteUnread(event, textOrEmpty(icalcomponent_get_summary(event)));
            if (readWithSeries[componentAt] || leftOut(event)) {
                continue;  // read with its series
            }
            const std::optional<EventTimes> times = timesOf(event);
            if (!times) {
                continue;
            }
            const icaltimetype& dtstart = times->dtstart;
            const TimeBasis& basis = times->basis;
            const Date start = times->start;

            // The event's answer comes in parts: the series up to its first instance that changes it
            // from itself on, then each such instance with the series' occurrences after it.
            struct Part {
                const Component* component = nullptr;
                CalendarOccurrence base;
                std::optional<double> length;
                double from = -std::numeric_limits<double>::infinity();  // original starts from here on
                qint64 wallShift = 0;  // seconds its own start moves each original wall time
                bool dropped = false;  // cancelled or declined from here on
                std::vector<CalendarOccurrence> found;
                std::optional<double> cappedFrom;
                std::optional<Beat> beat;  // a capped part's, when it has one
            };
            std::vector<Part> parts(1);
            parts.front().component = &component;
            parts.front().base = times->base;
            parts.front().length = times->length;

            const auto capped = [&](Part& part) {
                double last = part.found.front().start->secondsSinceReference;
                for (const CalendarOccurrence& o : part.found) {
                    last = std::max(last, o.start->secondsSinceReference);
                }
                part.cappedFrom = last;
            };
            // The part's result, when it has occurrences in the window.
            const auto keep = [&](Part& part) {
                if (part.found.empty()) {
                    return;
                }
                IcsEventResult kept;
                kept.index = part.component->index;
                kept.occurrences = std::move(part.found);
                if (part.cappedFrom) {
                    kept.capped = true;
                    kept.cappedFrom = *part.cappedFrom;
                    if (!zonesGathered) {
                        zones = zoneComponentsOf(calendar);
                        zonesGathered = true;
                    }
                    // A series' text is the same whichever of its parts comes first: one too long
                    // for the room left is not written again for less.
                    const QString& uid = part.component->uid;
                    const qsizetype room = std::min(maxSourceBytes, sourceBudget);
                    auto tooLong = uid.isEmpty() ? tooLongFor.end() : tooLongFor.find(uid);
                    if (tooLong == tooLongFor.end() || room > tooLong->second) {
                        auto series = seriesParts.find(uid);
                        kept.source = eventSource(part.component->event,
                                                  series == seriesParts.end() ? alone : series->second, zones, room);
                        if (kept.source.isEmpty() && !uid.isEmpty()) {
                            tooLongFor[uid] = room;
                        }
                    }
                    sourceBudget -= kept.source.size();
                    if (part.beat) {
                        kept.beatSeconds = part.beat->seconds;
                        kept.beatUntil = part.beat->until;
                        kept.beatEnds = part.beat->ends;
                    }
                    result.cappedFrom = result.capped ? std::min(result.cappedFrom, *part.cappedFrom) : *part.cappedFrom;
                    result.capped = true;
                }
                result.events.push_back(std::move(kept));
            };
            const auto consider = [&](Part& part, Date occurrenceStart, double occurrenceLength) {
                const double s = occurrenceStart.secondsSinceReference;
                const bool overlaps = part.length ? (s < windowEnd && s + occurrenceLength > windowStart)
                                                  : (s < windowEnd && s >= windowStart);
                if (!overlaps) {
                    return;
                }
                if (static_cast<int>(part.found.size()) >= maxOccurrencesPerEvent) {
                    capped(part);
                    return;
                }
                CalendarOccurrence occurrence = part.base;
                occurrence.start = occurrenceStart;
                if (part.length) {
                    occurrence.end = occurrenceStart.adding(occurrenceLength);
                }
                part.found.push_back(std::move(occurrence));
            };
            // The length of an all-day occurrence follows the local calendar (23 or 25 hours across
            // a clock change), so its end is the local midnight that many days later.
            const auto lengthAt = [&](const Part& part, const icaltimetype& occurrence, Date occurrenceStart) {
                if (!part.base.isAllDay || !part.length || !occurrence.is_date) {
                    return part.length.value_or(0.0);
                }
                const QDate day = QDate(occurrence.year, occurrence.month, occurrence.day)
                                      .addDays(static_cast<qint64>(std::llround(*part.length / 86400.0)));
                const Date end = local_.instant(WallTime{day.year(), day.month(), day.day()});
                return std::max(0.0, end.secondsSince(occurrenceStart));
            };

            const bool isInstance = component.instanceId != nullptr;
            const std::vector<icalproperty*> rules = isInstance ? std::vector<icalproperty*>{} : propertiesOf(event, ICAL_RRULE_PROPERTY);
            const std::vector<icalproperty*> rdates = isInstance ? std::vector<icalproperty*>{} : propertiesOf(event, ICAL_RDATE_PROPERTY);
            const std::vector<icalproperty*> exdates = isInstance ? std::vector<icalproperty*>{} : propertiesOf(event, ICAL_EXDATE_PROPERTY);
            bool seriesStands = false;
            if (auto series = seriesOf.find(component.uid); series != seriesOf.end()) {
                seriesStands = series->second == componentAt;
            }
            if (auto from = changedFrom.find(component.uid); seriesStands && from != changedFrom.end()) {
                for (std::size_t at : from->second) {
                    const Component& instance = components[at];
                    const std::optional<EventTimes> own = timesOf(instance.event);
                    Part part;
                    part.component = &instance;
                    part.from = *instance.instance;
                    part.dropped = leftOut(instance.event);
                    part.base = own ? own->base : times->base;
                    part.length = own ? own->length : times->length;
                    if (own) {
                        part.wallShift = wallSeconds(wallIn(basis, own->start)) -
                                         wallSeconds(wallIn(basis, Date{*instance.instance}));
                    }
                    parts.push_back(std::move(part));
                }
            }
            if (rules.empty() && rdates.empty() && parts.size() == 1) {
                consider(parts.front(), start, lengthAt(parts.front(), dtstart, start));
                keep(parts.front());
                continue;
            }
            // The part an original start falls in: the last that begins at or before it.
            const auto partFor = [&](double key) -> Part& {
                auto after = std::upper_bound(parts.begin() + 1, parts.end(), key,
                                              [](double k, const Part& part) { return k < part.from; });
                return *(after - 1);
            };
            // Each instance that changes the series from itself on is an occurrence of its own part.
            for (std::size_t p = 1; p < parts.size(); ++p) {
                if (!parts[p].dropped) {
                    if (const std::optional<EventTimes> own = timesOf(parts[p].component->event)) {
                        consider(parts[p], own->start, lengthAt(parts[p], own->dtstart, own->start));
                    }
                }
            }

            // Instants left out: EXDATE and the instances separate VEVENTs stand for.
            std::set<double> skipped;
            if (auto it = replaced.find(component.uid); it != replaced.end() && seriesStands) {
                skipped = it->second;
            }
            for (icalproperty* ex : exdates) {
                const icaltimetype t = icalproperty_get_exdate(ex);
                if (plausible(t)) {
                    skipped.insert(instanceKey(t, ex, std::pair(dtstart, basis)));
                } else {
                    noteNotADate(ex, "EXDATE", parts.front().base.title);
                }
            }
            std::set<double> starts;  // occurrence starts seen, so RRULE and RDATE never double one
            // An occurrence of the series at wall time `t`: in the part its original start falls in,
            // moved as that part moves it.
            const auto offer = [&](const icaltimetype& t, const TimeBasis& b, std::optional<double> ownLength) {
                const Date s = instantOf(t, b);
                const double key = std::round(s.secondsSinceReference);
                if (skipped.contains(key) || !starts.insert(key).second) {
                    return;
                }
                Part& part = partFor(key);
                if (part.dropped) {
                    return;
                }
                icaltimetype moved = t;
                Date at = s;
                if (part.wallShift != 0) {
                    setWallSeconds(moved, wallSeconds(wallOf(t)) + part.wallShift);
                    at = instantOf(moved, b);
                }
                consider(part, at, ownLength ? *ownLength : lengthAt(part, moved, at));
            };

            offer(dtstart, basis, std::nullopt);  // the start is always the first instance
            // The earliest start whose occurrence can reach into the window, less an hour for a
            // clock change (a day when the zone is the file's own, read here as local time), and
            // less what a part moves its occurrences by.
            double longest = 0;
            qint64 movesLater = 0;    // the most a part moves its occurrences later
            qint64 movesEarlier = 0;  // and earlier
            for (const Part& part : parts) {
                longest = std::max(longest, part.length.value_or(0.0));
                movesLater = std::max(movesLater, part.wallShift);
                movesEarlier = std::max(movesEarlier, -part.wallShift);
            }
            const double slack = basis.kind == TimeBasis::Kind::vtimezone ? 86400.0 : 3600.0;
            const double earliest = windowStart - longest - slack - double(movesLater);
            long eventSteps = 0;
            bool eventCut = false;
            for (icalproperty* r : rules) {
                if (stopped || eventCut) {
                    break;
                }
                icalrecurrencetype recurrence = icalproperty_get_rrule(r);
                if (recurrence.freq == ICAL_NO_RECURRENCE) {
                    continue;
                }
                // UNTIL is an instant: given in UTC for a start in a zone (as most writers give it),
                // it is the wall time of the start's zone there, which libical compares the starts with.
                if (basis.kind != TimeBasis::Kind::utc && icaltime_is_utc(recurrence.until) &&
                    !recurrence.until.is_date && plausible(recurrence.until)) {
                    const WallTime end = wallIn(basis, utc_.instant(wallOf(recurrence.until)));
                    icaltimetype until = icaltime_null_time();
                    until.year = end.year;
                    until.month = end.month;
                    until.day = end.day;
                    until.hour = end.hour;
                    until.minute = end.minute;
                    until.second = end.second;
                    recurrence.until = until;
                }
                icaltimetype first = dtstart;
                first.zone = nullptr;
                if (std::optional<QString> reason = unexpandableRuleReason(recurrence, first)) {
                    result.notes.append(QStringLiteral("the rule of \"%1\" is not read (%2); only its first occurrence "
                                                       "is kept").arg(parts.front().base.title, *reason));
                    continue;
                }
                const auto moreTime = [&] { return !stopped && !eventCut; };
                std::unique_ptr<icalrecur_iterator, IteratorFree> it(icalrecur_iterator_new(recurrence, first));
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
                    const double atWindow = windowStart - longest - double(movesLater);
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
                const qint64 nearKey = wallKey(clock.wallTime(Date{from}));
                const qint64 pastKey = wallKey(clock.wallTime(Date{windowEnd + 86400.0 + double(movesEarlier)}));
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
                                                .arg(parts.front().base.title)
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
                    if (key < nearKey) {
                        continue;
                    }
                    Part& part = parts.size() == 1 ? parts.front()
                                                   : partFor(std::round(instantOf(t, basis).secondsSinceReference));
                    if (static_cast<int>(part.found.size()) >= maxOccurrencesPerEvent) {
                        capped(part);
                        if (&part == &parts.back()) {
                            break;
                        }
                        continue;
                    }
                    offer(t, basis, std::nullopt);
                }
            }
            for (icalproperty* r : rdates) {
                const icaldatetimeperiodtype period = icalproperty_get_rdate(r);
                const bool isPeriod = icaltime_is_null_time(period.time);
                const icaltimetype t = isPeriod ? period.period.start : period.time;
                if (!plausible(t)) {
                    noteNotADate(r, "RDATE", parts.front().base.title);
                    continue;
                }
                const TimeBasis b = t.is_date ? TimeBasis{} : basisOf(t, r);
                // A period ends where it says, or after its own duration.
                std::optional<double> ownLength;
                if (isPeriod && plausible(period.period.end)) {
                    ownLength = std::max(0.0, instantOf(period.period.end, b).secondsSince(instantOf(t, b)));
                } else if (isPeriod && !icaldurationtype_is_bad_duration(period.period.duration) &&
                           !icaldurationtype_is_null_duration(period.period.duration)) {
                    ownLength = std::max(0.0, static_cast<double>(icaldurationtype_as_int(period.period.duration)));
                }
                offer(t, b, ownLength);
            }
            for (Part& part : parts) {
                std::stable_sort(part.found.begin(), part.found.end(),
                                 [](const CalendarOccurrence& a, const CalendarOccurrence& b) { return *a.start < *b.start; });
            }
            Part& series = parts.front();
            if (series.cappedFrom && parts.size() == 1 && rules.size() == 1 && rdates.empty() && skipped.empty()) {
                icalrecurrencetype recurrence = icalproperty_get_rrule(rules.front());
                series.beat = beatOf(recurrence, basis, start, series.found, *series.cappedFrom);
            }
            for (Part& part : parts) {
                keep(part);
            }
        }
    }
    // The events in the file's order (an instance that changes its series from itself on is read
    // with the series).
    std::stable_sort(result.events.begin(), result.events.end(),
                     [](const IcsEventResult& a, const IcsEventResult& b) { return a.index < b.index; });
    result.complete = !stopped && !cut;
    return result;
}

} // namespace kestrevane
