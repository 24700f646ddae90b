#pragma once
// What the app and the calendar reader (kestrevane-calendar-reader) say to each other.
//
// The app writes to the reader's input: a header, then one job per calendar text (a whole file,
// or the text of one capped event kept from an earlier read), and closes it:
//
//     KESTREVANE-CALENDAR 1\n
//     window <start> <end>\n          (seconds since the reference date)
//     zone <byte count>\n<bytes>
//     email <byte count>\n<bytes>
//     job <byte count>[ <slice>]\n<bytes>   (as many as there are jobs; slice: CPU nanoseconds)
//     window <start> <end>\n          (between jobs: the window of the jobs after it)
//
// It keeps its input open while it may have more work: the reader ends at the input's end, or after
// `readerIdleMs` without any.
//
// The reader answers with one JSON object a line, for each job in order:
//
//     {"file":i}                                   before it starts job i
//     {"event":k,"title":…,"location":…,"allDay":b,"times":[start,end|null,…],
//      "cappedFrom":s,"source":…,"beat":[…]}       event k of the job (cappedFrom, source, beat: when capped)
//     {"note":…}                                   what was left out or read differently
//     {"error":…}                                  the job was not read, and why
//     {"done":i,"events":n,"complete":b}           job i is over; n VEVENTs were looked at
//     {"done":i,"events":n,"complete":false,"cut":true,"reached":k}   job i stopped at its slice of
//                                                  CPU, having gone through k of its n VEVENTs
//
// Everything the reader says is input from outside to the app: `parseReaderLine` takes only a line
// of known shape, within the bounds below, with finite times in order.
#include "calendar/IcsEventReader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <utility>
#include <variant>

namespace kestrevane::calendarreader {

inline constexpr const char* magic = "KESTREVANE-CALENDAR 1";
// The longest line the app takes from the reader, and the longest texts in it.
inline constexpr qsizetype maxLineBytes = 512 * 1024;
inline constexpr qsizetype maxTextChars = 4096;
inline constexpr qsizetype maxNoteChars = 2048;
inline constexpr int maxJobIndex = 1'000'000;
inline constexpr int maxEventIndex = 10'000'000;
// The largest job, zone or address the reader takes.
inline constexpr qsizetype maxJobBytes = qsizetype(64) << 20;
inline constexpr qsizetype maxFieldBytes = 4096;
// How long the reader waits for more work before it ends.
inline constexpr int readerIdleMs = 5000;
// The longest beat of a capped event: an hourly rule's largest INTERVAL.
inline constexpr double maxBeatSeconds = 32767.0 * 3600;

struct Request {
    Date windowStart;
    Date windowEnd;
    QString zone;
    QString email;
};

// The header the app writes first.
QByteArray requestHeader(const Request& request);
// The line that comes before a job's text of `bytes` bytes (its block is that line, then the text).
// With a slice (CPU nanoseconds, above 0) the reader stops the job where it is once it has spent
// that much on it, and says so.
QByteArray jobHead(qsizetype bytes, qint64 sliceNs = 0);
// What a job's head line gives: its byte count and slice (0: none); nothing when it is not one.
std::optional<std::pair<qsizetype, qint64>> parseJobHead(QByteArrayView line);
QByteArray windowLine(Date start, Date end);

// The reader's lines (each without its newline).
QByteArray fileLine(int job);
QByteArray eventLine(const IcsEventResult& event);
QByteArray noteLine(const QString& note);
QByteArray errorLine(const QString& error);
QByteArray doneLine(int job, int events, bool complete, bool cut = false, int reached = 0);

struct FileStarted {
    int job = 0;
};
struct EventRead {
    IcsEventResult event;
};
struct Note {
    QString text;
};
struct FileError {
    QString text;
};
struct FileDone {
    int job = 0;
    int events = 0;
    bool complete = true;
    bool cut = false;  // stopped at its slice
    int reached = 0;   // when cut: the VEVENTs (by their place) it had gone through
};
using Reply = std::variant<FileStarted, EventRead, Note, FileError, FileDone>;

// One line from the reader, or nothing when it is not a line of the protocol.
std::optional<Reply> parseReaderLine(QByteArrayView line);

} // namespace kestrevane::calendarreader
