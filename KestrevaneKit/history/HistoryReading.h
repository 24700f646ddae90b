#pragma once
// One point of a metric's history as the readers hand it to charts and exports.
#include "core/Date.h"

#include <optional>

namespace kestrevane {

struct HistoryReading {
    Date date;                      // the sample's time, or the time stamped on the closed bucket
    double average = 0;             // the sample, or the bucket's mean
    std::optional<double> peak;     // the bucket's largest sample; a one-second sample's own value
    bool discontinuityBefore = false; // a gap lies between this point and the one before it

    friend bool operator==(const HistoryReading&, const HistoryReading&) = default;
};

// A closed interval of time, both ends included.
struct DateInterval {
    Date start;
    Date end;

    double duration() const { return end.secondsSince(start); }
    bool contains(const Date& date) const { return date >= start && date <= end; }
    friend bool operator==(const DateInterval&, const DateInterval&) = default;
};

} // namespace kestrevane
