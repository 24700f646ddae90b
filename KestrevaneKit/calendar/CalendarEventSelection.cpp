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

bool CalendarEventSelection::isLong(bool allDay, const std::optional<Date>& start, const std::optional<Date>& end) {
    return allDay || (start && end && end->secondsSince(*start) >= 86400.0);
}

bool CalendarEventSelection::listedAt(const CalendarOccurrence& occurrence, Date at) {
    return !occurrence.end || *occurrence.end > at;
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

void CalendarEventSelection::Earliest::keep(std::vector<Entry>& into, std::size_t most, Entry entry) {
    const auto later = [](const Entry& a, const Entry& b) {
        return a.start != b.start ? a.start < b.start : a.order < b.order;
    };
    if (into.size() < most) {
        into.push_back(std::move(entry));
        return;
    }
    const auto latest = std::max_element(into.begin(), into.end(), later);
    if (latest != into.end() && later(entry, *latest)) {
        *latest = std::move(entry);
    }
}

void CalendarEventSelection::Earliest::offer(const CalendarOccurrence& occurrence) {
    Entry entry{occurrence.start ? occurrence.start->secondsSinceReference : std::numeric_limits<double>::infinity(),
                offered_++, occurrence};
    if (isLongOccurrence(occurrence)) {
        keep(long_, std::size_t(longKept), std::move(entry));
        return;
    }
    if (listedAt(occurrence, listedUntil_)) {
        keep(lasting_, std::size_t(lastingKept), entry);
    }
    keep(short_, std::size_t(shortKept), std::move(entry));
}

std::vector<CalendarOccurrence> CalendarEventSelection::Earliest::take() const {
    std::vector<const Entry*> all;
    for (const std::vector<Entry>* list : {&short_, &long_, &lasting_}) {
        for (const Entry& entry : *list) {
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
    return keptEvents(sorted, shortKept, longKept, listedUntil_);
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
