/*
 * Builds the messages as bytes and turns received ones back into checked values. Titles,
 * locations, notes and errors are cut to the limits the parser enforces, so writers and parser
 * must change together. parseReaderLine picks the kind of reply by its key and leaves event lines
 * to eventOf. A value out of bounds refuses the whole line; nothing is repaired. No state is kept
 * between calls, so the order of lines is for CalendarReaderRun to judge.
 */
#include "calendar/CalendarReaderProtocol.h"

#include <algorithm>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace kestrevane::calendarreader {

namespace {

// Times the app takes: years 1 to 9999 or so, far from any double's edge.
constexpr double maxAbsoluteSeconds = 4e11;

// The count is in bytes and comes first, so a value may itself hold newlines. No newline follows
// the bytes: what comes next starts right after them.
QByteArray field(const char* name, const QByteArray& bytes) {
    return QByteArray(name) + ' ' + QByteArray::number(bytes.size()) + '\n' + bytes;
}

QByteArray compact(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

bool saneTime(double t) { return std::isfinite(t) && std::abs(t) <= maxAbsoluteSeconds; }

// A whole number within [0, most], else nothing.
std::optional<int> index(const QJsonValue& value, int most) {
    if (!value.isDouble()) {
        return std::nullopt;
    }
    const double d = value.toDouble();
    // The range test is written as a negation so that NaN, which fails every comparison, is
    // refused too. It also protects the cast below, which is undefined for a double that int
    // cannot hold. 2.0 passes and 2.5 does not.
    if (!(d >= 0 && d <= most) || d != std::floor(d)) {
        return std::nullopt;
    }
    return int(d);
}

std::optional<QString> text(const QJsonValue& value, qsizetype most) {
    if (!value.isString()) {
        return std::nullopt;
    }
    QString s = value.toString();
    // Too long a text is refused, not cut. The size counts UTF-16 units, as does the left() the
    // writers cut with.
    if (s.size() > most) {
        return std::nullopt;
    }
    return s;
}

// Checks the required keys, then the optional ones, then the number of keys. Title, location and
// the all-day flag come once a line and are copied into each occurrence. Whether the index follows
// the event before is checked in CalendarReaderRun::take.
std::optional<Reply> eventOf(const QJsonObject& o) {
    EventRead read;
    IcsEventResult& event = read.event;
    const auto k = index(o.value(QLatin1String("event")), maxEventIndex);
    const auto title = text(o.value(QLatin1String("title")), maxTextChars);
    const auto location = text(o.value(QLatin1String("location")), maxTextChars);
    const QJsonValue allDay = o.value(QLatin1String("allDay"));
    const QJsonValue times = o.value(QLatin1String("times"));
    if (!k || !title || !location || !allDay.isBool() || !times.isArray()) {
        return std::nullopt;
    }
    event.index = *k;
    const QJsonArray pairs = times.toArray();
    // Times are pairs of start and end, so four entries make two occurrences and an odd count is
    // refused. So is an empty list: eventLine needs at least one occurrence to write.
    if (pairs.isEmpty() || pairs.size() % 2 != 0 || pairs.size() > 2 * IcsEventReader::maxOccurrencesPerEvent) {
        return std::nullopt;
    }
    for (qsizetype i = 0; i < pairs.size(); i += 2) {
        const QJsonValue start = pairs.at(i);
        const QJsonValue end = pairs.at(i + 1);
        if (!start.isDouble() || !saneTime(start.toDouble()) || !(end.isNull() || end.isDouble())) {
            return std::nullopt;
        }
        CalendarOccurrence occurrence;
        occurrence.title = *title;
        occurrence.location = *location;
        occurrence.isAllDay = allDay.toBool();
        occurrence.start = Date{start.toDouble()};
        if (end.isDouble()) {
            if (!saneTime(end.toDouble()) || end.toDouble() < start.toDouble()) {
                return std::nullopt;
            }
            occurrence.end = Date{end.toDouble()};
        }
        if (!event.occurrences.empty() && *occurrence.start < *event.occurrences.back().start) {
            return std::nullopt;  // each event's occurrences come in time order
        }
        event.occurrences.push_back(std::move(occurrence));
    }
    const QJsonValue cappedFrom = o.value(QLatin1String("cappedFrom"));
    const QJsonValue source = o.value(QLatin1String("source"));
    if (!cappedFrom.isUndefined()) {
        if (!cappedFrom.isDouble() || !saneTime(cappedFrom.toDouble())) {
            return std::nullopt;
        }
        event.capped = true;
        event.cappedFrom = cappedFrom.toDouble();
        if (!source.isUndefined()) {
            // Bounds the base64 text before it is decoded. Every 3 bytes become 4 characters, and
            // the extra 4 leave room for a padded last group: a limit of 3000 bytes would allow
            // 4004 characters. Those could still decode to 3003 bytes, hence the second check on
            // the decoded size.
            if (!source.isString() || source.toString().size() > IcsEventReader::maxSourceBytes * 4 / 3 + 4) {
                return std::nullopt;
            }
            const auto decoded = QByteArray::fromBase64Encoding(source.toString().toLatin1(),
                                                                 QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded || decoded.decoded.size() > IcsEventReader::maxSourceBytes) {
                return std::nullopt;
            }
            event.source = decoded.decoded;
        }
    } else if (!source.isUndefined()) {
        return std::nullopt;
    }
    // The beat: [seconds, last start, whether the rule ends there]; only for a capped event, a whole
    // number of seconds no longer than the longest step a rule finer than a day has, and its last
    // start not before the last kept one.
    const QJsonValue beat = o.value(QLatin1String("beat"));
    if (!beat.isUndefined()) {
        const QJsonArray parts = beat.toArray();
        if (!event.capped || !beat.isArray() || parts.size() != 3 || !parts.at(0).isDouble() ||
            !parts.at(1).isDouble() || !parts.at(2).isBool()) {
            return std::nullopt;
        }
        const double seconds = parts.at(0).toDouble();
        const double until = parts.at(1).toDouble();
        if (!(seconds >= 1 && seconds <= maxBeatSeconds) || seconds != std::floor(seconds) || !saneTime(until) ||
            until < event.cappedFrom) {
            return std::nullopt;
        }
        event.beatSeconds = seconds;
        event.beatUntil = until;
        event.beatEnds = parts.at(2).toBool();
    }
    // The five required keys are known to be there by now, so a larger count means an unknown key.
    // A capped event with a source and no beat must have 7.
    if (o.size() != 5 + (cappedFrom.isUndefined() ? 0 : 1) + (source.isUndefined() ? 0 : 1) +
                        (beat.isUndefined() ? 0 : 1)) {
        return std::nullopt;
    }
    return read;
}

} // namespace

QByteArray requestHeader(const Request& request) {
    return QByteArray(magic) + '\n' + windowLine(request.windowStart, request.windowEnd) +
           field("zone", request.zone.toUtf8().left(maxFieldBytes)) +
           field("email", request.email.toUtf8().left(maxFieldBytes));
}

// Gives for example "job 120\n", or "job 120 5000000\n" with a slice. A slice of 0 or less is left
// out, since parseJobHead refuses a written 0.
QByteArray jobHead(qsizetype bytes, qint64 sliceNs) {
    return "job " + QByteArray::number(bytes) + (sliceNs > 0 ? ' ' + QByteArray::number(sliceNs) : QByteArray()) + '\n';
}

// A bare "job " leaves one empty part, which fails as a number, and a doubled space between the
// two numbers makes three parts, which is too many.
std::optional<std::pair<qsizetype, qint64>> parseJobHead(QByteArrayView line) {
    if (!line.startsWith("job ")) {
        return std::nullopt;
    }
    const QList<QByteArray> parts = line.sliced(4).toByteArray().split(' ');
    if (parts.size() > 2) {
        return std::nullopt;
    }
    bool ok = false;
    const qsizetype bytes = parts[0].toLongLong(&ok);
    if (!ok || bytes < 0 || bytes > maxJobBytes) {
        return std::nullopt;
    }
    qint64 slice = 0;
    if (parts.size() == 2) {
        slice = parts[1].toLongLong(&ok);
        if (!ok || slice <= 0) {
            return std::nullopt;
        }
    }
    return std::pair(bytes, slice);
}

// Seventeen significant digits are enough to give back the same double, so the window loses
// nothing on its way through text.
QByteArray windowLine(Date start, Date end) {
    return "window " + QByteArray::number(start.secondsSinceReference, 'g', 17) + ' ' +
           QByteArray::number(end.secondsSinceReference, 'g', 17) + '\n';
}

QByteArray fileLine(int job) { return compact({{QStringLiteral("file"), job}}); }

// The event must have at least one occurrence, since title and location are taken from the first.
// They are written once for the whole event, as is the all-day flag, taken from the last one.
QByteArray eventLine(const IcsEventResult& event) {
    QJsonArray times;
    bool allDay = false;
    for (const CalendarOccurrence& o : event.occurrences) {
        times.append(o.start ? o.start->secondsSinceReference : 0.0);
        times.append(o.end ? QJsonValue(o.end->secondsSinceReference) : QJsonValue(QJsonValue::Null));
        allDay = o.isAllDay;
    }
    const CalendarOccurrence& first = event.occurrences.front();
    QJsonObject o{{QStringLiteral("event"), event.index},
                  {QStringLiteral("title"), first.title.left(maxTextChars)},
                  {QStringLiteral("location"), first.location.left(maxTextChars)},
                  {QStringLiteral("allDay"), allDay},
                  {QStringLiteral("times"), times}};
    if (event.capped) {
        o.insert(QStringLiteral("cappedFrom"), event.cappedFrom);
        if (!event.source.isEmpty()) {
            o.insert(QStringLiteral("source"), QString::fromLatin1(event.source.toBase64()));
        }
        if (event.beatSeconds > 0) {
            o.insert(QStringLiteral("beat"), QJsonArray{event.beatSeconds, event.beatUntil, event.beatEnds});
        }
    }
    return compact(o);
}

QByteArray noteLine(const QString& note) { return compact({{QStringLiteral("note"), note.left(maxNoteChars)}}); }

QByteArray errorLine(const QString& error) { return compact({{QStringLiteral("error"), error.left(maxNoteChars)}}); }

QByteArray doneLine(int job, int events, bool complete, bool cut, int reached) {
    QJsonObject o{{QStringLiteral("done"), job}, {QStringLiteral("events"), events}, {QStringLiteral("complete"), complete}};
    if (cut) {
        o.insert(QStringLiteral("cut"), true);
        // parseReaderLine refuses a reached above events, so 9 of 5 is written as 5. The max keeps
        // the upper bound from falling below the lower one, which std::clamp does not allow.
        o.insert(QStringLiteral("reached"), std::clamp(reached, 0, std::max(events, 0)));
    }
    return compact(o);
}

std::optional<Reply> parseReaderLine(QByteArrayView line) {
    if (line.size() > maxLineBytes || !line.startsWith('{')) {
        return std::nullopt;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject o = document.object();
    // An event line is known by its key alone, because its number of keys varies and eventOf
    // counts them. The kinds below must match in size as well.
    if (o.contains(QLatin1String("event"))) {
        return eventOf(o);
    }
    if (o.size() == 1 && o.contains(QLatin1String("file"))) {
        if (const auto job = index(o.value(QLatin1String("file")), maxJobIndex)) {
            return FileStarted{*job};
        }
        return std::nullopt;
    }
    if (o.size() == 1 && o.contains(QLatin1String("note"))) {
        if (auto note = text(o.value(QLatin1String("note")), maxNoteChars)) {
            return Note{std::move(*note)};
        }
        return std::nullopt;
    }
    if (o.size() == 1 && o.contains(QLatin1String("error"))) {
        if (auto failure = text(o.value(QLatin1String("error")), maxNoteChars)) {
            return FileError{std::move(*failure)};
        }
        return std::nullopt;
    }
    const QJsonValue cut = o.value(QLatin1String("cut"));
    const QJsonValue reached = o.value(QLatin1String("reached"));
    // A plain done line has 3 keys, and one cut at its slice 5, or 4 when it leaves out reached,
    // which then counts as 0.
    const qsizetype keys = 3 + (cut.isUndefined() ? 0 : 1) + (reached.isUndefined() ? 0 : 1);
    if (o.size() == keys && o.contains(QLatin1String("done"))) {
        const auto job = index(o.value(QLatin1String("done")), maxJobIndex);
        const auto events = index(o.value(QLatin1String("events")), maxEventIndex);
        const auto got = reached.isUndefined() ? std::optional<int>(0) : index(reached, maxEventIndex);
        const QJsonValue complete = o.value(QLatin1String("complete"));
        // Only an incomplete job can have been cut, and only a cut one says how far it got.
        if (job && events && got && *got <= *events && complete.isBool() &&
            (cut.isUndefined() ? reached.isUndefined() : (cut.isBool() && cut.toBool() && !complete.toBool()))) {
            // A cut key that got this far is known to be true, as "cut":false was refused above,
            // so its being a boolean is enough.
            return FileDone{*job, *events, complete.toBool(), cut.isBool(), *got};
        }
    }
    return std::nullopt;
}

} // namespace kestrevane::calendarreader
