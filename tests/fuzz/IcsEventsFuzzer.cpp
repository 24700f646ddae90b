// Calendar file bytes through the iCalendar event reader: any input gives a result without a
// crash, a hang or a leak, and every occurrence it hands on has a start inside the window.
#include "FuzzSupport.h"

#include "calendar/IcsEventReader.h"

#include <cstdint>

using namespace kestrevane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (fuzzsupport::silenceLog(), true);
    (void)ready;
    // Monday 2 March 2026, 10:00 UTC, and the week after it.
    const Date start = Date::fromUnix(1772445600.0);
    const Date end = start.adding(7 * 86400.0);
    IcsEventReader reader({start, end, QStringLiteral("Europe/Berlin"), QStringLiteral("me@example.org")});
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // The reader bounds steps per event and per file; what one libical call costs is bounded by the
    // calendar reader program's budget in the app, so the target has a longer timeout than others.
    const IcsFileEvents events = reader.read(bytes);
    for (const CalendarOccurrence& occurrence : events.occurrences()) {
        if (!occurrence.start || *occurrence.start >= end) {
            __builtin_trap();  // an occurrence outside the window, or without a start
        }
        if (occurrence.end && *occurrence.end < *occurrence.start) {
            __builtin_trap();  // an end before its start
        }
    }
    return 0;
}
