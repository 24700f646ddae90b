#pragma once
// The rules that turn the occurrences of the coming week into the panel's three events.
#include "calendar/CalendarOccurrence.h"
#include "core/CalendarSnapshot.h"

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <optional>
#include <vector>

namespace kestrevane {

struct CalendarEventSelection {
    // The rows "Up next" shows.
    static constexpr int rows = 3;
    // One series (an event and its recurrences) takes at most `perSeriesShown` of the rows while
    // other events are there to take the rest, so that an invitation repeating every few seconds
    // can't hide the user's meeting. An occurrence of series 0 is a series of its own.
    static constexpr int perSeriesShown = 2;
    // What the snapshot keeps, so that the panel can show its rows while some end between reads:
    // the earliest `shortKept` short ones, the earliest `longKept` long ones and the earliest
    // `lastingKept` short ones that last until the next read, each list holding at most
    // `perSeriesKept` occurrences of one series. With one more of each than the rows, whatever series
    // the rows take now and at the next read, they are among them.
    static constexpr int shortKept = 6;
    static constexpr int longKept = rows + 1;
    static constexpr int lastingKept = rows + 1;
    static constexpr int perSeriesKept = rows;
    // The snapshot is read again within this long (the provider reads every 60 s): what it keeps
    // should still be listable until then.
    static constexpr double listedForSeconds = 90;

    // All-day, or both dates and 24 hours or longer.
    static bool isLong(bool allDay, const std::optional<Date>& start, const std::optional<Date>& end);

    // What decides an event's row: whether it is long, and its series (0: a series of its own).
    struct Candidate {
        bool isLong = false;
        quint64 series = 0;
    };
    // The places in `sorted` (by start) of the up to `limit` events shown, in start order: the first
    // short ones (timed and under 24 hours, or with a missing date), then, to fill up, the first long
    // ones (all-day, or 24 hours and longer); one series takes at most `perSeriesShown` of them while
    // other events are there to take the rest, and no place is left empty while an event is left.
    static std::vector<std::size_t> chosenPlaces(const std::vector<Candidate>& sorted, int limit);

    // `chosenPlaces` of occurrences already sorted by start: the chosen ones in that order.
    static std::vector<CalendarOccurrence> selectEvents(const std::vector<CalendarOccurrence>& sorted, int limit);

    // Stable sort by start, occurrences without one last.
    static void sortByStart(std::vector<CalendarOccurrence>& occurrences);

    // "All day"; "" without a start; "Now" while it runs; the start's time ("jm") on the day of
    // `now` in `zone`, else its abbreviated weekday ("EEE").
    static QString eventLabel(const CalendarOccurrence& occurrence, Date now, const QString& locale,
                              const QString& zone);

    // Whether it is still listed at `at` (it has not ended; one with no end is listed all along).
    static bool listedAt(const CalendarOccurrence& occurrence, Date at);

    // What the snapshot keeps of `sorted` occurrences (by start), in that order: the earliest
    // `shortKept` short ones, the earliest `lastingKept` short ones still listed at `listedUntil` and
    // the earliest `longKept` long ones, each of these taking at most `perSeriesKept` of one series.
    static std::vector<CalendarOccurrence> keptEvents(const std::vector<CalendarOccurrence>& sorted, Date listedUntil);

    // What `keptEvents` keeps of the occurrences offered, gathered one at a time in bounded room (the
    // three lists it is made of), so that the work of a read does not grow with what the folder
    // keeps, nor with how many occurrences of one series are offered. `offer` takes them in any order.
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
    // read after `now`, labelled, hues by their place (0, 1, 2, 0, …), each naming its series.
    static std::vector<CalendarSnapshot::Event> snapshotEvents(std::vector<CalendarOccurrence> occurrences,
                                                               Date now, const QString& locale, const QString& zone);
};

} // namespace kestrevane
