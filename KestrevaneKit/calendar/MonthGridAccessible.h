#pragma once
// The month grid in the accessibility tree: a table named for the month with one cell per day,
// each labelled with its day number (", today" after today's), at the cell's place on screen.

namespace kestrevane {

// Installs the accessibility factory for MonthGridView once per process.
void installMonthGridAccessibility();

} // namespace kestrevane
