#pragma once
// One calendar text for the reader (a whole file, or the text of one capped event), and what came
// of it.
#include "calendar/IcsEventReader.h"

#include <QByteArray>

namespace kestrevane {

struct CalendarJob {
    QByteArray text;
    qint64 cpuBudgetNs = 0;  // past it the text is too costly
    qint64 sliceNs = 0;      // what this run may spend on it (0: its whole budget); past it, it is cut
};

struct CalendarJobOutcome {
    enum class Status {
        read,        // `events` holds what the reader gave (possibly not ok: the text was not read)
        tooCostly,   // it went past its own budget, or the reader died of a fault of its own inside it
        deferred,    // not read in this run, blaming no text: its slice, the run's allowance or bound
                     // ran out, or its reader was ended from outside (twice)
        unanswered,  // the reader could not be started or failed, or the run was cancelled, before it
    };
    Status status = Status::unanswered;
    IcsFileEvents events;
    bool cut = false;     // deferred while the reader was on it
    bool sliced = false;  // deferred at its own slice: it needs a larger one
    int answered = 0;     // when cut: the text's events it got through (by their place), for what it is likely to cost
    qint64 cpuNs = 0;     // what the reader spent on it, as measured
};

// Why a run left jobs unanswered, for the log.
enum class CalendarReaderFailure {
    none,
    notStarted,       // the program could not be started or limited
    exited,           // it ended between jobs, twice
    hung,             // it stalled between jobs past the wall limit, twice
    outsideProtocol,  // it said something outside the protocol between jobs, twice
};

} // namespace kestrevane
