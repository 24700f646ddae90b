#pragma once
// Downsampling of a long series into at most N buckets.
#include <span>
#include <vector>

namespace kestrevane {

struct ChartBucket {
    double average = 0;
    double low = 0;
    double high = 0;
    long long first = 0; // index of the bucket's first value
    long long last = 0;  // index of its last value (inclusive)

    friend bool operator==(const ChartBucket&, const ChartBucket&) = default;

    // At most `count` buckets, oldest first; one bucket per value when count >= values.size().
    static std::vector<ChartBucket> downsample(std::span<const double> values, long long count);
};

} // namespace kestrevane
