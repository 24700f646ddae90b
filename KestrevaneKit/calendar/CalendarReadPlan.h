#pragma once
// In what order a read gives the reader the files it has to read whole (new, or changed), and how
// much CPU each may take this time.
//
// Every such file first gets a small slice (a base and a share of its size: what a plain file of
// that size costs the reader, with room to spare; the base no more than the allowance grants a new
// file, so that a first pass over any number of files is paid for) before any file gets more. A file cut short at
// its slice goes behind the files not yet tried, and its next try gets all it may take: its own
// budget, or what the calendar's allowance holds at most (cut short there, it is too costly). So a
// costly file costs little more than its budget, and a cheap one only what it took. Files with as
// many tries are taken one from each size class (powers of two) in turn, so that neither many small
// costly files nor a few large ones stand before all the files of another size.
#include <QtGlobal>

#include <vector>

namespace kestrevane {

struct CalendarReadPlan {
    struct Slices {
        qint64 baseNs = 300'000;
        qint64 perMiBNs = 150'000'000;
    };
    struct Candidate {
        qint64 bytes = 0;
        int tries = 0;  // times it was cut short at its slice, unchanged since
    };

    // The slice of a file of `bytes` cut short `tries` times: the first, or `mostNs` (its own
    // budget, or what the calendar's allowance holds at most).
    static qint64 slice(const Slices& slices, qint64 bytes, int tries, qint64 mostNs);
    // Whether a file cut short at `sliceNs` has had all it may get.
    static bool lastTry(qint64 sliceNs, qint64 mostNs) { return sliceNs >= mostNs; }

    // The candidates' indices in the order they are given to the reader.
    static std::vector<std::size_t> order(const std::vector<Candidate>& candidates);
};

} // namespace kestrevane
