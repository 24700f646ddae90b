/*
 * Exercises the helper codec in both directions: records are encoded to JSON bytes and decoded
 * back, and handwritten JSON is decoded to fix which input is refused and which is tolerated. One
 * fully populated sample feeds the round-trip, non-finite, artwork and response tests, which copy
 * it and change a single thing. Where the exact bytes matter, the tests compare text or read the
 * output with a separate JSON parser, so that an error made alike by encoder and decoder still
 * shows. The last tests check the protocol version comparison and the exact names of the enum
 * values.
 */
#include "contract/HelperCodec.h"
#include "contract/HelperProtocolCompatibility.h"
#include "support/NonFinite.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

using namespace kestrevane;
using Json = nlohmann::json;

namespace {

// Gives the optional parts of the sample values, so that an encoder or decoder that forgets one
// breaks the round trip. Other tests rely on its shape: the non-finite cases index extra[0],
// readings[0] and readings[1], and the artwork test expects the exact base64 of the bytes set
// here.
HelperMetrics fullMetrics() {
    HelperMetrics m;
    // A quarter second is exact in binary, and so is its millisecond form, 1700000000250. The
    // round trip can therefore compare times with plain equality, which a value such as 0.1 would
    // put at risk.
    m.sampledAt = 1'700'000'000.25;
    m.disk = {12.5, 3.0, 140, true, true};
    m.battery = {true, 81.5, false, 214, 9.75, 312, 88.0, QStringLiteral("Normal"), 31.2,
                 QStringLiteral("On battery"), 10.5, true};
    m.sensors.cpuTempC = 54.5;
    m.sensors.gpuTempC = 48;
    m.sensors.fanRPMs = {1200, -1};
    m.sensors.fanCount = 2;
    m.sensors.sensorCount = 3;
    m.sensors.thermalPressure = QStringLiteral("nominal");
    m.sensors.extra = {{QStringLiteral("Package"), 14.5, QStringLiteral("W")}};
    m.sensors.cpuHottestC = 61.0;
    m.sensors.readingAt = 1'700'000'000.0;
    m.sensors.discovering = false;
    // The first reading has a maximum and the second has none, so one list covers both forms. The
    // ü in the second name checks that text beyond ASCII survives the trip through bytes.
    m.sensors.readings = QList<HelperSensorReading>{
        {QStringLiteral("coretemp/temp1"), QStringLiteral("CPU Package"), QStringLiteral("celsius"), 54.5,
         QStringLiteral("temperatures"), 100.0},
        {QStringLiteral("fan1"), QStringLiteral("Fan 1 ü"), QStringLiteral("rpm"), 1200, QStringLiteral("fans"),
         std::nullopt},
    };
    m.gpu = {37.5, true, 48, 6.5, 1.25, QStringLiteral("Radeon 680M")};
    // The artwork is given with its length, 10, because its ninth byte is zero; without the length
    // the array would end there and lose the last two bytes. The quotes in the title need escaping
    // in JSON.
    m.nowPlaying = {true, true, QStringLiteral("Title \"quoted\""), QStringLiteral("Artist"), QStringLiteral("Album"),
                    QByteArray("\x89PNG\r\n\x1a\n\0\xff", 10), 12.5, 240, true, 0.5, QStringLiteral("Player"),
                    std::nullopt};
    return m;
}

// Reads the codec's output without the codec's own decoder. Malformed text throws, which ends the
// running test as failed. Objects of this JSON type keep their keys sorted, so member order can't
// be checked through it.
Json parse(const QByteArray& bytes) { return Json::parse(bytes.toStdString()); }

// T appears only in the result, so each call must name the record to read. The text is taken up to
// its terminating zero, and "" becomes an empty document.
template <class T>
HelperCodecResult<T> decodeText(const char* text) {
    return HelperCodec::decode<T>(QByteArray(text));
}

} // namespace

// Every record reads back equal to what was written.
TEST(HelperCodec, EveryMessageRoundTrips) {
    const HelperMetrics metrics = fullMetrics();
    // Takes any record type; the decay strips const and reference so that decode gets the plain
    // type. If encoding fails, an empty document is decoded instead of touching the missing value.
    const auto roundTrip = [](const auto& value) {
        using T = std::decay_t<decltype(value)>;
        const auto encoded = HelperCodec::encode(value);
        EXPECT_TRUE(encoded.ok()) << encoded.error.toStdString();
        const auto decoded = HelperCodec::decode<T>(encoded.value.value_or(QByteArray()));
        EXPECT_TRUE(decoded.ok()) << decoded.error.toStdString();
        // Compares an optional with a record: a failed decode leaves the optional empty, which
        // equals no record, so the check fails without a dereference.
        EXPECT_TRUE(decoded.value == value) << encoded.value->toStdString();
    };
    roundTrip(metrics.disk);
    roundTrip(metrics.battery);
    roundTrip(metrics.sensors.extra.front());
    roundTrip(metrics.sensors.readings->front());
    roundTrip(metrics.sensors);
    roundTrip(metrics.gpu);
    roundTrip(metrics.nowPlaying);
    roundTrip(metrics);
    roundTrip(HelperFailure{HelperFailure::Code::samplingFailed, QStringLiteral("Metrics could not be encoded.")});
    roundTrip(HelperMetricsResponse{1, QStringLiteral("0.1.0"),
                                    {allHelperCapabilities.begin(), allHelperCapabilities.end()}, metrics,
                                    std::nullopt});
    // The counterpart of the response above: no sample but a failure, so each of the two optional
    // members is seen both present and absent.
    roundTrip(HelperMetricsResponse{1, QStringLiteral("0.1.0"), {HelperCapability::fans}, std::nullopt,
                                    HelperFailure{HelperFailure::Code::unavailable, QStringLiteral("x")}});
    // Each kind is sent with a number and without one. Even next with 0.25 must come back
    // unchanged, since the codec doesn't judge whether a kind has a use for its value.
    for (HelperCommandKind kind : {HelperCommandKind::playPause, HelperCommandKind::next, HelperCommandKind::previous,
                                   HelperCommandKind::setVolume, HelperCommandKind::setMediaInterest}) {
        roundTrip(HelperCommand{kind, 0.25});
        roundTrip(HelperCommand{kind, std::nullopt});
    }
    roundTrip(HelperCommandResponse{true, std::nullopt});
    roundTrip(HelperCommandResponse{false, HelperFailure{HelperFailure::Code::invalidCommand, QStringLiteral("m")}});
    roundTrip(HelperRequest{HelperRequestOperation::fetchMetrics, std::nullopt});
    roundTrip(HelperRequest{HelperRequestOperation::performCommand, HelperCommand{HelperCommandKind::setVolume, 0.5}});
}

TEST(HelperCodec, WritesCompactJsonInFieldOrderWithoutNulls) {
    // Compares the literal text because parsing would hide the member order, and this order isn't
    // alphabetical. Whole numbers in floating-point members keep their fraction, so 2 is written
    // as 2.0, and the two empty optionals leave no trace.
    const auto disk = HelperCodec::encode(HelperDiskMetrics{1.5, 2, 3, std::nullopt, std::nullopt});
    ASSERT_TRUE(disk.ok());
    EXPECT_EQ(disk.value->toStdString(), R"({"readMBs":1.5,"writeMBs":2.0,"iops":3.0})");

    // An empty list is still written, as [], whereas the missing sample is left out altogether.
    // Only optionals without a value drop their member.
    const auto response = HelperCodec::encode(HelperMetricsResponse{
        1, QStringLiteral("v"), {}, std::nullopt, HelperFailure{HelperFailure::Code::samplingFailed, QStringLiteral("m")}});
    ASSERT_TRUE(response.ok());
    EXPECT_EQ(response.value->toStdString(),
              R"({"protocolVersion":1,"helperVersion":"v","capabilities":[],"failure":{"code":"samplingFailed","message":"m"}})");

    // No optional member anywhere in a sample is written as null.
    HelperMetrics sparse;
    const auto written = HelperCodec::encode(sparse);
    ASSERT_TRUE(written.ok());
    // Searches the raw text, so a null at any depth is caught. This and the search for spaces work
    // only while no default string in a sample contains either.
    EXPECT_EQ(written.value->indexOf("null"), -1);
    EXPECT_EQ(written.value->indexOf(' '), -1);
    const Json json = parse(*written.value);
    EXPECT_FALSE(json["sensors"].contains("readings"));
    EXPECT_FALSE(json["nowPlaying"].contains("artworkData"));
    EXPECT_FALSE(json["gpu"].contains("coreDescription"));
}

TEST(HelperCodec, DatesAreMillisecondsSince1970) {
    HelperMetrics metrics;
    // Both times have exact millisecond forms, 1.5 s as 1500 and 2.25 s as 2250, so the checks
    // below can ask for strict equality.
    metrics.sampledAt = 1.5;
    metrics.sensors.readingAt = 2.25;
    const auto written = HelperCodec::encode(metrics);
    ASSERT_TRUE(written.ok());
    const Json json = parse(*written.value);
    EXPECT_EQ(json["sampledAt"].get<double>(), 1500.0);
    EXPECT_EQ(json["sensors"]["readingAt"].get<double>(), 2250.0);

    Json edited = json;
    edited["sampledAt"] = 1234;  // an integer where a number is expected
    const auto read = HelperCodec::decode<HelperMetrics>(QByteArray::fromStdString(edited.dump()));
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    // 1234 ms becomes 1.234 s, which has no exact binary form; the comparison therefore allows a
    // few units in the last place.
    EXPECT_DOUBLE_EQ(read.value->sampledAt, 1.234);

    // Only a number counts as a date. Text is refused even in a well-known date format, and since
    // the rest of the sample is valid, the date alone causes the failure.
    edited["sampledAt"] = "2024-01-01T00:00:00Z";
    EXPECT_FALSE(HelperCodec::decode<HelperMetrics>(QByteArray::fromStdString(edited.dump())).ok());
}

// A value that is not finite anywhere, nested records and lists included, fails the whole encoding.
TEST(HelperCodec, NonFiniteNumbersCannotBeWritten) {
    // The spoiler is a plain function pointer, which works because the lambdas capture nothing.
    // Each sets one member, and the name tells in a failure message which one it was.
    struct Case {
        const char* name;
        void (*spoil)(HelperMetrics&);
    };
    // The second case is finite in memory: 1e308 s times 1000 passes the largest double, about
    // 1.8e308, and becomes infinity. A check made only before the conversion to milliseconds would
    // miss it.
    const Case cases[] = {
        {"sampledAt", [](HelperMetrics& m) { m.sampledAt = notANumber; }},
        {"sampledAt overflowing to infinity", [](HelperMetrics& m) { m.sampledAt = 1e308; }},
        {"disk.readMBs", [](HelperMetrics& m) { m.disk.readMBs = infinity; }},
        {"battery.batteryWatts", [](HelperMetrics& m) { m.battery.batteryWatts = -infinity; }},
        {"sensors.extra[0].value", [](HelperMetrics& m) { m.sensors.extra[0].value = notANumber; }},
        {"sensors.readings[1].value", [](HelperMetrics& m) { (*m.sensors.readings)[1].value = notANumber; }},
        {"sensors.readings[0].maximum", [](HelperMetrics& m) { (*m.sensors.readings)[0].maximum = infinity; }},
        {"sensors.readingAt", [](HelperMetrics& m) { m.sensors.readingAt = notANumber; }},
        {"gpu.memoryInUseGB", [](HelperMetrics& m) { m.gpu.memoryInUseGB = notANumber; }},
        {"nowPlaying.volume", [](HelperMetrics& m) { m.nowPlaying.volume = notANumber; }},
    };
    for (const Case& c : cases) {
        // A fresh sample for each case keeps the spoiled member the only bad one; with a shared
        // sample, every case after the first would fail because of the earlier ones.
        HelperMetrics metrics = fullMetrics();
        c.spoil(metrics);
        EXPECT_FALSE(HelperCodec::encode(metrics).ok()) << c.name;
        // The same sample inside a response must fail the whole response too, and not be dropped
        // quietly to leave a response without metrics.
        EXPECT_FALSE(HelperCodec::encode(HelperMetricsResponse{1, {}, {}, metrics, std::nullopt}).ok()) << c.name;
    }
    EXPECT_FALSE(HelperCodec::encode(HelperCommand{HelperCommandKind::setVolume, notANumber}).ok());
    // A reading with the not-a-number value that lenient reading produces cannot be written back.
    EXPECT_FALSE(HelperCodec::encode(HelperSensorReading{}).ok());
}

// Reading strict records: each broken document fails.
TEST(HelperCodec, StrictReadingRejectsBrokenDocuments) {
    // Covers empty and malformed text, a top level that isn't an object, a required member
    // missing, null or of the wrong type, a number too large for a double, and text after the end.
    // An optional member may be absent, but one present with the wrong type, like smartOK here,
    // still fails the record.
    const char* disk[] = {
        "",
        "not json",
        "[]",
        "null",
        R"({"readMBs":1,"writeMBs":2})",
        R"({"readMBs":1,"writeMBs":2,"iops":null})",
        R"({"readMBs":"1","writeMBs":2,"iops":3})",
        R"({"readMBs":1,"writeMBs":2,"iops":3,"smartOK":"yes"})",
        R"({"readMBs":1e400,"writeMBs":2,"iops":3})",
        R"({"readMBs":1,"writeMBs":2,"iops":3} trailing)",
    };
    for (const char* text : disk) {
        EXPECT_FALSE(decodeText<HelperDiskMetrics>(text).ok()) << text;
    }
    // 9223372036854775808 is 2^63, one more than a signed 64-bit integer holds; a bare cast would
    // turn it into the lowest negative number. The last case shows that 1 doesn't pass for true.
    const char* battery[] = {
        // integer fields take no fraction and no values beyond 64 bits
        R"({"present":true,"chargePct":1,"isCharging":false,"timeRemainingMin":1.5,"watts":1,"cycleCount":1,"healthPct":1,"condition":"","tempC":1,"stateText":""})",
        R"({"present":true,"chargePct":1,"isCharging":false,"timeRemainingMin":1,"watts":1,"cycleCount":9223372036854775808,"healthPct":1,"condition":"","tempC":1,"stateText":""})",
        R"({"present":1,"chargePct":1,"isCharging":false,"timeRemainingMin":1,"watts":1,"cycleCount":1,"healthPct":1,"condition":"","tempC":1,"stateText":""})",
    };
    for (const char* text : battery) {
        EXPECT_FALSE(decodeText<HelperBatteryMetrics>(text).ok()) << text;
    }
    // Both ends of the signed 64-bit range, -2^63 and 2^63 - 1, are still accepted, so the limit
    // refused above is exact.
    EXPECT_TRUE(decodeText<HelperBatteryMetrics>(
                    R"({"present":true,"chargePct":1,"isCharging":false,"timeRemainingMin":-9223372036854775808,"watts":1,"cycleCount":9223372036854775807,"healthPct":1,"condition":"","tempC":1,"stateText":""})")
                    .ok());
}

TEST(HelperCodec, UnknownMembersAreIgnoredAndNullIsNoValue) {
    // The members come in another order than the encoder writes them, and the unknown one holds
    // nested data that has to be skipped whole.
    const auto disk = decodeText<HelperDiskMetrics>(
        R"({"future":{"deep":[1,2]},"iops":3,"readMBs":1,"writeMBs":2,"smartOK":null,"ioAvailable":false})");
    ASSERT_TRUE(disk.ok()) << disk.error.toStdString();
    EXPECT_EQ(disk.value->iops, 3);
    EXPECT_FALSE(disk.value->smartOK.has_value());
    // Holds only if the member was read as false; an absent value would not equal false.
    EXPECT_EQ(disk.value->ioAvailable, false);
}

TEST(HelperCodec, ArtworkIsStrictBase64) {
    // The sample is wrapped in a response of version 1, the version for which the decoder reads
    // it. That lets the loop below switch the reading off by changing the version alone.
    HelperMetrics metrics = fullMetrics();
    const auto written = HelperCodec::encode(HelperMetricsResponse{1, {}, {}, metrics, std::nullopt});
    ASSERT_TRUE(written.ok());
    Json json = parse(*written.value);
    // Ten bytes make three groups of three and one left over, hence 16 characters ending in two
    // padding signs. The slash in the text is what one of the bad forms below replaces.
    EXPECT_EQ(json["metrics"]["nowPlaying"]["artworkData"].get<std::string>(), "iVBORw0KGgoA/w==");

    // In order: no padding, half the padding, a space, the dash of the URL alphabet in place of
    // the slash, a line break, and a padding sign in the middle. The closing 0 is a null pointer
    // that ends the loop, so it must stay last.
    const char* badBase64[] = {"iVBORw0KGgoA/w", "iVBORw0KGgoA/w=", "iVBO Rw0KGgoA/w==", "iVBORw0KGgoA-w==",
                               "iVBORw0K\nGgoA/w==", "iV=ORw0KGgoA/w==", 0};
    for (const char* const* bad = badBase64; *bad != nullptr; ++bad) {
        json["metrics"]["nowPlaying"]["artworkData"] = *bad;
        EXPECT_FALSE(HelperCodec::decode<HelperMetricsResponse>(QByteArray::fromStdString(json.dump())).ok()) << *bad;
        // For a response of another version the sample is never read.
        json["protocolVersion"] = 2;
        EXPECT_TRUE(HelperCodec::decode<HelperMetricsResponse>(QByteArray::fromStdString(json.dump())).ok()) << *bad;
        // Back to version 1 for the next string and for the check after the loop. Left at 2, the
        // sample would be skipped, decoding would succeed and the expected failures would not
        // occur.
        json["protocolVersion"] = 1;
    }
    json["metrics"]["nowPlaying"]["artworkData"] = 12;
    EXPECT_FALSE(HelperCodec::decode<HelperMetricsResponse>(QByteArray::fromStdString(json.dump())).ok());
}

TEST(HelperCodec, MetricsResponseReadsLeniently) {
    // Encoded once as text, so that the cases below can splice a complete, valid sample into
    // handwritten responses.
    const QByteArray metrics = *HelperCodec::encode(fullMetrics()).value;
    struct Case {
        QByteArray json;
        bool ok;
        std::int64_t version;
        QString helperVersion;
        QList<HelperCapability> capabilities;
        bool hasMetrics;
        std::optional<HelperFailure> failure;
    };
    using C = HelperCapability;
    // Only protocolVersion is required. A badly typed version text, list or failure is read as
    // absent: an unknown capability name is skipped and duplicates stay, but one entry that isn't
    // text empties the list. An unknown failure code becomes unavailable if a message is there.
    // The sample is the exception: in version 1 an incomplete one fails the response, while in
    // versions 0 and 2 it is ignored even when valid.
    const Case cases[] = {
        {R"({"protocolVersion":1})", true, 1, {}, {}, false, std::nullopt},
        {R"({"protocolVersion":1,"helperVersion":7,"capabilities":3})", true, 1, {}, {}, false, std::nullopt},
        {R"({"protocolVersion":1,"helperVersion":null,"capabilities":null})", true, 1, {}, {}, false, std::nullopt},
        {R"({"protocolVersion":1,"helperVersion":"2.0","capabilities":["fans","warpDrive","diskIO","fans"]})", true, 1,
         QStringLiteral("2.0"), {C::fans, C::diskIO, C::fans}, false, std::nullopt},
        {R"({"protocolVersion":1,"capabilities":["fans",4]})", true, 1, {}, {}, false, std::nullopt},
        {R"({"protocolVersion":1,"failure":{"code":"meltdown","message":"hot"}})", true, 1, {}, {}, false,
         HelperFailure{HelperFailure::Code::unavailable, QStringLiteral("hot")}},
        {R"({"protocolVersion":1,"failure":{"code":"samplingFailed"}})", true, 1, {}, {}, false, std::nullopt},
        {R"({"protocolVersion":1,"failure":{"code":3,"message":"m"}})", true, 1, {}, {}, false, std::nullopt},
        {R"({"protocolVersion":1,"failure":"broken"})", true, 1, {}, {}, false, std::nullopt},
        {R"({"protocolVersion":1,"metrics":null})", true, 1, {}, {}, false, std::nullopt},
        {R"({"protocolVersion":1,"metrics":)" + metrics + "}", true, 1, {}, {}, true, std::nullopt},
        {R"({"protocolVersion":1,"metrics":{"sampledAt":0}})", false, 0, {}, {}, false, std::nullopt},
        {R"({"protocolVersion":2,"metrics":{"sampledAt":0}})", true, 2, {}, {}, false, std::nullopt},
        {R"({"protocolVersion":2,"metrics":)" + metrics + "}", true, 2, {}, {}, false, std::nullopt},
        {R"({"protocolVersion":0,"metrics":"x"})", true, 0, {}, {}, false, std::nullopt},
        {R"({"helperVersion":"1.0","capabilities":["fans"],"metrics":)" + metrics + "}", false, 0, {}, {}, false,
         std::nullopt},
        {R"({"protocolVersion":"1"})", false, 0, {}, {}, false, std::nullopt},
        {R"({"protocolVersion":1.5})", false, 0, {}, {}, false, std::nullopt},
        {R"({"protocolVersion":null})", false, 0, {}, {}, false, std::nullopt},
        {R"([{"protocolVersion":1}])", false, 0, {}, {}, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json.toStdString());
        const auto read = HelperCodec::decode<HelperMetricsResponse>(c.json);
        // Has to stop the test on a mismatch, because the lines below dereference the value. In
        // rows that expect failure, the remaining columns are fillers and are not compared.
        ASSERT_EQ(read.ok(), c.ok) << read.error.toStdString();
        if (!c.ok) {
            continue;
        }
        EXPECT_EQ(read.value->protocolVersion, c.version);
        EXPECT_EQ(read.value->helperVersion, c.helperVersion);
        EXPECT_EQ(read.value->capabilities, c.capabilities);
        EXPECT_EQ(read.value->metrics.has_value(), c.hasMetrics);
        EXPECT_EQ(read.value->failure, c.failure);
    }
}

TEST(HelperCodec, SensorReadingsNeverFail) {
    // Five entries: a number, an empty object, null, an object with mixed good and bad members,
    // and a good one. None may be dropped, since the checks go by position.
    const auto sensors = decodeText<HelperSensorsMetrics>(
        R"({"cpuTempC":1,"gpuTempC":2,"fanRPMs":[],"fanCount":0,"sensorCount":0,"thermalPressure":"nominal","extra":[],)"
        R"("readings":[7,{},null,{"id":5,"name":"n","unit":"kelvin","value":"hot","section":"misc","maximum":"x"},)"
        R"({"id":"a","name":"b","unit":"rpm","value":3,"section":"fans","maximum":9}]})");
    ASSERT_TRUE(sensors.ok()) << sensors.error.toStdString();
    const auto& readings = *sensors.value->readings;
    ASSERT_EQ(readings.size(), 5);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(readings[i].id.isEmpty() && readings[i].name.isEmpty() && readings[i].unit.isEmpty()
                    && readings[i].section.isEmpty());
        // Not-a-number marks a reading without a usable value. It is unequal even to itself, so
        // these entries are checked member by member and not against a blank record.
        EXPECT_TRUE(std::isnan(readings[i].value));
        EXPECT_FALSE(readings[i].maximum.has_value());
    }
    // Members fail one at a time: the numeric id becomes empty and the textual value not-a-number,
    // while the unit and section are kept although their words are unusual.
    EXPECT_EQ(readings[3].id, QString());
    EXPECT_EQ(readings[3].unit, QStringLiteral("kelvin"));
    EXPECT_EQ(readings[3].section, QStringLiteral("misc"));
    EXPECT_TRUE(std::isnan(readings[3].value));
    EXPECT_FALSE(readings[3].maximum.has_value());
    EXPECT_EQ(readings[4], (HelperSensorReading{"a", "b", "rpm", 3, "fans", 9.0}));

    // The list itself is still strict.
    EXPECT_FALSE(decodeText<HelperSensorsMetrics>(
                     R"({"cpuTempC":1,"gpuTempC":2,"fanRPMs":[],"fanCount":0,"sensorCount":0,"thermalPressure":"","extra":[],"readings":{}})")
                     .ok());
    // Leniency ends at the readings: a fraction in the list of fan speeds fails the whole record.
    EXPECT_FALSE(decodeText<HelperSensorsMetrics>(
                     R"({"cpuTempC":1,"gpuTempC":2,"fanRPMs":[1.5],"fanCount":0,"sensorCount":0,"thermalPressure":"","extra":[]})")
                     .ok());
    EXPECT_TRUE(decodeText<HelperSensorReading>("42").ok());
}

TEST(HelperCodec, CommandsAndTheirResponses) {
    struct Case {
        const char* json;
        std::optional<HelperCommand> expected;
    };
    // An empty expectation means that decoding must fail. Kinds are matched exactly, so Next is
    // refused, and a value of the wrong type fails the command. The number itself isn't
    // range-checked: 2 is read as 2.0.
    const Case commands[] = {
        {R"({"kind":"next"})", HelperCommand{HelperCommandKind::next, std::nullopt}},
        {R"({"kind":"setVolume","value":null})", HelperCommand{HelperCommandKind::setVolume, std::nullopt}},
        {R"({"kind":"setMediaInterest","value":2})", HelperCommand{HelperCommandKind::setMediaInterest, 2.0}},
        {R"({"value":0.5,"kind":"setVolume","extra":true})", HelperCommand{HelperCommandKind::setVolume, 0.5}},
        {R"({"kind":"fastForward"})", std::nullopt},
        {R"({"kind":"Next"})", std::nullopt},
        {R"({"kind":1})", std::nullopt},
        {R"({"value":1})", std::nullopt},
        {R"({"kind":"setVolume","value":"loud"})", std::nullopt},
        {"null", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : commands) {
        const auto read = decodeText<HelperCommand>(c.json);
        EXPECT_EQ(read.value, c.expected) << c.json;
    }

    struct ResponseCase {
        const char* json;
        std::optional<HelperCommandResponse> expected;
    };
    // Failures are read more strictly here than in a metrics response: a missing message or a code
    // that isn't text fails the whole response. An unknown code that is text still becomes
    // unavailable, and succeeded must be present.
    const ResponseCase responses[] = {
        {R"({"succeeded":true})", HelperCommandResponse{true, std::nullopt}},
        {R"({"succeeded":false,"failure":{"code":"whatever","message":"m"}})",
         HelperCommandResponse{false, HelperFailure{HelperFailure::Code::unavailable, QStringLiteral("m")}}},
        {R"({"succeeded":false,"failure":{"code":"invalidCommand"}})", std::nullopt},
        {R"({"succeeded":false,"failure":{"code":false,"message":"m"}})", std::nullopt},
        {R"({"failure":null})", std::nullopt},
    };
    for (const ResponseCase& c : responses) {
        const auto read = decodeText<HelperCommandResponse>(c.json);
        EXPECT_EQ(read.value, c.expected) << c.json;
    }
}

TEST(HelperCodec, RequestEnvelope) {
    struct Case {
        const char* json;
        bool ok;
        HelperRequestOperation operation;
        std::optional<HelperCommand> command;
    };
    using Op = HelperRequestOperation;
    // Only the operation decides whether the envelope is valid. A command sent with fetchMetrics
    // is dropped, and a missing or unreadable one leaves performCommand without a command, so
    // whoever handles the request must check for it before use.
    const Case cases[] = {
        {R"({"operation":"fetchMetrics"})", true, Op::fetchMetrics, std::nullopt},
        {R"({"operation":"fetchMetrics","command":{"kind":"next"}})", true, Op::fetchMetrics, std::nullopt},
        {R"({"operation":"performCommand","command":{"kind":"next"}})", true, Op::performCommand,
         HelperCommand{HelperCommandKind::next, std::nullopt}},
        {R"({"operation":"performCommand"})", true, Op::performCommand, std::nullopt},
        {R"({"operation":"performCommand","command":null})", true, Op::performCommand, std::nullopt},
        {R"({"operation":"performCommand","command":{"kind":"eject"}})", true, Op::performCommand, std::nullopt},
        {R"({"operation":"reboot"})", false, Op::fetchMetrics, std::nullopt},
        {R"({"command":{"kind":"next"}})", false, Op::fetchMetrics, std::nullopt},
        {R"("fetchMetrics")", false, Op::fetchMetrics, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto read = decodeText<HelperRequest>(c.json);
        ASSERT_EQ(read.ok(), c.ok) << c.json;
        if (c.ok) {
            EXPECT_EQ(read.value->operation, c.operation) << c.json;
            EXPECT_EQ(read.value->command, c.command) << c.json;
        }
    }
}

TEST(HelperCodec, DeeplyNestedInputFailsWithoutCrashing) {
    // The brackets balance, so this is well-formed JSON, 50000 levels deep. A reader that calls
    // itself for each level could run out of stack here.
    const QByteArray deep = QByteArray(50000, '[') + QByteArray(50000, ']');
    EXPECT_FALSE(HelperCodec::decode<HelperRequest>(deep).ok());
    // The same nesting in the place of a command counts as an unreadable command: the request is
    // still read, with its command empty.
    const QByteArray wrapped = R"({"operation":"performCommand","command":)" + deep + "}";
    const auto read = HelperCodec::decode<HelperRequest>(wrapped);
    ASSERT_TRUE(read.ok());
    EXPECT_FALSE(read.value->command.has_value());
}

TEST(HelperProtocolCompatibility, ComparesWithTheContractVersion) {
    EXPECT_EQ(evaluateHelperProtocol(0), HelperProtocolCompatibility::helperTooOld);
    EXPECT_EQ(evaluateHelperProtocol(-5), HelperProtocolCompatibility::helperTooOld);
    EXPECT_EQ(evaluateHelperProtocol(1), HelperProtocolCompatibility::compatible);
    EXPECT_EQ(evaluateHelperProtocol(2), HelperProtocolCompatibility::helperTooNew);
    // The lowest 64-bit value guards against comparing by subtraction, where taking 1 from it
    // would overflow.
    EXPECT_EQ(evaluateHelperProtocol(std::numeric_limits<std::int64_t>::min()), HelperProtocolCompatibility::helperTooOld);
}

TEST(HelperEnums, RawValuesAreExact) {
    QStringList names;
    for (HelperCapability capability : allHelperCapabilities) {
        names << rawValue(capability);
        EXPECT_EQ(helperCapabilityFromRawValue(rawValue(capability)), capability);
    }
    // Joining the names fixes their spelling and also the order of the capability list. The names
    // are what appears in the JSON, so a changed letter would no longer match the other side.
    EXPECT_EQ(names.join(','), QStringLiteral("diskIO,detailedBattery,temperatures,fans,gpuUtilisation,nowPlaying,mediaControls"));
    EXPECT_FALSE(helperCapabilityFromRawValue(QStringLiteral("DiskIO")).has_value());
    EXPECT_EQ(helperFailureCodeFromRawValue(QStringLiteral("incompatibleProtocol")),
              HelperFailure::Code::incompatibleProtocol);
    // An empty name yields no code at all; turning unknown codes into unavailable is left to the
    // decoding of a failure and doesn't happen in this lookup.
    EXPECT_FALSE(helperFailureCodeFromRawValue(QStringLiteral("")).has_value());
    EXPECT_EQ(helperCommandKindFromRawValue(QStringLiteral("setMediaInterest")), HelperCommandKind::setMediaInterest);
    EXPECT_FALSE(helperCommandKindFromRawValue(QStringLiteral("setmediainterest")).has_value());
}
