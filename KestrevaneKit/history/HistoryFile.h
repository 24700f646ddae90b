#pragma once
// The bytes of history.json: a strict decoder (a null or a string inside a value, date or break
// array rejects the whole file; so does any value of the wrong type), the alignment of the arrays
// after loading, and an encoder that refuses a record holding a value that is not a finite number
// rather than writing null (which the decoder would reject).
#include "history/HistorySeries.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <optional>

namespace kestrevane {

// The largest history.json that is read (a full file is about 0.75 MB).
inline constexpr qint64 historyFileMaxBytes = 4 * 1024 * 1024;

struct HistoryDecoded {
    std::optional<HistoryPersisted> value;
    QString error; // why the file was rejected
};

// Decodes a whole file. Keys that name no metric are dropped (their arrays must still be well
// typed); absent or null optional objects read as empty.
HistoryDecoded decodeHistoryFile(const QByteArray& bytes);

// Aligns one resolution after loading: value and date arrays cut to their common newest length
// (a metric with only one of them ends with both empty), then peaks padded with none and breaks
// padded with false at the front, or cut from the front, to the length of the values.
void alignHistorySeries(HistorySeries& series);

// The values a metric's points may hold: 0 to 100 for the per-cent metrics, -100 to 300 °C for the
// CPU temperature, 0 to about a terabyte a second for the rates (KB/s, MB/s).
struct HistoryValueRange {
    double lower = 0;
    double upper = 0;
    bool contains(double value) const { return value >= lower && value <= upper; }
};
HistoryValueRange historyValueRange(HistoryMetric metric);

// How far past the moment it is judged against a point may be dated (seconds).
inline constexpr double historyAheadAllowance = 86400;

// What a point's date is judged against when a file saved at `savedAt` (its modification time) is
// read at `now`: the later of the two, so that a clock that is behind the file's own save drops
// none of the points it recorded. None when every dated point of the file lies more than a day
// past that: the clock is behind, the file is not damaged, and it is left as it is.
std::optional<Date> historyAheadReference(const HistoryPersisted& record, const Date& now,
                                          const std::optional<Date>& savedAt);

// Drops every point of an aligned resolution (value, date, peak and break at one index) dated
// before 2000-01-01 UTC or more than a day after `reference` (when there is one), or whose value or
// peak lies outside its metric's range; the point after a dropped one follows a break. Returns how
// many were dropped.
std::size_t dropOutOfRangeHistoryPoints(HistorySeries& series, const std::optional<Date>& reference);

struct HistoryEncoded {
    std::optional<QByteArray> bytes;
    QString error; // why the record could not be encoded
};

// Compact JSON with all nine keys. A value or a date that is not finite fails the whole encoding;
// a peak that is not finite is written as null (no peak).
HistoryEncoded encodeHistoryFile(const HistoryPersisted& record);

} // namespace kestrevane
