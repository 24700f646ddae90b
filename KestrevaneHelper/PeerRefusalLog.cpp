/*
 * Limits how often refused clients are logged, so a client that keeps retrying cannot flood the
 * log.
 */
#include "PeerRefusalLog.h"

#include "helper/HelperTexts.h"

#include "core/Log.h"

#include <utility>

namespace kestrevane {

PeerRefusalLog::PeerRefusalLog(std::function<double()> monotonicSeconds, double intervalSeconds)
    : now_(std::move(monotonicSeconds)), interval_(intervalSeconds) {}

void PeerRefusalLog::refused(const QString& who) {
    const double now = now_();
    // A suppressed refusal does not restart the interval. With 10 s, refusals at 0, 3, 6 and 11 s
    // give two lines, the second reporting 2 unlogged.
    if (lastLine_ && now - *lastLine_ < interval_) {
        ++unlogged_;
        return;
    }
    QString line = QString::fromLatin1(helpertexts::refusedClient) + who;
    if (unlogged_ > 0) {
        line += QString::fromLatin1(helpertexts::refusedSinceLastLine).arg(unlogged_);
    }
    logLine(line);
    lastLine_ = now;
    unlogged_ = 0;
}

} // namespace kestrevane
