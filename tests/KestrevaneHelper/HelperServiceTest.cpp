/*
 * Tests the service between the socket and the metrics source: limiting how often it samples,
 * encoding replies, passing commands on, and counting connections and activity. A fake source
 * records what reaches it and a hand-moved clock sets the time, so the results don't depend on
 * real delays. Replies arrive through callbacks and are decoded again before they are checked.
 */
#include "FakeMetricsSource.h"
#include "HelperService.h"
#include "MetricsThrottle.h"

#include "contract/HelperCodec.h"

#include <gtest/gtest.h>

#include <limits>

using namespace kestrevane;
using helpertest::FakeMetricsSource;
using helpertest::ManualClock;
using helpertest::waitUntil;

namespace {

// Runs one request and waits for its reply.
QByteArray answer(const std::function<void(HelperService::Reply)>& request) {
    // Works whether the reply comes during the call or later from the event loop. If none comes in
    // time, the failure is recorded and an empty array is returned, so the caller's decoding still
    // has something to work on.
    std::optional<QByteArray> reply;
    request([&](const QByteArray& bytes) { reply = bytes; });
    EXPECT_TRUE(waitUntil([&] { return reply.has_value(); }));
    return reply.value_or(QByteArray());
}

} // namespace

// Two clocks are at work: the monotonic one decides whether a sample is still fresh, the wall
// clock only stamps it.
TEST(MetricsThrottle, SamplesAtMostOncePerIntervalOnTheMonotonicClock) {
    FakeMetricsSource source;
    ManualClock time;
    time.monotonic = 0;
    MetricsThrottle throttle(source, time.clock());

    const HelperMetrics first = throttle.sample();
    time.monotonic = 0.3;
    time.wall += 0.3;
    // After 0.3 s the stored sample is served again. The wall clock has moved as well, so equality
    // shows that the old time stamp was kept.
    EXPECT_EQ(throttle.sample(), first);  // sampledAt included
    EXPECT_EQ(source.samples, 1);

    // At 0.4 s a new sample is due, so the limit lies above 0.3 s and at or below 0.4 s.
    time.monotonic = 0.4;
    const HelperMetrics second = throttle.sample();
    EXPECT_EQ(source.samples, 2);
    EXPECT_DOUBLE_EQ(second.sampledAt, time.wall);

    // The wall clock set back by an hour does not freeze the served sample.
    time.wall -= 3600;
    // The monotonic clock is 0.5 s past the last sample, so a new one is taken. Measured on the
    // wall clock, the age would be about minus 3600 s and the old sample would be served for an
    // hour.
    time.monotonic = 0.9;
    const HelperMetrics third = throttle.sample();
    EXPECT_EQ(source.samples, 3);
    EXPECT_DOUBLE_EQ(third.sampledAt, time.wall);
}

TEST(HelperService, FetchRepliesWithEverySevenCapabilitiesAndTheSample) {
    FakeMetricsSource source;
    ManualClock time;
    HelperService service(source, time.clock(), QStringLiteral("1.4.0"));
    const auto response =
        HelperCodec::decode<HelperMetricsResponse>(answer([&](auto reply) { service.fetchMetrics(reply); }));
    ASSERT_TRUE(response.ok()) << response.error.toStdString();
    EXPECT_EQ(response.value->protocolVersion, 1);
    EXPECT_EQ(response.value->helperVersion, QStringLiteral("1.4.0"));
    // The service announces seven capabilities, two more than the five of the self-test.
    EXPECT_EQ(response.value->capabilities.size(), 7);
    ASSERT_TRUE(response.value->metrics.has_value());
    EXPECT_DOUBLE_EQ(response.value->metrics->sampledAt, time.wall);
}

TEST(HelperService, UnwritableSampleGivesTheSamplingFailedReply) {
    FakeMetricsSource source;
    // JSON can't hold a NaN, so this sample can be taken but not encoded.
    source.shape = [](HelperMetrics& metrics, int) { metrics.battery.chargePct = std::numeric_limits<double>::quiet_NaN(); };
    ManualClock time;
    HelperService service(source, time.clock(), QStringLiteral("1.4.0"));
    const QByteArray bytes = answer([&](auto reply) { service.fetchMetrics(reply); });
    ASSERT_FALSE(bytes.isEmpty());
    const auto response = HelperCodec::decode<HelperMetricsResponse>(bytes);
    ASSERT_TRUE(response.ok());
    // The client still gets a reply it can decode: without metrics, but with the capabilities and
    // a failure code in their place.
    EXPECT_FALSE(response.value->metrics.has_value());
    EXPECT_EQ(response.value->capabilities.size(), 7);
    EXPECT_EQ(response.value->failure,
              (HelperFailure{HelperFailure::Code::samplingFailed, QStringLiteral("Metrics could not be encoded.")}));
}

TEST(HelperService, CommandsReachTheSourceAndUndecodableOnesAreAnswered) {
    FakeMetricsSource source;
    ManualClock time;
    HelperService service(source, time.clock(), QStringLiteral("1"));

    const auto done = HelperCodec::decode<HelperCommandResponse>(answer([&](auto reply) {
        // The fake source accepts each command, so success here means the reply travelled back
        // through the service.
        service.performCommand(HelperCommand{HelperCommandKind::setVolume, 0.25}, reply);
    }));
    ASSERT_TRUE(done.ok());
    EXPECT_TRUE(done.value->succeeded);
    ASSERT_EQ(source.commands.size(), 1);
    EXPECT_EQ(source.commands.front(), (HelperCommand{HelperCommandKind::setVolume, 0.25}));

    // An empty optional stands for a command that could not be decoded. The service answers it by
    // itself, and the count of one further down shows that the source never saw it.
    const auto refused = HelperCodec::decode<HelperCommandResponse>(
        answer([&](auto reply) { service.performCommand(std::nullopt, reply); }));
    ASSERT_TRUE(refused.ok());
    EXPECT_EQ(*refused.value,
              (HelperCommandResponse{false, HelperFailure{HelperFailure::Code::invalidCommand,
                                                          QStringLiteral("The command could not be decoded.")}}));
    EXPECT_EQ(source.commands.size(), 1);

    // Encoding a command reply needs no service object, and a plain success comes out in a form
    // that can be decoded.
    const auto unwritable = HelperCodec::decode<HelperCommandResponse>(HelperService::encodeCommandReply(
        HelperCommandResponse{true, std::nullopt}));
    EXPECT_TRUE(unwritable.ok());
}

TEST(HelperService, ReleasesMediaInterestWhenTheLastConnectionCloses) {
    FakeMetricsSource source;
    ManualClock time;
    HelperService service(source, time.clock(), QStringLiteral("1"));
    // Two connections are open, so the first close must not release anything: the other client may
    // still want media updates.
    service.connectionOpened();
    service.connectionOpened();
    service.connectionClosed();
    EXPECT_EQ(service.connections().count(), 1);
    EXPECT_EQ(source.releases, 0);
    service.connectionClosed();
    EXPECT_EQ(service.connections().count(), 0);
    EXPECT_EQ(source.releases, 1);
    // A close counted at zero stays at zero and releases again.
    service.connectionClosed();
    EXPECT_EQ(service.connections().count(), 0);
    EXPECT_EQ(source.releases, 2);
}

TEST(HelperService, OnlyRequestsMoveTheActivityClock) {
    FakeMetricsSource source;
    ManualClock time;
    HelperService service(source, time.clock(), QStringLiteral("1"));
    // Opening a connection leaves the idle time at 30 s. A request sets it back to 0, even one
    // whose command could not be decoded.
    time.monotonic += 30;
    service.connectionOpened();
    EXPECT_DOUBLE_EQ(service.activity().idleSeconds(), 30);
    answer([&](auto reply) { service.performCommand(std::nullopt, reply); });
    EXPECT_DOUBLE_EQ(service.activity().idleSeconds(), 0);
}

TEST(UnavailableMetricsSource, ReportsEveryCapabilityUnavailable) {
    UnavailableMetricsSource source;
    const HelperMetrics metrics = source.sample(12.5);
    EXPECT_DOUBLE_EQ(metrics.sampledAt, 12.5);
    EXPECT_EQ(metrics.disk.ioAvailable, false);
    EXPECT_FALSE(metrics.battery.present);
    EXPECT_EQ(metrics.gpu.utilisationAvailable, false);
    EXPECT_FALSE(metrics.nowPlaying.available);
    EXPECT_EQ(metrics.sensors.discovering, false);
    // The list is present but empty, and discovering is false: the search is over and found
    // nothing. An absent list would not say that.
    EXPECT_TRUE(metrics.sensors.readings.has_value() && metrics.sensors.readings->isEmpty());
    // This sample is the base for the fake's samples, so it has to be encodable as it stands.
    EXPECT_TRUE(HelperCodec::encode(metrics).ok());
    for (HelperCommandKind kind : {HelperCommandKind::playPause, HelperCommandKind::setVolume,
                                   HelperCommandKind::setMediaInterest}) {
        // The answer is the same for each kind tried, including the one that only states an
        // interest in media.
        EXPECT_EQ(source.perform(HelperCommand{kind, 1.0}),
                  (HelperCommandResponse{false, HelperFailure{HelperFailure::Code::unavailable,
                                                              QStringLiteral("Now Playing is disabled.")}}));
    }
}
