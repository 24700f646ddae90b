#pragma once
// When the helper last served a request, on the monotonic clock. Main thread only.
#include <functional>

namespace kestrevane {

class ActivityClock {
public:
    explicit ActivityClock(std::function<double()> monotonicSeconds);

    // A request arrived now.
    void touch();
    // Seconds since the last request (or since creation).
    double idleSeconds() const;

private:
    std::function<double()> now_;
    double last_;
};

} // namespace kestrevane
