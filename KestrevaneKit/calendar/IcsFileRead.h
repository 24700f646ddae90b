#pragma once
// The state of reading one calendar file that every part of the read shares: what it found so far,
// the recurrence steps it spent of the file's budget, whether it stopped (a budget ran out or the
// read was cancelled), and the room left for the kept texts of capped events.
#include "calendar/IcsEventReader.h"

#include <atomic>

namespace kestrevane {

struct IcsFileRead {
    IcsFileEvents& result;
    const std::atomic<bool>* cancelledFlag = nullptr;
    long steps = 0;         // spent by this file
    bool stopped = false;   // a budget ran out, or the read was cancelled
    bool cut = false;       // an event's recurrences ran out of steps
    qsizetype sourceRoom = 0;  // bytes the kept texts may still take (no more than the file)

    void note(const QString& line) { result.notes.append(line); }
    // `n` recurrence steps (or zone changes) more; false once the file's budget is spent.
    bool spend(long n) {
        steps += n;
        if (steps > IcsEventReader::stepBudgetPerFile) {
            if (!stopped) {
                note(QStringLiteral("recurrences cut short after %1 steps; later events left out").arg(steps));
            }
            stopped = true;
        }
        return !stopped;
    }
    // Whether the read was cancelled; it then stops.
    bool cancelled() {
        if (cancelledFlag != nullptr && cancelledFlag->load(std::memory_order_relaxed)) {
            stopped = true;
            return true;
        }
        return false;
    }
};

} // namespace kestrevane
