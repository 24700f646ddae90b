#pragma once
// The layout of the clock item in the menu bar.
#include "core/JsonValues.h"

#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace kestrevane {

enum class ClockLayout { time, dayTime, dateTime, fullDateTime, numericDateTime, stacked, dateOnly };

inline constexpr std::array<ClockLayout, 7> allClockLayouts{
    ClockLayout::time,           ClockLayout::dayTime, ClockLayout::dateTime, ClockLayout::fullDateTime,
    ClockLayout::numericDateTime, ClockLayout::stacked, ClockLayout::dateOnly};

// The stored form: the case name.
QString rawValue(ClockLayout layout);
// Exact match; no layout for any other text.
std::optional<ClockLayout> clockLayoutFromRaw(QStringView raw);
// Decoding never fails: anything but a case name reads as dateTime.
ClockLayout clockLayoutFromJson(const Json& value);
// The title the clock options and the General tab show ("Time", "Day and time" …).
QString title(ClockLayout layout);

} // namespace kestrevane
