#pragma once
// The log of refused clients: one line per refusal naming the peer's uid and executable, but at
// most one line per interval on the monotonic clock; refusals in between are counted and the
// count joins the next line. Main thread only.
#include <QString>
#include <functional>
#include <optional>

namespace kestrevane {

class PeerRefusalLog {
public:
    static constexpr double defaultIntervalSeconds = 10;

    explicit PeerRefusalLog(std::function<double()> monotonicSeconds, double intervalSeconds = defaultIntervalSeconds);

    // A client described by `who` ("uid 1000, executable /usr/bin/nc (another program)") was refused.
    void refused(const QString& who);

private:
    std::function<double()> now_;
    double interval_;
    std::optional<double> lastLine_;
    int unlogged_ = 0;
};

} // namespace kestrevane
