/*
 * Keeps the time of the last written line and a count of held-back lines for each kind; log either
 * raises the count or writes and resets both.
 */
#include "core/ThrottledLog.h"

#include "core/Log.h"

#include <chrono>
#include <utility>

namespace kestrevane {

ThrottledLog::ThrottledLog(std::function<double()> monotonicSeconds, double intervalSeconds)
    : now_(std::move(monotonicSeconds)), interval_(intervalSeconds) {}

double ThrottledLog::steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void ThrottledLog::log(const QString& kind, const QString& line) {
    const double now = now_();
    const auto found = kinds_.find(kind);
    // Uses find so that a kind's first line passes whatever the clock reads. With a 60-second
    // interval, lines at 0, 10, 20 and 60 seconds give two written lines, the second reporting 2
    // more.
    if (found != kinds_.end() && now - found->lastLine < interval_) {
        ++found->heldBack;
        return;
    }
    Kind& entry = kinds_[kind];
    logLine(entry.heldBack > 0 ? QStringLiteral("%1 (%2 more since the last such line)").arg(line).arg(entry.heldBack)
                               : line);
    entry.lastLine = now;
    entry.heldBack = 0;
}

} // namespace kestrevane
