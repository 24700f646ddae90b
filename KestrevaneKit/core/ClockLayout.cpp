/*
 * Converts clock layouts to stored names, back again, and to display titles. Reading matches the
 * text against rawValue over allClockLayouts, so one switch serves both directions, and the JSON
 * reader adds the fallback on top.
 */
#include "core/ClockLayout.h"

#include "core/CoreTexts.h"

namespace kestrevane {

// Saved preferences hold these strings; after a rename, a value stored under the old name would
// read as dateTime.
QString rawValue(ClockLayout layout) {
    switch (layout) {
    case ClockLayout::time: return QStringLiteral("time");
    case ClockLayout::dayTime: return QStringLiteral("dayTime");
    case ClockLayout::dateTime: return QStringLiteral("dateTime");
    case ClockLayout::fullDateTime: return QStringLiteral("fullDateTime");
    case ClockLayout::numericDateTime: return QStringLiteral("numericDateTime");
    case ClockLayout::stacked: return QStringLiteral("stacked");
    case ClockLayout::dateOnly: return QStringLiteral("dateOnly");
    }
    // Reached only by a value outside the enumeration, such as one from a cast. Without a default
    // label, compilers can warn when a new layout has no case.
    return QStringLiteral("dateTime");
}

std::optional<ClockLayout> clockLayoutFromRaw(QStringView raw) {
    return json::caseNamed(allClockLayouts, raw, [](ClockLayout v) { return rawValue(v); });
}

ClockLayout clockLayoutFromJson(const Json& value) {
    auto text = json::stringValue(value);
    if (!text) {
        return ClockLayout::dateTime;
    }
    return clockLayoutFromRaw(*text).value_or(ClockLayout::dateTime);
}

QString title(ClockLayout layout) {
    switch (layout) {
    case ClockLayout::time: return coretexts::clockTime();
    case ClockLayout::dayTime: return coretexts::clockDayTime();
    case ClockLayout::dateTime: return coretexts::clockDateTime();
    case ClockLayout::fullDateTime: return coretexts::clockFullDate();
    case ClockLayout::numericDateTime: return coretexts::clockNumericDate();
    case ClockLayout::stacked: return coretexts::clockStacked();
    case ClockLayout::dateOnly: return coretexts::clockDateOnly();
    }
    return coretexts::clockDateTime();
}

} // namespace kestrevane
