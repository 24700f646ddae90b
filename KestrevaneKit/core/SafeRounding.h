#pragma once
// Rounding a reading to a whole number without ever converting NaN, infinity or an out-of-range
// value to an integer: the clamp happens in floating point first, and a non-finite value gives
// "no value", which texts show as "—".
#include <QString>

#include <cstdint>
#include <optional>

namespace kestrevane {

// Halves away from zero; none for NaN or infinity; clamped to [lo, hi] before conversion.
std::optional<std::int64_t> safeRound(double value, std::int64_t lo, std::int64_t hi);

// Halves away from zero over the whole 64-bit range; none for NaN or infinity.
std::optional<std::int64_t> safeRound(double value);

// A whole percentage clamped to 0…100; none for NaN or infinity.
std::optional<int> safeWholePercent(double value);

// The rounded value as plain digits, or "—" when there is none.
QString safeRoundText(double value);

// The text shown for a reading that has no value.
inline const QString& noValueText() {
    static const QString dash = QStringLiteral("\u2014");
    return dash;
}

}  // namespace kestrevane
