#pragma once
// The notes a read gives about what of an event it does not use: a line libical could not parse
// (said once per line; an empty text, which RFC 5545 allows, is not one) and a date that is none.
#include <libical/ical.h>

#include <QString>
#include <QStringList>

namespace kestrevane {

// Notes each line of `event` libical set aside.
void noteUnreadLines(icalcomponent* event, const QString& title, QStringList& notes);
// Notes that property `name` of the event titled `title` is not a date.
void noteNotADate(icalproperty* property, const char* name, const QString& title, QStringList& notes);

} // namespace kestrevane
