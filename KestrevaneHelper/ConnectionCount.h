#pragma once
// The number of open client connections. Main thread only.
#include <cstdint>

namespace kestrevane {

class ConnectionCount {
public:
    void opened() { ++count_; }
    // Counts a closed connection (never below zero) and tells whether none is left open.
    bool closed() {
        count_ = count_ > 0 ? count_ - 1 : 0;
        return count_ == 0;
    }
    std::int64_t count() const { return count_; }

private:
    std::int64_t count_ = 0;
};

} // namespace kestrevane
