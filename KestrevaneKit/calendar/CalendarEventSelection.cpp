#include "calendar/CalendarEventSelection.h"

#include "calendar/CalendarTexts.h"
#include "calendar/ZoneClock.h"
#include "core/ClockFormatters.h"

#include <algorithm>

namespace kestrevane {

namespace {

bool isLongOccurrence(const CalendarOccurrence& occurrence) {
    return CalendarEventSelection::isLong(occurrence.isAllDay, occurrence.start, occurrence.end);
}

} // namespace

bool CalendarEventSelection::isLong(bool allDay, const std::optional<Date>& start, const std::optional<Date>& end) {
    return allDay || (start && end && end->secondsSince(*start) >= 86400.0);
}

bool CalendarEventSelection::listedAt(const CalendarOccurrence& occurrence, Date at) {
    return !occurrence.end || *occurrence.end > at;
}

void CalendarEventSelection::offerSeries(const std::vector<CalendarOccurrence>& series, Date listedUntil,
                                         std::vector<CalendarOccurrence>& out) {
    if (series.empty()) {
        return;
    }
    out.push_back(series.front());
    if (listedAt(series.front(), listedUntil)) {
        return;
    }
    const auto lasting = std::find_if(series.begin() + 1, series.end(),
                                      [&](const CalendarOccurrence& o) { return listedAt(o, listedUntil); });
    if (lasting != series.end()) {
        out.push_back(*lasting);
    }
}

std::vector<CalendarOccurrence> CalendarEventSelection::keptEvents(const std::vector<CalendarOccurrence>& sorted,
                                                                   int shortLimit, int longLimit, Date listedUntil) {
    std::vector<bool> taken(sorted.size(), false);
    int shortOnes = 0;
    int longOnes = 0;
    // The earliest short ones listed until the next read first, then the earliest of the rest.
    for (std::size_t i = 0; i < sorted.size() && shortOnes < std::min(lastingKept, shortLimit); ++i) {
        if (!isLongOccurrence(sorted[i]) && listedAt(sorted[i], listedUntil)) {
            taken[i] = true;
            ++shortOnes;
        }
    }
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        if (taken[i]) {
            continue;
        }
        const bool isLongOne = isLongOccurrence(sorted[i]);
        int& count = isLongOne ? longOnes : shortOnes;
        if (count < (isLongOne ? longLimit : shortLimit)) {
            ++count;
            taken[i] = true;
        }
    }
    std::vector<CalendarOccurrence> kept;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        if (taken[i]) {
            kept.push_back(sorted[i]);
        }
    }
    return kept;
}

std::vector<CalendarOccurrence> CalendarEventSelection::selectEvents(const std::vector<CalendarOccurrence>& sorted,
                                                                     int limit) {
    std::vector<std::size_t> shortOnes;
    std::vector<std::size_t> longOnes;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        (isLongOccurrence(sorted[i]) ? longOnes : shortOnes).push_back(i);
    }
    const auto wanted = static_cast<std::size_t>(std::max(limit, 0));
    std::vector<std::size_t> taken(shortOnes.begin(), shortOnes.begin() + static_cast<std::ptrdiff_t>(
                                                                                std::min(wanted, shortOnes.size())));
    const std::size_t fill = std::min(wanted - taken.size(), longOnes.size());
    taken.insert(taken.end(), longOnes.begin(), longOnes.begin() + static_cast<std::ptrdiff_t>(fill));
    std::sort(taken.begin(), taken.end());
    std::vector<CalendarOccurrence> chosen;
    chosen.reserve(taken.size());
    for (std::size_t index : taken) {
        chosen.push_back(sorted[index]);
    }
    return chosen;
}

void CalendarEventSelection::sortByStart(std::vector<CalendarOccurrence>& occurrences) {
    std::stable_sort(occurrences.begin(), occurrences.end(), [](const CalendarOccurrence& a, const CalendarOccurrence& b) {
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
    const Date end = occurrence.end.value_or(start);
    if (start <= now && end > now) {
        return QString::fromUtf8(calendartexts::now);
    }
    const ZoneClock clock(zone);
    const WallTime a = clock.wallTime(start);
    const WallTime b = clock.wallTime(now);
    const bool sameDay = a.year == b.year && a.month == b.month && a.day == b.day;
    using Style = ClockFormatters::Style;
    return ClockFormatters::shared()
        .formatter(Style::localized(sameDay ? QStringLiteral("jm") : QStringLiteral("EEE")), locale, zone)
        .format(start);
}

std::vector<CalendarSnapshot::Event> CalendarEventSelection::snapshotEvents(std::vector<CalendarOccurrence> occurrences,
                                                                            Date now, const QString& locale,
                                                                            const QString& zone) {
    sortByStart(occurrences);
    std::vector<CalendarSnapshot::Event> events;
    int position = 0;
    for (const CalendarOccurrence& occurrence :
         keptEvents(occurrences, shortKept, longKept, now.adding(listedForSeconds))) {
        CalendarSnapshot::Event event;
        event.title = occurrence.title;
        event.location = occurrence.location;
        event.timeLabel = eventLabel(occurrence, now, locale, zone);
        event.hue = position++ % 3;
        event.start = occurrence.start;
        event.end = occurrence.end;
        event.isAllDay = occurrence.isAllDay;
        events.push_back(std::move(event));
    }
    return events;
}

} // namespace kestrevane
