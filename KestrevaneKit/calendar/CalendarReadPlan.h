#pragma once
// In what order a read gives the reader the files it has to read whole (new, or changed), and how
// much CPU each may take this time. Nothing here follows the walk or the files' names.
//
// - Files that gave events before go first, the one that had stood unchanged the longest first (by
//   its modification time when it was last read), so that in a folder where many files are
//   rewritten again and again a user's edit of a file that rarely changes is read at once. Each may
//   take a few times what its last read cost (at least a first slice): what it cost is known.
// - Files not tried yet come next, one of each size class (powers of two) in turn, the largest of a
//   class first (a user's own calendar is usually the largest of its kind: beside costly files or
//   subscribed calendars of its size it comes first; beside thousands of small files or a few huge
//   ones, in the first turn). Each first gets a slice of CPU in proportion to its
//   size, about what the allowance grants for it, which covers what a plain calendar of that size
//   costs the reader with room, though not on a machine loaded several times over: cut there, its
//   next try comes at once from what the allowance holds (below), so a first pass over any number of
//   files is paid for and no ordinary file waits.
// - Files cut short at their slice go last, the one most nearly done first (what its cut try spent
//   over how far it got through its events is what it is likely to cost): a plain file cut by a busy
//   machine goes before costly ones that got nowhere; those of which nothing is known (cut while
//   libical parsed them) come after, the largest first. Its next try has all it may get (its budget,
//   or what the allowance holds), as soon as the allowance holds what it is likely to cost; with
//   nothing known, a quarter more than its last slice at least and twice it at most, so a costly
//   file comes to all it may get, and is too costly, within a few tries.
#include <QtGlobal>

#include <limits>
#include <vector>

namespace kestrevane {

struct CalendarReadPlan {
    struct Slices {
        qint64 baseNs = 2'000'000;
        qint64 perMiBNs = 300'000'000;
        // A file that gave events before may take this many times what its last read cost.
        int knownFactor = 4;
        // A cut file's try out of the retries' allowance: at most this many first slices.
        int retryFactor = 4;
    };
    enum class Standing {
        known,  // it gave events before (what it cost is known)
        fresh,  // not tried yet (or it changed since it last failed)
        cut,    // cut short at its slice, unchanged since
    };
    struct Candidate {
        qint64 bytes = 0;
        Standing standing = Standing::fresh;
        qint64 sinceNs = 0;     // known: its modification time when it was last read (older first)
        qint64 costNs = 0;      // known: what its last read cost; cut: what it is likely to cost
        quint64 tieKey = 0;     // breaks ties (its inode, say), never its name
    };
    static constexpr qint64 unknownCost = std::numeric_limits<qint64>::max();

    // The first slice of a file of `bytes` (known: with what its last read cost), at most `mostNs`.
    static qint64 slice(const Slices& slices, const Candidate& candidate, qint64 mostNs);
    // The most a cut file's try out of the retries' allowance may take: a few first slices (what a busy
    // machine makes of an ordinary file), at most `mostNs`.
    static qint64 retryMost(const Slices& slices, const Candidate& candidate, qint64 mostNs);
    // The likely cost of a file cut short after `spentNs` having answered `done` of its `events`
    // events (unknownCost when it got through none).
    static qint64 likelyCost(qint64 spentNs, int done, int events);
    // What a cut file's next try may take when the allowance holds `availableNs`: all it may get
    // (`mostNs`), or what the allowance holds once that covers its likely cost with room; with its
    // likely cost unknown, a quarter more than its last slice (`lastSliceNs`) at least, twice it at
    // most. 0: not yet.
    static qint64 nextTry(qint64 likelyNs, qint64 mostNs, qint64 availableNs, qint64 lastSliceNs);

    // Whether a file cut short at `sliceNs` has had all it may get.
    static bool lastTry(qint64 sliceNs, qint64 mostNs) { return sliceNs >= mostNs; }

    // The candidates' indices in the order they are given to the reader.
    static std::vector<std::size_t> order(const std::vector<Candidate>& candidates);
};

} // namespace kestrevane
