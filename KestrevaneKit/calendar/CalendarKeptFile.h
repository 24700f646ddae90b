#pragma once
// What one calendar file gave, as the store keeps it between reads (and across starts, in
// CalendarEventCache): the file's identity when it was read, the window it was read for, and its
// events' occurrences in that window.
#include "calendar/IcsEventReader.h"

#include <QtGlobal>

#include <limits>
#include <sys/types.h>
#include <vector>

namespace kestrevane {

struct CalendarKeptFile {
    // One event's occurrences, and the window start they were read for.
    struct Event {
        IcsEventResult result;
        double windowStart = 0;
        bool leftOut = false;  // not followed until its file changes
    };
    enum class Kind { read, unreadable, tooCostly };
    Kind kind = Kind::read;
    dev_t device = 0;
    ino_t inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    double windowStart = 0;  // the window it was read for
    double windowEnd = 0;
    int events = 0;          // its VEVENTs
    int leftOutEvents = 0;   // events not followed until it changes
    // Occurrences starting at or after this were let go for the folder's kept bounds.
    double cutFrom = std::numeric_limits<double>::infinity();
    qint64 costNs = 0;       // what its last read whole cost the reader
    bool stale = false;      // the file changed, and what it gives now is still to be read
    quint64 lastRead = 0;    // the read that last kept it
    std::vector<Event> kept; // the events with occurrences in the window
};

} // namespace kestrevane
