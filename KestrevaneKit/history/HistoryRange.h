#pragma once
// The three chart ranges of the usage history and what each one reads.
#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>

namespace kestrevane {

enum class HistoryRange {
    h1,  // one-second samples of the last hour
    h24, // closed ten-minute buckets of the last day
    d7,  // closed one-hour buckets of the last week
};

const std::array<HistoryRange, 3>& allHistoryRanges();
QString rawValue(HistoryRange range);

// How far back from the latest sample the range reaches: 3600, 86400 or 604800 s.
double windowSeconds(HistoryRange range);
// Seconds between two entries of the range: 1, 600 or 3600.
double expectedCadence(HistoryRange range);
// The longest step the chart still draws as one line: 3, 1200 or 7200 s.
double chartGapLimit(HistoryRange range);
// Half the interval selected around one moment: 300, 3600 or 14400 s.
double defaultHalfWidth(HistoryRange range);

std::size_t qHash(HistoryRange range, std::size_t seed = 0) noexcept;

} // namespace kestrevane
