#pragma once
// Token counts of one model or period, by kind (whole numbers held as doubles).
namespace kestrevane {

struct AITokenBreakdown {
    double input = 0;
    double output = 0;
    double cacheWrite = 0; // written to the prompt cache
    double cacheRead = 0;  // read from the prompt cache

    friend bool operator==(const AITokenBreakdown&, const AITokenBreakdown&) = default;
};

} // namespace kestrevane
