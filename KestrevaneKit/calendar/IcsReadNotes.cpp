/*
 * Words the notes about calendar data that is not used and appends them to the caller's list.
 * noteUnreadLines works from the error properties libical leaves in the component, and takes the
 * property name and value out of the message by pattern. It therefore leans on libical's wording:
 * a message of another shape still gets a note, with its raw text quoted. noteNotADate covers a
 * property that was parsed but holds no usable date.
 */
#include "calendar/IcsReadNotes.h"

#include "calendar/IcsTimeFields.h"

#include <QRegularExpression>

namespace kestrevane {

namespace {

using namespace ics;

// Whether a line libical set aside is an empty text value ("LOCATION:"), which RFC 5545 allows
// and libical takes for a missing one. An empty URL is read so too.
bool isEmptyText(const QString& error) {
    static const QRegularExpression shape(QStringLiteral("^No value for ([A-Z-]+) property\\. Removing entire property: ?$"));
    const QRegularExpressionMatch match = shape.match(error);
    if (!match.hasMatch()) {
        return false;
    }
    const icalproperty_kind kind = icalproperty_string_to_kind(match.captured(1).toLatin1().constData());
    // URL is named by itself because its value kind is not text. An unknown or X- name does not
    // count as empty text, so its line is still noted.
    return kind == ICAL_URL_PROPERTY || (kind != ICAL_NO_PROPERTY && kind != ICAL_X_PROPERTY &&
                                         icalproperty_kind_to_value_kind(kind) == ICAL_TEXT_VALUE);
}

} // namespace

void noteUnreadLines(icalcomponent* event, const QString& title, QStringList& notes) {
    static const QRegularExpression shape(QStringLiteral("in ([A-Z-]+) property\\. Removing entire property: (.*)$"),
                                          QRegularExpression::DotMatchesEverythingOption);
    for (icalproperty* error : propertiesOf(event, ICAL_XLICERROR_PROPERTY)) {
        const QString text = textOrEmpty(icalproperty_get_xlicerror(error)).simplified();
        if (isEmptyText(text)) {
            continue;  // nothing is lost
        }
        const QRegularExpressionMatch match = shape.match(text);
        if (!match.hasMatch()) {
            notes.append(QStringLiteral("a line of \"%1\" is not used (\"%2\")").arg(title, text.left(200)));
            continue;
        }
        const QString value = match.captured(2);
        const QString upper = value.toUpper();
        // RFC 5545 forbids UNTIL and COUNT in one rule, so this case gets its own reason. The
        // search is on the upper-case copy, so "until=20240601;count=5" is recognised too, while
        // the note quotes the value as written.
        const bool untilAndCount = match.captured(1) == QLatin1String("RRULE") &&
                                   upper.contains(QLatin1String("UNTIL=")) && upper.contains(QLatin1String("COUNT="));
        notes.append(QStringLiteral("the %1 \"%2\" of \"%3\" is not used (%4)")
                         .arg(match.captured(1), value.left(200), title,
                              untilAndCount ? QStringLiteral("it gives both UNTIL and COUNT")
                                            : QStringLiteral("it can't be read")));
    }
}

void noteNotADate(icalproperty* property, const char* name, const QString& title, QStringList& notes) {
    char* value = icalproperty_get_value_as_string_r(property);
    notes.append(QStringLiteral("the %1 \"%2\" of \"%3\" is not used (it is not a date)")
                     .arg(QLatin1String(name), textOrEmpty(value).left(200), title));
    // The buffer belongs to the caller, and is freed once the note has been built from it.
    icalmemory_free_buffer(value);
}

} // namespace kestrevane
