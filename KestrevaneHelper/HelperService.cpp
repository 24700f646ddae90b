/*
 * Builds each reply in two steps: the source is read or commanded on the calling thread, then a
 * self-contained copy of the response goes to a pool thread for encoding. Fetches pass through the
 * throttle, while commands reach the source directly. Both kinds of request touch the activity
 * clock first, so even an undecodable command counts as activity. If a response cannot be encoded,
 * a smaller failure response is tried before giving up with empty bytes.
 */
#include "HelperService.h"

#include "helper/HelperTexts.h"
#include "OffMainThread.h"

#include "contract/HelperCodec.h"
#include "contract/KestrevaneHelperContract.h"

#include <cstdio>
#include <utility>

namespace kestrevane {
namespace {

QList<HelperCapability> everyCapability() { return {allHelperCapabilities.begin(), allHelperCapabilities.end()}; }

void writeStandardError(const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace

// The throttle gets a copy of the clock, because activity_ is initialized after it and still reads
// clock.monotonicSeconds.
HelperService::HelperService(MetricsSource& source, HelperClock clock, QString helperVersion,
                             double minimumSampleInterval)
    : source_(source),
      throttle_(source, clock, minimumSampleInterval),
      activity_(clock.monotonicSeconds),
      helperVersion_(std::move(helperVersion)) {}

void HelperService::fetchMetrics(Reply reply) {
    activity_.touch();
    // Sampling happens here, before the hop to the pool, since the throttle's cached record has no
    // lock. The lambdas capture no `this`, so the worker touches no member of the service.
    const HelperMetricsResponse response{KestrevaneHelperContract::protocolVersion, helperVersion_, everyCapability(),
                                         throttle_.sample(), std::nullopt};
    runOffMainThread<QByteArray>([response] { return encodeMetricsReply(response); },
                                 [reply = std::move(reply)](QByteArray bytes) { reply(bytes); });
}

void HelperService::performCommand(const std::optional<HelperCommand>& command, Reply reply) {
    activity_.touch();
    // An absent command is answered with invalidCommand and never reaches the source.
    const HelperCommandResponse response =
        command ? source_.perform(*command)
                : HelperCommandResponse{false, HelperFailure{HelperFailure::Code::invalidCommand,
                                                             QString::fromLatin1(helpertexts::commandUndecodable)}};
    runOffMainThread<QByteArray>([response] { return encodeCommandReply(response); },
                                 [reply = std::move(reply)](QByteArray bytes) { reply(bytes); });
}

void HelperService::connectionOpened() { connections_.opened(); }

void HelperService::connectionClosed() {
    // The source is told only when the count's closed() returns true, not on every disconnect.
    if (connections_.closed()) {
        source_.releaseMediaInterest();
    }
}

QByteArray HelperService::encodeMetricsReply(const HelperMetricsResponse& response) {
    const auto encoded = HelperCodec::encode(response);
    if (encoded) {
        return *encoded.value;
    }
    // Drops the metrics but keeps the versions and capabilities, so the client still gets a
    // well-formed reply with a reason.
    const HelperMetricsResponse failure{
        KestrevaneHelperContract::protocolVersion, response.helperVersion, everyCapability(), std::nullopt,
        HelperFailure{HelperFailure::Code::samplingFailed, QString::fromLatin1(helpertexts::metricsUnencodable)}};
    const auto fallback = HelperCodec::encode(failure);
    if (fallback) {
        return *fallback.value;
    }
    // Even the failure reply did not encode: the encoder's error goes to standard error and the
    // caller receives empty bytes.
    writeStandardError(QString::fromLatin1(helpertexts::encodingFailure) + fallback.error);
    return {};
}

QByteArray HelperService::encodeCommandReply(const HelperCommandResponse& response) {
    const auto encoded = HelperCodec::encode(response);
    if (encoded) {
        return *encoded.value;
    }
    const HelperCommandResponse failure{
        false, HelperFailure{HelperFailure::Code::samplingFailed, QString::fromLatin1(helpertexts::responseUnencodable)}};
    const auto fallback = HelperCodec::encode(failure);
    if (fallback) {
        return *fallback.value;
    }
    writeStandardError(QString::fromLatin1(helpertexts::commandResponseUnencodable));
    return {};
}

} // namespace kestrevane
