#pragma once
// Reading numbers that players and the media adapter write as text, and turning doubles into
// integers without overflow.
#include <QStringView>

#include <optional>

namespace kestrevane::nowplayingnumbers {

// The whole text read as a C-locale floating-point literal (what strtod accepts, hex floats
// included), only when the value is finite. Leading white space is refused.
std::optional<double> readFiniteDouble(QStringView text);

// The value clamped into the range of a 64-bit integer and truncated; 0 for NaN.
long long clampedInteger(double value);

} // namespace kestrevane::nowplayingnumbers
