#include "calendar/CalendarKeptBounds.h"
#include "calendar/CalendarReadPlan.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kestrevane;

namespace {

using Standing = CalendarReadPlan::Standing;
using Candidate = CalendarReadPlan::Candidate;
constexpr qint64 KiB = 1024;
constexpr qint64 MiB = 1024 * 1024;
constexpr qint64 ms = 1'000'000;

// Where the candidate `user` comes in the order.
std::size_t placeOf(const std::vector<Candidate>& candidates, std::size_t user) {
    const std::vector<std::size_t> order = CalendarReadPlan::order(candidates);
    EXPECT_EQ(order.size(), candidates.size());
    return std::size_t(std::find(order.begin(), order.end(), user) - order.begin());
}

} // namespace

// The order never follows the walk: the user's file is given at its place in the list (the walk's
// order, last by its name), and where it comes depends only on what is known of the files.
TEST(CalendarReadPlan, OrdersByWhatIsKnownNeverByTheWalk) {
    struct Case {
        const char* name;
        std::vector<Candidate> others;  // walked before the user's file
        Candidate user;
        std::size_t place;  // the user's in the order
    };
    const auto many = [](int count, Candidate c) {
        std::vector<Candidate> out;
        for (int i = 0; i < count; ++i) {
            c.tieKey = quint64(1000 + i);
            out.push_back(c);
        }
        return out;
    };
    const Case cases[] = {
        {"300 costly files of the user's size class, the user's a little larger",
         many(300, {78 * KiB, Standing::fresh}), {109 * KiB, Standing::fresh, 0, 0, 5}, 0},
        {"a file that gave events before goes before files not tried yet",
         many(50, {2 * MiB + MiB / 10, Standing::fresh}), {3 * MiB, Standing::known, 1000, 40 * ms, 5}, 0},
        {"the user's 3 MiB file after 50 subscribed calendars of 2.1 MiB: first of its size class",
         many(50, {2 * MiB + MiB / 10, Standing::fresh}), {3 * MiB, Standing::fresh, 0, 0, 5}, 0},
        {"a small file beside six huge ones and thousands of one-event files: in the first turn",
         [&] {
             std::vector<Candidate> out = many(6, {4 * MiB, Standing::fresh});
             const std::vector<Candidate> synced = many(3000, {900, Standing::fresh});
             out.insert(out.end(), synced.begin(), synced.end());
             return out;
         }(),
         {40 * KiB, Standing::fresh, 0, 0, 5}, 1},
        {"not tried yet before cut ones",
         many(10, {MiB, Standing::cut, 0, CalendarReadPlan::unknownCost}), {KiB, Standing::fresh, 0, 0, 5}, 0},
        {"among changed files that gave events, the one that had stood unchanged the longest first",
         many(200, {4 * KiB, Standing::known, 5000, ms}), {30 * KiB, Standing::known, 100, 3 * ms, 5}, 0},
        {"a cut 2 MiB file nearly done goes before cut costly files that got nowhere",
         many(300, {78 * KiB, Standing::cut, 0, CalendarReadPlan::unknownCost}),
         {2 * MiB, Standing::cut, 0, 900 * ms, 5}, 0},
        {"cut files of which nothing is known: the largest first",
         many(300, {78 * KiB, Standing::cut, 0, CalendarReadPlan::unknownCost}),
         {3 * MiB + MiB / 2, Standing::cut, 0, CalendarReadPlan::unknownCost, 5}, 0},
        {"cut files of which nothing is known come after those whose likely cost is",
         many(3, {78 * KiB, Standing::cut, 0, 50 * ms}),
         {3 * MiB + MiB / 2, Standing::cut, 0, CalendarReadPlan::unknownCost, 5}, 3},
        {"cut files: the least likely cost first", many(20, {100 * KiB, Standing::cut, 0, 50 * ms}),
         {2 * MiB, Standing::cut, 0, 900 * ms, 5}, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Candidate> candidates = c.others;
        candidates.push_back(c.user);
        EXPECT_EQ(placeOf(candidates, candidates.size() - 1), c.place);
    }
}

// A tie is broken by the key given (the file's inode, say), not by the walk: the same files walked
// in two orders come out in one.
TEST(CalendarReadPlan, ATieIsBrokenByItsKeyNotTheWalk) {
    std::vector<Candidate> walked;
    for (quint64 key : {7u, 3u, 9u, 1u}) {
        walked.push_back({100 * KiB, Standing::fresh, 0, 0, key});
    }
    std::vector<Candidate> reversed(walked.rbegin(), walked.rend());
    const auto keys = [](const std::vector<Candidate>& candidates) {
        std::vector<quint64> out;
        for (std::size_t i : CalendarReadPlan::order(candidates)) {
            out.push_back(candidates[i].tieKey);
        }
        return out;
    };
    EXPECT_EQ(keys(walked), (std::vector<quint64>{1, 3, 7, 9}));
    EXPECT_EQ(keys(reversed), keys(walked));
}

// A plain calendar's first slice covers what it costs the reader (0.1–0.2 s a MiB at rest) with
// room; a file that gave events before may take a few times its last cost. A cut file's next try is all it may get, or what the allowance holds once that
// covers its likely cost with room; nothing known of it: it waits for all it may get.
TEST(CalendarReadPlan, SlicesAndNextTries) {
    const CalendarReadPlan::Slices slices;
    const qint64 budget = 3 * qint64(1'000'000'000);
    const Candidate personal{2 * MiB + MiB / 2, Standing::fresh};
    EXPECT_GE(CalendarReadPlan::slice(slices, personal, budget), qint64(0.2 * 2.5 * 1e9 * 1.4));
    EXPECT_EQ(CalendarReadPlan::slice(slices, personal, 100 * ms), 100 * ms);  // never past its most
    const Candidate known{10 * KiB, Standing::known, 0, 30 * ms};
    EXPECT_EQ(CalendarReadPlan::slice(slices, known, budget), 30 * ms * slices.knownFactor);

    struct Case {
        const char* name;
        qint64 likely, most, available, lastSlice, expected;
    };
    const Case cases[] = {
        {"the allowance holds all it may get", 900 * ms, 2900 * ms, 4000 * ms, 800 * ms, 2900 * ms},
        {"a cut 2 MiB file: what the allowance holds, well before it is full", 900 * ms, 2900 * ms, 2100 * ms,
         800 * ms, 2100 * ms},
        {"not yet: the allowance holds less than its likely cost with room", 900 * ms, 2900 * ms, 1300 * ms, 800 * ms,
         0},
        {"nothing known of it (cut while parsed): a quarter more than its last slice will do", CalendarReadPlan::unknownCost,
         4000 * ms, 3400 * ms, 2400 * ms, 3400 * ms},
        {"nothing known of it: never more than twice its last slice", CalendarReadPlan::unknownCost, 2900 * ms,
         2100 * ms, 40 * ms, 80 * ms},
        {"nothing known of it: not yet", CalendarReadPlan::unknownCost, 2900 * ms, 45 * ms, 40 * ms, 0},
        {"an allowance in debt", 10 * ms, 2900 * ms, -5 * ms, 5 * ms, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CalendarReadPlan::nextTry(c.likely, c.most, c.available, c.lastSlice), c.expected);
    }
    // A try out of the retries' allowance: a few first slices, never past all it may get.
    EXPECT_EQ(CalendarReadPlan::retryMost(slices, {10 * KiB, Standing::cut, 0, 5 * ms}, budget),
              CalendarReadPlan::slice(slices, {10 * KiB, Standing::fresh}, budget) * slices.retryFactor);
    EXPECT_EQ(CalendarReadPlan::retryMost(slices, personal, 1500 * ms), 1500 * ms);
    // What a cut try tells: spent over how far it got.
    EXPECT_EQ(CalendarReadPlan::likelyCost(600 * ms, 480, 600), 750 * ms);
    EXPECT_EQ(CalendarReadPlan::likelyCost(600 * ms, 0, 17), CalendarReadPlan::unknownCost);
}

// The kept bounds let the latest occurrences go, whichever files they come from, never a whole file:
// what is left is the soonest of the folder.
TEST(CalendarKeptBounds, TheLatestOccurrencesGoFirst) {
    const auto daily = [](int series, double from, qint64 chars) {
        std::vector<CalendarKeptBounds::Item> items;
        for (int s = 0; s < series; ++s) {
            for (int day = 0; day < 8; ++day) {
                items.push_back({from + day * 86400.0 + s, day == 0 ? chars : 0});
            }
        }
        return items;
    };
    struct Case {
        const char* name;
        long occurrences;
        qint64 textChars;
        std::vector<CalendarKeptBounds::Item> items;
        double cutFrom;
    };
    const auto joined = [](std::vector<std::vector<CalendarKeptBounds::Item>> parts) {
        std::vector<CalendarKeptBounds::Item> out;
        for (const auto& part : parts) {
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    };
    const Case cases[] = {
        {"within the bounds", 1000, 1000, daily(25, 0, 5), CalendarKeptBounds::none},
        // Four files of 25 daily series tie with the user's; 800 occurrences over a bound of 500:
        // the eighth day's and later go, every file keeps its first days.
        {"files that tie", 500, 100000, joined({daily(25, 0, 5), daily(25, 0, 5), daily(25, 0, 5), daily(25, 0, 5)}),
         5 * 86400.0},
        // The user's file grows past the others: still only the latest days go.
        {"the user's file growing past the others", 500, 100000,
         joined({daily(25, 0, 5), daily(25, 0, 5), daily(25, 0, 5), daily(40, 0, 5)}), 4 * 86400.0 + 10},
        // Characters: each series brings its title once, at its first occurrence.
        {"characters", 100000, 60, joined({daily(10, 0, 5), daily(10, 86400, 5)}), 86400.0 + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CalendarKeptBounds bounds;
        bounds.occurrences = c.occurrences;
        bounds.textChars = c.textChars;
        const double cut = bounds.cutFrom(c.items);
        EXPECT_EQ(cut, c.cutFrom);
        long kept = 0;
        qint64 chars = 0;
        for (const CalendarKeptBounds::Item& item : c.items) {
            if (item.start < cut) {
                ++kept;
                chars += item.textChars;
            }
        }
        EXPECT_LE(kept, c.occurrences);
        EXPECT_LE(chars, c.textChars);
    }
}
