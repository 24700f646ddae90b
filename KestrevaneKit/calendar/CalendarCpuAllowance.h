#pragma once
// The CPU time the calendar may spend in its reader, for the whole folder: a token bucket that holds
// at most `burstNs`, fills at `refillNs` every `refillPeriodNs` and is charged with what each run of
// the reader measured (its start-up included). It may go below zero when a run took more than was
// left (a reader's start, the last poll of a job); nothing is started again until it is paid back.
// So whatever the folder holds, the reader spends at most `burstNs` plus one overrun at first and
// `refillNs` a period over time (50 ms a minute: with the app's own work for a read, under 100 ms).
//
// The first read of what the folder has not held before is paid for apart: `grant` adds what such
// files may take (the store grants `perNewFileNs` for each file and `perNewMiBNs` for each MiB past
// the most the folder has held), above the burst if need be, so that a folder of any size is read
// at once while what is read again at rest still comes out of the slow fill.
#include <QtGlobal>

#include <functional>

namespace kestrevane {

class CalendarCpuAllowance {
public:
    struct Rate {
        qint64 burstNs = 4'000'000'000;
        qint64 refillNs = 50'000'000;
        qint64 refillPeriodNs = 60'000'000'000;
        qint64 perNewFileNs = 500'000;
        qint64 perNewMiBNs = 250'000'000;
    };
    // `clockNs`: a monotonic clock in nanoseconds.
    CalendarCpuAllowance(Rate rate, std::function<qint64()> clockNs);

    // What may be spent now (negative while an overrun is paid back).
    qint64 availableNs();
    void charge(qint64 ns);
    // Adds `ns` for first reads, whatever the burst.
    void grant(qint64 ns);
    const Rate& rate() const { return rate_; }

private:
    void fill();

    Rate rate_;
    std::function<qint64()> clockNs_;
    qint64 tokensNs_;
    qint64 filledAtNs_;
};

} // namespace kestrevane
