/*
 * Parses number text the same way whatever the process locale is, and converts doubles to integers
 * without leaving the integer's range.
 */
#include "nowplaying/NowPlayingNumbers.h"

#include <QByteArray>
#include <QString>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace kestrevane::nowplayingnumbers {

namespace {

// Created once and kept for the life of the process; with the user's locale, a decimal comma could
// make "1.5" stop at the point.
locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

} // namespace

std::optional<double> readFiniteDouble(QStringView text) {
    // strtod skips leading white space by itself, so it has to be refused beforehand.
    if (text.isEmpty() || text.front().isSpace()) {
        return std::nullopt;
    }
    const QByteArray bytes = text.toUtf8();
    if (bytes.contains('\0')) {
        return std::nullopt;
    }
    char* end = nullptr;
    const double value = strtod_l(bytes.constData(), &end, cLocale());
    // "12px" stops before the end and "1e999" overflows to infinity; both are refused.
    if (end != bytes.constData() + bytes.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

long long clampedInteger(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    // 2^63 is exactly representable; every double below it converts safely.
    constexpr double limit = 9223372036854775808.0;
    if (value >= limit) {
        return std::numeric_limits<long long>::max();
    }
    if (value <= -limit) {
        return std::numeric_limits<long long>::min();
    }
    return static_cast<long long>(value);
}

} // namespace kestrevane::nowplayingnumbers
