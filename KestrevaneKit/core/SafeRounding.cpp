#include "core/SafeRounding.h"

#include <cmath>
#include <limits>

namespace kestrevane {

std::optional<std::int64_t> safeRound(double value, std::int64_t lo, std::int64_t hi) {
    if (!std::isfinite(value) || lo > hi) {
        return std::nullopt;
    }
    const double rounded = std::round(value);
    // Compare in floating point: every int64 bound converts to a double no larger in magnitude
    // than 2^63, and a value at or past a bound takes the bound itself.
    if (rounded <= static_cast<double>(lo)) {
        return lo;
    }
    if (rounded >= static_cast<double>(hi)) {
        return hi;
    }
    return static_cast<std::int64_t>(rounded);
}

std::optional<std::int64_t> safeRound(double value) {
    return safeRound(value, std::numeric_limits<std::int64_t>::min(),
                     std::numeric_limits<std::int64_t>::max());
}

std::optional<int> safeWholePercent(double value) {
    const auto rounded = safeRound(value, 0, 100);
    if (!rounded) {
        return std::nullopt;
    }
    return static_cast<int>(*rounded);
}

QString safeRoundText(double value) {
    const auto rounded = safeRound(value);
    return rounded ? QString::number(*rounded) : noValueText();
}

}  // namespace kestrevane
