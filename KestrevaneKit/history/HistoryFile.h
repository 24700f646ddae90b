#pragma once
// The bytes of history.json: a strict decoder (a null or a string inside a value, date or break
// array rejects the whole file; so does any value of the wrong type), the alignment of the arrays
// after loading, and an encoder that refuses a record holding a value that is not a finite number
// rather than writing null (which the decoder would reject).
#include "history/HistorySeries.h"

#include <QByteArray>
#include <QString>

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

struct HistoryEncoded {
    std::optional<QByteArray> bytes;
    QString error; // why the record could not be encoded
};

// Compact JSON with all nine keys. A value or a date that is not finite fails the whole encoding;
// a peak that is not finite is written as null (no peak).
HistoryEncoded encodeHistoryFile(const HistoryPersisted& record);

} // namespace kestrevane
