#include "calendar/IcsEventReader.h"

#include "calendar/IcsCalendarZones.h"
#include "calendar/IcsEventSource.h"
#include "calendar/IcsEventTimes.h"
#include "calendar/IcsFileRead.h"
#include "calendar/IcsReadNotes.h"
#include "calendar/IcsSeriesExpansion.h"
#include "calendar/IcsSeriesIndex.h"
#include "calendar/IcsTimeFields.h"
#include "calendar/RecurrenceRuleCheck.h"

#include <libical/ical.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>

namespace kestrevane {

namespace {

using namespace ics;

void quietLibical() {
    static std::once_flag once;
    std::call_once(once, [] { icalerror_set_errors_are_fatal(0); });
}

// The VCALENDARs of a parsed file.
std::vector<icalcomponent*> calendarsOf(icalcomponent* root) {
    std::vector<icalcomponent*> calendars;
    if (icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT) {
        calendars.push_back(root);
    } else if (icalcomponent_isa(root) == ICAL_XROOT_COMPONENT) {
        for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT); c != nullptr;
             c = icalcomponent_get_next_component(root, ICAL_VCALENDAR_COMPONENT)) {
            calendars.push_back(c);
        }
    }
    return calendars;
}

// The results of one VCALENDAR's parts: each part with occurrences in the window, a capped one with
// its kept text (in the room the file's texts have left) and its beat.
class IcsResultKeeper {
public:
    IcsResultKeeper(icalcomponent* calendar, const IcsSeriesIndex& index, IcsFileRead& read)
        : calendar_(calendar), index_(index), read_(read) {}

    void keep(IcsSeriesPart& part) {
        if (part.soonest.empty()) {
            return;
        }
        IcsFileEvents& result = read_.result;
        IcsEventResult kept;
        kept.index = part.component->index;
        const std::optional<double> cappedFrom = part.soonest.cappedFrom();
        kept.occurrences = part.soonest.take();
        if (cappedFrom) {
            kept.capped = true;
            kept.cappedFrom = *cappedFrom;
            kept.source = sourceOf(part);
            if (part.beat) {
                kept.beatSeconds = part.beat->seconds;
                kept.beatUntil = part.beat->until;
                kept.beatEnds = part.beat->ends;
            }
            result.cappedFrom = result.capped ? std::min(result.cappedFrom, *cappedFrom) : *cappedFrom;
            result.capped = true;
        }
        result.events.push_back(std::move(kept));
    }

private:
    // A series' text is the same whichever of its parts comes first: one too long for the room
    // left is not written again for less.
    QByteArray sourceOf(const IcsSeriesPart& part) {
        if (!zonesGathered_) {
            zones_ = zoneComponentsOf(calendar_);
            zonesGathered_ = true;
        }
        const QString& uid = part.component->uid;
        const qsizetype room = std::min(IcsEventReader::maxSourceBytes, read_.sourceRoom);
        QByteArray source;
        auto tooLong = uid.isEmpty() ? tooLongFor_.end() : tooLongFor_.find(uid);
        if (tooLong == tooLongFor_.end() || room > tooLong->second) {
            source = eventSource(part.component->event, index_.seriesParts(uid), zones_, room);
            if (source.isEmpty() && !uid.isEmpty()) {
                tooLongFor_[uid] = room;
            }
        }
        read_.sourceRoom -= source.size();
        return source;
    }

    icalcomponent* calendar_;
    const IcsSeriesIndex& index_;
    IcsFileRead& read_;
    ZoneComponents zones_;
    bool zonesGathered_ = false;
    std::map<QString, qsizetype> tooLongFor_;  // UID → the room its series' text did not fit in
};

// Reads one VCALENDAR: its series and their revisions, then each event that stands, part by part.
void readCalendar(icalcomponent* calendar, std::map<QString, ZoneClock>& clocks, const ZoneClock& local,
                  const ZoneClock& utc, const IcsEventReader::Options& options, int zoneUntilYear, IcsFileRead& read) {
    IcsCalendarZones zones(calendar, clocks, local, utc, zoneUntilYear, read);
    const IcsSeriesIndex index(calendar, read.result.eventCount, zones, options.email);
    const int first = read.result.eventCount;
    read.result.eventCount += static_cast<int>(index.components().size());
    IcsSeriesExpansion expansion(zones, index, read, options.windowStart.secondsSinceReference,
                                 options.windowEnd.secondsSinceReference, options.email);
    IcsResultKeeper keeper(calendar, index, read);
    for (std::size_t at = 0; at < index.components().size(); ++at) {
        read.result.reached = first + static_cast<int>(at);  // how far it got, should it stop here
        if (read.cancelled()) {
            break;
        }
        if (!index.stands(at)) {
            continue;  // an earlier revision
        }
        icalcomponent* event = index.components()[at].event;
        noteUnreadLines(event, textOrEmpty(icalcomponent_get_summary(event)), read.result.notes);
        if (index.readWithSeries(at) || leftOutForUser(event, options.email)) {
            continue;  // read with its series, or left out
        }
        const std::optional<IcsEventTimes> times = eventTimes(event, zones);
        if (!times) {
            continue;
        }
        for (IcsSeriesPart& part : expansion.expand(at, *times)) {
            keeper.keep(part);
        }
    }
}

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
    const std::vector<icalcomponent*> calendars = calendarsOf(root.get());
    if (calendars.empty()) {
        result.ok = false;
        result.error = QStringLiteral("no VCALENDAR in the file");
        return result;
    }

    // The texts kept to read capped events again take no more than the file itself.
    IcsFileRead read{result, options_.cancelled};
    read.sourceRoom = bytes.size();
    // libical expands a zone's changes up to the year of the time it converts, at most a few years
    // past the present; the check walks at least as far.
    const int zoneUntilYear = std::max(2042, utc_.wallTime(options_.windowEnd).year + 6);
    for (icalcomponent* calendar : calendars) {
        if (read.stopped) {
            break;
        }
        readCalendar(calendar, zones_, local_, utc_, options_, zoneUntilYear, read);
    }
    // The events in the file's order (an instance that changes its series from itself on is read
    // with the series).
    std::stable_sort(result.events.begin(), result.events.end(),
                     [](const IcsEventResult& a, const IcsEventResult& b) { return a.index < b.index; });
    result.complete = !read.stopped && !read.cut;
    return result;
}

} // namespace kestrevane
