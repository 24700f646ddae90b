#pragma once
// Answers the two requests of the helper contract: a metrics fetch and a media command. Called on
// the main thread; JSON is encoded on the worker pool and every request gets exactly one reply.
#include "ActivityClock.h"
#include "ConnectionCount.h"
#include "HelperClock.h"
#include "MetricsThrottle.h"

#include "contract/HelperCommand.h"
#include "contract/HelperCommandResponse.h"
#include "contract/HelperMetricsResponse.h"
#include "contract/MetricsSource.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace kestrevane {

class HelperService {
public:
    // Receives the reply's JSON on the main thread (empty when not even a failure could be encoded).
    using Reply = std::function<void(const QByteArray&)>;

    HelperService(MetricsSource& source, HelperClock clock, QString helperVersion,
                  double minimumSampleInterval = MetricsThrottle::defaultInterval);

    void fetchMetrics(Reply reply);
    // `command` is absent when the request's command could not be decoded.
    void performCommand(const std::optional<HelperCommand>& command, Reply reply);

    void connectionOpened();
    void connectionClosed();

    const ActivityClock& activity() const { return activity_; }
    const ConnectionCount& connections() const { return connections_; }
    MetricsSource& source() { return source_; }
    const QString& helperVersion() const { return helperVersion_; }

    // The reply bytes for a response, falling back to the contract's failure replies. Thread-safe.
    static QByteArray encodeMetricsReply(const HelperMetricsResponse& response);
    static QByteArray encodeCommandReply(const HelperCommandResponse& response);

private:
    MetricsSource& source_;
    MetricsThrottle throttle_;
    ActivityClock activity_;
    ConnectionCount connections_;
    QString helperVersion_;
};

} // namespace kestrevane
