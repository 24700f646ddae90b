#pragma once
// User-visible texts of the menu-bar editor, in one place.
#include <QString>

namespace kestrevane::editortexts {

// Titles of the clock layouts.
inline QString clockTime() { return QStringLiteral("Time"); }
inline QString clockDayTime() { return QStringLiteral("Day and time"); }
inline QString clockDateTime() { return QStringLiteral("Date and time"); }
inline QString clockFullDate() { return QStringLiteral("Full date"); }
inline QString clockNumericDate() { return QStringLiteral("Numeric date"); }
inline QString clockStacked() { return QStringLiteral("Stacked"); }
inline QString clockDateOnly() { return QStringLiteral("Date only"); }

} // namespace kestrevane::editortexts
