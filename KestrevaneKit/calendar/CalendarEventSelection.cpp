/*
 * Narrows a stream or list of calendar occurrences to the few a snapshot keeps, labels them, and
 * picks the rows to show. The folder store offers occurrences one by one to Earliest and takes
 * back a short sorted list; snapshotEvents then sorts, applies keptEvents and builds the labelled
 * events. Earliest and keptEvents follow the same limits by different routes, so a change to one
 * rule has to be made in both. keptEvents, chosenPlaces and selectEvents rely on input already
 * sorted by start and don't check it. The only state held between calls is in Earliest: its three
 * lists and the offer counter.
 */
#include "calendar/CalendarEventSelection.h"

#include "calendar/CalendarTexts.h"
#include "calendar/ZoneClock.h"
#include "core/ClockFormatters.h"

#include <algorithm>
#include <limits>

namespace kestrevane {

namespace {

bool isLongOccurrence(const CalendarOccurrence& occurrence) {
    return CalendarEventSelection::isLong(occurrence.isAllDay, occurrence.start, occurrence.end);
}

} // namespace

// Measures elapsed seconds, not calendar days: exactly 86400 s is long, while midnight to midnight
// across a 23-hour clock change is 82800 s and stays short. A timed occurrence lacking either date
// counts as short.
bool CalendarEventSelection::isLong(bool allDay, const std::optional<Date>& start, const std::optional<Date>& end) {
    return allDay || (start && end && end->secondsSince(*start) >= 86400.0);
}

// The end is exclusive: an occurrence ending exactly at `at` is no longer listed.
bool CalendarEventSelection::listedAt(const CalendarOccurrence& occurrence, Date at) {
    return !occurrence.end || *occurrence.end > at;
}

namespace {

// Walks `sorted` and keeps the first `most` occurrences that `fits`, at most `perSeries` of one
// series (series 0: each its own).
template <typename Fits>
void keepEarliest(const std::vector<CalendarOccurrence>& sorted, std::size_t most, std::size_t perSeries, Fits fits,
                  std::vector<bool>& taken) {
    std::vector<quint64> seen;  // the series of those kept, one entry each
    std::size_t kept = 0;
    for (std::size_t i = 0; i < sorted.size() && kept < most; ++i) {
        if (!fits(sorted[i])) {
            continue;
        }
        const quint64 series = sorted[i].series;
        // With `most` 6 and `perSeries` 3, a series whose ten occurrences come first gets three
        // places and leaves three for others. The linear count stays cheap because `seen` holds at
        // most `most` entries.
        if (series != 0 && std::size_t(std::count(seen.begin(), seen.end(), series)) >= perSeries) {
            continue;
        }
        seen.push_back(series);
        taken[i] = true;
        ++kept;
    }
}

} // namespace

std::vector<CalendarOccurrence> CalendarEventSelection::keptEvents(const std::vector<CalendarOccurrence>& sorted,
                                                                   Date listedUntil) {
    // All three passes mark the same flags, so an occurrence picked as both short and lasting is
    // returned once. Each pass still counts its own places: if the six earliest short ones all end
    // before `listedUntil`, the lasting pass can add up to four later ones.
    std::vector<bool> taken(sorted.size(), false);
    const auto perSeries = std::size_t(perSeriesKept);
    const auto isShort = [](const CalendarOccurrence& o) { return !isLongOccurrence(o); };
    const auto lasts = [&](const CalendarOccurrence& o) { return !isLongOccurrence(o) && listedAt(o, listedUntil); };
    keepEarliest(sorted, std::size_t(shortKept), perSeries, isShort, taken);
    keepEarliest(sorted, std::size_t(lastingKept), perSeries, lasts, taken);
    keepEarliest(sorted, std::size_t(longKept), perSeries, isLongOccurrence, taken);
    std::vector<CalendarOccurrence> kept;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        if (taken[i]) {
            kept.push_back(sorted[i]);
        }
    }
    return kept;
}

// Keeps `into` as the earliest `most` entries under the series limit, whatever order they arrive
// in. The list itself is unsorted; take() sorts at the end.
void CalendarEventSelection::Earliest::keep(std::vector<Entry>& into, std::size_t most, Entry entry) {
    const auto sooner = [](const Entry& a, const Entry& b) {
        return a.start != b.start ? a.start < b.start : a.order < b.order;
    };
    // A series that holds its share already: the new one takes the place of its latest, if sooner.
    const quint64 series = entry.occurrence.series;
    if (series != 0) {
        // This pointer into the vector is used only before anything is pushed, since a push could
        // move the entries.
        Entry* latestOfSeries = nullptr;
        std::size_t ofSeries = 0;
        for (Entry& e : into) {
            if (e.occurrence.series == series) {
                ++ofSeries;
                if (latestOfSeries == nullptr || sooner(*latestOfSeries, e)) {
                    latestOfSeries = &e;
                }
            }
        }
        if (ofSeries >= std::size_t(perSeriesKept)) {
            if (sooner(entry, *latestOfSeries)) {
                *latestOfSeries = std::move(entry);
            }
            // Returns even when the list has room: with starts 10, 20 and 30 held for one series,
            // 15 replaces 30 and 40 is dropped.
            return;
        }
    }
    if (into.size() < most) {
        into.push_back(std::move(entry));
        return;
    }
    // The list is full, so the new entry must beat the latest one held. On equal starts the one
    // offered first stays, as a stable sort would have it.
    const auto latest = std::max_element(into.begin(), into.end(), sooner);
    if (latest != into.end() && sooner(entry, *latest)) {
        *latest = std::move(entry);
    }
}

void CalendarEventSelection::Earliest::offer(const CalendarOccurrence& occurrence) {
    // A missing start becomes infinity, which places the occurrence after dated ones, matching
    // sortByStart.
    Entry entry{occurrence.start ? occurrence.start->secondsSinceReference : std::numeric_limits<double>::infinity(),
                offered_++, occurrence};
    if (isLongOccurrence(occurrence)) {
        keep(long_, std::size_t(longKept), std::move(entry));
        return;
    }
    if (listedAt(occurrence, listedUntil_)) {
        // Copied, not moved, because the same entry also goes to the short list. Both copies carry
        // one order number, by which take() recognises them.
        keep(lasting_, std::size_t(lastingKept), entry);
    }
    keep(short_, std::size_t(shortKept), std::move(entry));
}

std::vector<CalendarOccurrence> CalendarEventSelection::Earliest::take() const {
    std::vector<const Entry*> all;
    for (const std::vector<Entry>* list : {&short_, &long_, &lasting_}) {
        for (const Entry& entry : *list) {
            // The lists hold at most 6 + 4 + 4 = 14 entries together, so this search through those
            // already gathered stays small.
            if (std::none_of(all.begin(), all.end(), [&](const Entry* e) { return e->order == entry.order; })) {
                all.push_back(&entry);
            }
        }
    }
    std::sort(all.begin(), all.end(), [](const Entry* a, const Entry* b) {
        return a->start != b->start ? a->start < b->start : a->order < b->order;
    });
    std::vector<CalendarOccurrence> sorted;
    sorted.reserve(all.size());
    for (const Entry* entry : all) {
        sorted.push_back(entry->occurrence);
    }
    return sorted;
}

std::vector<std::size_t> CalendarEventSelection::chosenPlaces(const std::vector<Candidate>& sorted, int limit) {
    const auto wanted = static_cast<std::size_t>(std::max(limit, 0));
    std::vector<std::size_t> chosen;
    std::vector<bool> taken(sorted.size(), false);
    // Counts across all passes so far, so a series' short and long occurrences share one limit.
    const auto shownOf = [&](quint64 series) {
        return std::size_t(std::count_if(chosen.begin(), chosen.end(),
                                         [&](std::size_t place) { return sorted[place].series == series; }));
    };
    // Short ones before long ones; a series past its share only where nothing else is left.
    for (const bool withinShare : {true, false}) {
        for (const bool longOnes : {false, true}) {
            for (std::size_t i = 0; i < sorted.size() && chosen.size() < wanted; ++i) {
                const Candidate& candidate = sorted[i];
                if (taken[i] || candidate.isLong != longOnes) {
                    continue;
                }
                if (withinShare && candidate.series != 0 && shownOf(candidate.series) >= std::size_t(perSeriesShown)) {
                    continue;
                }
                taken[i] = true;
                chosen.push_back(i);
            }
        }
    }
    // The passes append out of start order, so the places are put back in it.
    std::sort(chosen.begin(), chosen.end());
    return chosen;
}

std::vector<CalendarOccurrence> CalendarEventSelection::selectEvents(const std::vector<CalendarOccurrence>& sorted,
                                                                     int limit) {
    std::vector<Candidate> candidates;
    candidates.reserve(sorted.size());
    for (const CalendarOccurrence& occurrence : sorted) {
        candidates.push_back({isLongOccurrence(occurrence), occurrence.series});
    }
    std::vector<CalendarOccurrence> chosen;
    for (std::size_t place : chosenPlaces(candidates, limit)) {
        chosen.push_back(sorted[place]);
    }
    return chosen;
}

void CalendarEventSelection::sortByStart(std::vector<CalendarOccurrence>& occurrences) {
    std::stable_sort(occurrences.begin(), occurrences.end(), [](const CalendarOccurrence& a, const CalendarOccurrence& b) {
        // Two missing starts compare as equal, which keeps the ordering valid and leaves them in
        // their given order.
        if (!a.start || !b.start) {
            return a.start.has_value() && !b.start.has_value();
        }
        return *a.start < *b.start;
    });
}

QString CalendarEventSelection::eventLabel(const CalendarOccurrence& occurrence, Date now, const QString& locale,
                                           const QString& zone) {
    if (occurrence.isAllDay) {
        return QString::fromUtf8(calendartexts::allDay);
    }
    if (!occurrence.start) {
        return QString();
    }
    const Date start = *occurrence.start;
    // Without an end the event has zero length, so the test below can't hold and it is labelled by
    // its start.
    const Date end = occurrence.end.value_or(start);
    if (start <= now && end > now) {
        return QString::fromUtf8(calendartexts::now);
    }
    const ZoneClock clock(zone);
    const WallTime a = clock.wallTime(start);
    const WallTime b = clock.wallTime(now);
    // Days are compared in `zone`: at 23:30 an event at 00:15 shows its weekday, though it is 45
    // minutes away.
    const bool sameDay = a.year == b.year && a.month == b.month && a.day == b.day;
    using Style = ClockFormatters::Style;
    return ClockFormatters::shared()
        .formatter(Style::localized(sameDay ? QStringLiteral("jm") : QStringLiteral("EEE")), locale, zone)
        .format(start);
}

std::vector<CalendarSnapshot::Event> CalendarEventSelection::snapshotEvents(std::vector<CalendarOccurrence> occurrences,
                                                                            Date now, const QString& locale,
                                                                            const QString& zone) {
    // keptEvents takes the first matches it meets, so it needs this sort.
    sortByStart(occurrences);
    std::vector<CalendarSnapshot::Event> events;
    int position = 0;
    for (const CalendarOccurrence& occurrence :
         keptEvents(occurrences, now.adding(listedForSeconds))) {
        CalendarSnapshot::Event event;
        event.title = occurrence.title;
        event.location = occurrence.location;
        event.timeLabel = eventLabel(occurrence, now, locale, zone);
        event.hue = position++ % 3;
        event.start = occurrence.start;
        event.end = occurrence.end;
        event.isAllDay = occurrence.isAllDay;
        event.series = occurrence.series;
        events.push_back(std::move(event));
    }
    return events;
}

} // namespace kestrevane
