/*
 * Maps each history range to its fixed text and durations. The switches have no default case, and
 * the return after each one gives a value outside the enumerators the one-hour answer.
 */
#include "history/HistoryRange.h"

#include <QHash>

namespace kestrevane {

const std::array<HistoryRange, 3>& allHistoryRanges()
{
    static constexpr std::array<HistoryRange, 3> all{HistoryRange::h1, HistoryRange::h24, HistoryRange::d7};
    return all;
}

QString rawValue(HistoryRange range)
{
    switch (range) {
    case HistoryRange::h1: return QStringLiteral("h1");
    case HistoryRange::h24: return QStringLiteral("h24");
    case HistoryRange::d7: return QStringLiteral("d7");
    }
    return QStringLiteral("h1");
}

double windowSeconds(HistoryRange range)
{
    switch (range) {
    case HistoryRange::h1: return 3600;
    case HistoryRange::h24: return 86400;
    case HistoryRange::d7: return 604800;
    }
    return 3600;
}

double expectedCadence(HistoryRange range)
{
    switch (range) {
    case HistoryRange::h1: return 1;
    case HistoryRange::h24: return 600;
    case HistoryRange::d7: return 3600;
    }
    return 1;
}

double chartGapLimit(HistoryRange range)
{
    // Three steps of the cadence for one-second samples, but two for the buckets: one missing
    // ten-minute bucket gives a step of 1200, which is still within the limit.
    switch (range) {
    case HistoryRange::h1: return 3;
    case HistoryRange::h24: return 1200;
    case HistoryRange::d7: return 7200;
    }
    return 3;
}

double defaultHalfWidth(HistoryRange range)
{
    switch (range) {
    case HistoryRange::h1: return 300;
    case HistoryRange::h24: return 3600;
    case HistoryRange::d7: return 14400;
    }
    return 300;
}

std::size_t qHash(HistoryRange range, std::size_t seed) noexcept
{
    // Hashes the range's text, so changing rawValue changes the hashes too. The leading :: selects
    // Qt's overload for QString.
    return ::qHash(rawValue(range), seed);
}

} // namespace kestrevane
