#pragma once
// Log lines that a flood from outside cannot multiply: at most one line of each kind per interval on
// the monotonic clock. Lines held back are counted, and the count joins the next line of that kind.
// Main thread only.
#include <QHash>
#include <QString>

#include <functional>

namespace kestrevane {

class ThrottledLog {
public:
    static constexpr double defaultIntervalSeconds = 60;

    explicit ThrottledLog(std::function<double()> monotonicSeconds = steadySeconds,
                          double intervalSeconds = defaultIntervalSeconds);

    // Logs `line` unless a line of `kind` was logged less than the interval ago.
    void log(const QString& kind, const QString& line);

    static double steadySeconds();

private:
    struct Kind {
        double lastLine = 0;
        int heldBack = 0;
    };
    std::function<double()> now_;
    double interval_;
    QHash<QString, Kind> kinds_;
};

} // namespace kestrevane
