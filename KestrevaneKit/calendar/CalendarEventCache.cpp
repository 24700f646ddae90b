/*
 * Saves the events read from a calendar folder as lines of JSON and loads them back. A header line
 * names the format version, the folder and the time zone; then each calendar file has one line of
 * its own, followed by one line per kept event. The `starts` array in a file's line ties the two
 * together: its length tells `load` how many event lines belong to that file. `load` is all or
 * nothing, since one line that does not hold drops the whole contents. It hands back the folder
 * and zone without comparing them to anything, which leaves that check to the caller.
 */
#include "calendar/CalendarEventCache.h"

#include "calendar/CalendarReaderProtocol.h"
#include "core/DataFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>
#include <string_view>

namespace kestrevane {

namespace {

// `load` turns down a header with any other number, so a change in what the lines mean needs a new
// one; otherwise older files would be read under the new rules.
constexpr int version = 1;
const QString what = QStringLiteral("The calendar's kept events");

QByteArray compact(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

// These words are part of the file format and must match those `kindOf` accepts. The return after
// the switch serves only a value outside the enumeration.
const char* kindName(CalendarKeptFile::Kind kind) {
    switch (kind) {
    case CalendarKeptFile::Kind::read:
        return "read";
    case CalendarKeptFile::Kind::unreadable:
        return "unreadable";
    case CalendarKeptFile::Kind::tooCostly:
        return "tooCostly";
    }
    return "read";
}

// An unknown word gives nothing rather than a default, which makes `fileOf` refuse the line.
std::optional<CalendarKeptFile::Kind> kindOf(const QString& name) {
    if (name == QLatin1String("read")) {
        return CalendarKeptFile::Kind::read;
    }
    if (name == QLatin1String("unreadable")) {
        return CalendarKeptFile::Kind::unreadable;
    }
    if (name == QLatin1String("tooCostly")) {
        return CalendarKeptFile::Kind::tooCostly;
    }
    return std::nullopt;
}

bool finite(const QJsonValue& value) { return value.isDouble() && std::isfinite(value.toDouble()); }

// `isDouble` is true for JSON integers too. The double serves only to turn away fractions; the
// number itself is taken with `toInteger`, because times in nanoseconds are past 2^53, where a
// double no longer holds every integer.
bool whole(const QJsonValue& value, qint64 least = 0) {
    return value.isDouble() && value.toDouble() == std::floor(value.toDouble()) && value.toInteger() >= least;
}

// A file's line: its entry without events, and how many event lines follow with their window starts.
std::optional<std::pair<QString, CalendarKeptFile>> fileOf(const QJsonObject& o, QJsonArray& starts) {
    const QJsonValue path = o.value(QLatin1String("path"));
    const auto kind = kindOf(o.value(QLatin1String("kind")).toString());
    if (!path.isString() || path.toString().isEmpty() || !kind) {
        return std::nullopt;
    }
    for (const char* key : {"device", "inode", "size", "modified", "changed", "events", "leftOutEvents", "cost"}) {
        const std::string_view name(key);
        // A file time before 1970 is negative, and a device or inode number with its top bit set
        // turns negative when `save` casts it to `qint64`. Sizes, counts and costs have no such
        // reason and must be at least 0.
        const bool signedValue = name == "modified" || name == "changed" || name == "device" || name == "inode";
        if (!whole(o.value(QLatin1String(key)), signedValue ? std::numeric_limits<qint64>::min() : 0)) {
            return std::nullopt;
        }
    }
    for (const char* key : {"windowStart", "windowEnd"}) {
        if (!finite(o.value(QLatin1String(key)))) {
            return std::nullopt;
        }
    }
    const QJsonValue cutFrom = o.value(QLatin1String("cutFrom"));
    const QJsonValue kept = o.value(QLatin1String("starts"));
    // `cutFrom` may be absent, since `save` leaves it out when it is not finite, and the entry
    // then keeps its default. Present but not a number, null included, it fails the line.
    if (!(cutFrom.isUndefined() || finite(cutFrom)) || !kept.isArray()) {
        return std::nullopt;
    }
    CalendarKeptFile file;
    file.kind = *kind;
    file.device = dev_t(o.value(QLatin1String("device")).toInteger());
    file.inode = ino_t(o.value(QLatin1String("inode")).toInteger());
    file.size = o.value(QLatin1String("size")).toInteger();
    file.modifiedNs = o.value(QLatin1String("modified")).toInteger();
    file.changedNs = o.value(QLatin1String("changed")).toInteger();
    // Capped while still 64 bits wide, so that a huge count in the file cannot wrap when narrowed
    // to int.
    file.events = int(std::min<qint64>(o.value(QLatin1String("events")).toInteger(), calendarreader::maxEventIndex));
    file.leftOutEvents =
        int(std::min<qint64>(o.value(QLatin1String("leftOutEvents")).toInteger(), calendarreader::maxEventIndex));
    file.costNs = o.value(QLatin1String("cost")).toInteger();
    file.windowStart = o.value(QLatin1String("windowStart")).toDouble();
    file.windowEnd = o.value(QLatin1String("windowEnd")).toDouble();
    if (finite(cutFrom)) {
        file.cutFrom = cutFrom.toDouble();
    }
    starts = kept.toArray();
    for (const QJsonValue& start : starts) {
        if (!finite(start)) {
            return std::nullopt;
        }
    }
    // Only a file that was read can have events; any other kind that lists window starts
    // contradicts itself.
    if (file.kind != CalendarKeptFile::Kind::read && !starts.isEmpty()) {
        return std::nullopt;
    }
    return std::pair(path.toString(), std::move(file));
}

} // namespace

std::optional<CalendarEventCache::Contents> CalendarEventCache::load(const QString& path) {
    const std::optional<QByteArray> bytes = readRebuildableFile(path, maxFileBytes, what);
    if (!bytes) {
        return std::nullopt;
    }
    // Logs why the file is given up and returns the empty result, so each refusal below is a
    // single statement.
    const auto drop = [&path](const QString& reason) {
        logRebuildableFileDropped(path, what, reason);
        return std::nullopt;
    };
    Contents contents;
    qsizetype at = 0;
    const auto nextLine = [&]() -> std::optional<QByteArrayView> {
        if (at >= bytes->size()) {
            return std::nullopt;
        }
        // The last line may lack its newline: it then ends at the end of the bytes, and `at` moves
        // past them, so the next call gives nothing. An empty line gives an empty view instead,
        // which callers can tell from the end.
        qsizetype end = bytes->indexOf('\n', at);
        if (end < 0) {
            end = bytes->size();
        }
        const QByteArrayView line = QByteArrayView(*bytes).sliced(at, end - at);
        at = end + 1;
        return line;
    };
    const std::optional<QByteArrayView> head = nextLine();
    // A missing or malformed header becomes an empty object, whose version reads as 0 and fails
    // the test below.
    const QJsonObject header = head ? QJsonDocument::fromJson(head->toByteArray()).object() : QJsonObject();
    if (header.value(QLatin1String("calendarEvents")).toInt() != version ||
        !header.value(QLatin1String("folder")).isString() || !header.value(QLatin1String("zone")).isString()) {
        return drop(QStringLiteral("not a file of this version"));
    }
    contents.folder = header.value(QLatin1String("folder")).toString();
    contents.zone = header.value(QLatin1String("zone")).toString();
    while (const std::optional<QByteArrayView> line = nextLine()) {
        if (line->isEmpty()) {
            continue;
        }
        // Checked before the line is copied and parsed, so an overlong one costs neither.
        if (line->size() > calendarreader::maxLineBytes) {
            return drop(QStringLiteral("a line too long"));
        }
        QJsonArray starts;
        auto file = fileOf(QJsonDocument::fromJson(line->toByteArray()).object(), starts);
        // A path seen twice drops everything too, as two entries for one file leave no way to tell
        // which is right.
        if (!file || contents.files.contains(file->first)) {
            return drop(QStringLiteral("a file's line that does not hold"));
        }
        // Takes one event line per start, in order: three starts consume the next three lines. A
        // file cut short runs out of lines here and is dropped rather than loaded with events
        // missing.
        for (const QJsonValue& start : starts) {
            const std::optional<QByteArrayView> eventLine = nextLine();
            const auto reply = eventLine ? calendarreader::parseReaderLine(*eventLine) : std::nullopt;
            // The reader's protocol has other replies than events; a well-formed line of another
            // type is refused as well.
            const auto* event = reply ? std::get_if<calendarreader::EventRead>(&*reply) : nullptr;
            if (event == nullptr) {
                return drop(QStringLiteral("an event's line that does not hold"));
            }
            // The false is `leftOut`: events left out are never written, so none that comes back
            // is one.
            file->second.kept.push_back({std::move(event->event), start.toDouble(), false});
        }
        contents.files.insert(file->first, std::move(file->second));
    }
    return contents;
}

// The callback returns 0 or the first error, and an error ends the writing at once.
bool CalendarEventCache::save(const QString& path, const Contents& contents) {
    const DataFileWrite written = writeDataFileFrom(path, [&contents](int fd) {
        const QByteArray header = compact({{QStringLiteral("calendarEvents"), version},
                                           {QStringLiteral("folder"), contents.folder},
                                           {QStringLiteral("zone"), contents.zone}});
        if (const int error = writeToDataFile(fd, std::string_view(header.constData(), std::size_t(header.size())))) {
            return error;
        }
        if (const int error = writeToDataFile(fd, "\n")) {
            return error;
        }
        for (auto it = contents.files.cbegin(); it != contents.files.cend(); ++it) {
            const CalendarKeptFile& file = it.value();
            // One test decides both which starts are listed and which event lines are written. If
            // the two uses differed, `load` would pair events with the wrong starts or take an
            // event's line for a file's. Events without occurrences are skipped, while the
            // `events` count is saved as it stands.
            const auto kept = [](const CalendarKeptFile::Event& event) {
                return !event.leftOut && !event.result.occurrences.empty();
            };
            QJsonArray starts;
            for (const CalendarKeptFile::Event& event : file.kept) {
                if (kept(event)) {
                    starts.append(event.windowStart);
                }
            }
            QJsonObject line{{QStringLiteral("path"), it.key()},
                             {QStringLiteral("kind"), QString::fromLatin1(kindName(file.kind))},
                             {QStringLiteral("device"), qint64(file.device)},
                             {QStringLiteral("inode"), qint64(file.inode)},
                             {QStringLiteral("size"), file.size},
                             {QStringLiteral("modified"), file.modifiedNs},
                             {QStringLiteral("changed"), file.changedNs},
                             {QStringLiteral("events"), file.events},
                             {QStringLiteral("leftOutEvents"), file.leftOutEvents},
                             {QStringLiteral("cost"), file.costNs},
                             {QStringLiteral("windowStart"), file.windowStart},
                             {QStringLiteral("windowEnd"), file.windowEnd},
                             {QStringLiteral("starts"), starts}};
            // JSON has no infinity: it would be written as null, which `fileOf` refuses, and the
            // whole file would be dropped on loading.
            if (std::isfinite(file.cutFrom)) {
                line.insert(QStringLiteral("cutFrom"), file.cutFrom);
            }
            // The file's line, then its events' lines one at a time: a large file is never in memory
            // twice.
            QByteArray text = compact(line);
            text += '\n';
            for (const CalendarKeptFile::Event& event : file.kept) {
                // Tested before a line is added, so the buffer can pass 64 KiB by the length of
                // one event line.
                if (text.size() >= 64 * 1024) {
                    if (const int error = writeToDataFile(fd, std::string_view(text.constData(), std::size_t(text.size())))) {
                        return error;
                    }
                    text.clear();
                }
                if (kept(event)) {
                    text += calendarreader::eventLine(event.result);
                    text += '\n';
                }
            }
            // Writes what is left after the last flush; for a file without kept events that is its
            // own line alone.
            if (const int error = writeToDataFile(fd, std::string_view(text.constData(), std::size_t(text.size())))) {
                return error;
            }
        }
        return 0;
    });
    // A refused write, or one that fails once writes have been stopped, is not logged here; the
    // caller still gets false.
    if (!written.ok && !written.refused && !dataFileWritesStopped()) {
        logLineOnce(path, QStringLiteral("Kestrevane: The calendar's kept events could not be saved: ") + written.error);
    }
    return written.ok;
}

} // namespace kestrevane
