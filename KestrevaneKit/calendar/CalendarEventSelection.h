#pragma once
// The rules that turn the occurrences of the coming week into the panel's three events.
#include "calendar/CalendarOccurrence.h"
#include "core/CalendarSnapshot.h"

#include <QString>

#include <optional>

#include <vector>

namespace kestrevane {

struct CalendarEventSelection {
    // Short events are shown before long ones (the events the snapshot keeps: `shortKept` short ones
    // and `longKept` long ones, so that the panel can show three while some end between reads).
    static constexpr int shortKept = 6;
    static constexpr int longKept = 3;
    // The snapshot is read again within this long (the provider reads every 60 s): what it keeps
    // should still be listable until then. Of the short ones kept, `lastingKept` (where there are
    // so many) are the earliest that last so long.
    static constexpr double listedForSeconds = 90;
    static constexpr int lastingKept = 3;
    // One series (an event and its recurrences) gives the snapshot at most its first occurrence and
    // its first that lasts until the next read, so that it can't push every other event out.
    static constexpr int perSeriesKept = 2;
    // All-day, or both dates and 24 hours or longer.
    static bool isLong(bool allDay, const std::optional<Date>& start, const std::optional<Date>& end);

    // Up to `limit` occurrences (already sorted by start), in that order: the first short ones
    // (timed and under 24 hours, or with a missing date), then, to fill up, the first long ones
    // (all-day, or 24 hours and longer).
    static std::vector<CalendarOccurrence> selectEvents(const std::vector<CalendarOccurrence>& sorted, int limit);

    // Stable sort by start, occurrences without one last.
    static void sortByStart(std::vector<CalendarOccurrence>& occurrences);

    // "All day"; "" without a start; "Now" while it runs; the start's time ("jm") on the day of
    // `now` in `zone`, else its abbreviated weekday ("EEE").
    static QString eventLabel(const CalendarOccurrence& occurrence, Date now, const QString& locale,
                              const QString& zone);

    // Whether it is still listed at `at` (it has not ended; one with no end is listed all along).
    static bool listedAt(const CalendarOccurrence& occurrence, Date at);

    // Of `sorted` occurrences (by start), `shortLimit` short and `longLimit` long ones, in that order:
    // the earliest, except that the earliest `lastingKept` short ones still listed at `listedUntil`
    // are among them.
    static std::vector<CalendarOccurrence> keptEvents(const std::vector<CalendarOccurrence>& sorted, int shortLimit,
                                                      int longLimit, Date listedUntil);

    // What `keptEvents` would keep of the occurrences offered, gathered one at a time in bounded
    // room (the earliest short, long and lasting short ones), so that the work of a read does not
    // grow with what the folder keeps. `offer` takes them in any order.
    class Earliest {
    public:
        explicit Earliest(Date listedUntil) : listedUntil_(listedUntil) {}
        void offer(const CalendarOccurrence& occurrence);
        // The kept ones, by start (ties in the order offered).
        std::vector<CalendarOccurrence> take() const;

    private:
        struct Entry {
            double start = 0;
            std::size_t order = 0;
            CalendarOccurrence occurrence;
        };
        static void keep(std::vector<Entry>& into, std::size_t most, Entry entry);
        Date listedUntil_;
        std::size_t offered_ = 0;
        std::vector<Entry> short_;
        std::vector<Entry> long_;
        std::vector<Entry> lasting_;
    };

    // The snapshot events: those `keptEvents` keeps of `occurrences` (sorted here) until the next
    // read after `now`, labelled, hues by their place (0, 1, 2, 0, …).
    static std::vector<CalendarSnapshot::Event> snapshotEvents(std::vector<CalendarOccurrence> occurrences,
                                                               Date now, const QString& locale, const QString& zone);
};

} // namespace kestrevane
