// Bytes as the calendar reader program's output, cut into lines as the app cuts them, each through
// the app's parser of the reader's lines. A parsed event must hold 1 to 16 occurrences in time
// order with finite times and ends not before starts, texts within their bounds; written back as
// the reader writes it, it must read back the same. Carried on along its beat to windows near its
// occurrences, it must keep those bounds too.
#include "FuzzSupport.h"

#include "calendar/CalendarReaderProtocol.h"
#include "calendar/EventBeat.h"

#include <cmath>
#include <cstdint>

using namespace kestrevane;
using namespace kestrevane::calendarreader;

namespace {

void check(const IcsEventResult& event) {
    if (event.occurrences.empty() || event.occurrences.size() > std::size_t(IcsEventReader::maxOccurrencesPerEvent) ||
        event.source.size() > IcsEventReader::maxSourceBytes) {
        __builtin_trap();
    }
    for (std::size_t i = 0; i < event.occurrences.size(); ++i) {
        const CalendarOccurrence& o = event.occurrences[i];
        if (!o.start || !std::isfinite(o.start->secondsSinceReference) || o.title.size() > maxTextChars ||
            o.location.size() > maxTextChars || (o.end && !(*o.end >= *o.start)) ||
            (i > 0 && *o.start < *event.occurrences[i - 1].start)) {
            __builtin_trap();
        }
    }
    for (const CalendarOccurrence& o : event.occurrences) {
        if (!o.title.isValidUtf16() || !o.location.isValidUtf16()) {
            return;  // a lone surrogate from a JSON escape has no UTF-8 form to write back
        }
    }
    const double from = event.occurrences.front().start->secondsSinceReference;
    for (const double windowStart : {from - 86400, from, event.cappedFrom, event.cappedFrom + 3600, event.beatUntil}) {
        if (const auto next = EventBeat::continued(event, windowStart, windowStart + 8 * 86400.0)) {
            if (next->occurrences.size() > std::size_t(IcsEventReader::maxOccurrencesPerEvent)) {
                __builtin_trap();
            }
            for (std::size_t i = 1; i < next->occurrences.size(); ++i) {
                if (!(*next->occurrences[i].start > *next->occurrences[i - 1].start)) {
                    __builtin_trap();
                }
            }
        }
    }
    const auto again = parseReaderLine(eventLine(event));
    const auto* read = again ? std::get_if<EventRead>(&*again) : nullptr;
    if (read == nullptr || !(read->event == event)) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (fuzzsupport::silenceLog(), true);
    (void)ready;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    qsizetype at = 0;
    while (at <= bytes.size()) {
        qsizetype end = bytes.indexOf('\n', at);
        if (end < 0) {
            end = bytes.size();
        }
        if (const auto reply = parseReaderLine(bytes.sliced(at, end - at))) {
            if (const auto* event = std::get_if<EventRead>(&*reply)) {
                check(event->event);
            } else if (const auto* note = std::get_if<Note>(&*reply); note != nullptr && note->text.size() > maxNoteChars) {
                __builtin_trap();
            }
        }
        at = end + 1;
    }
    return 0;
}
