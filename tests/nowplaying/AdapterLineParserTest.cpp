// The adapter's line format and the buffer that cuts the stream into lines.
#include "nowplaying/AdapterLineParser.h"
#include "nowplaying/NowPlayingLineAccumulator.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kestrevane;

namespace {

std::optional<NowPlayingSnapshot> parse(const char* line) { return parseAdapterLine(QString::fromUtf8(line)); }

} // namespace

TEST(AdapterLineParser, LinesThatAreNotUpdatesGiveNothing) {
    for (const char* line : {"", "   ", "{}", "[1,2]", "\"title\"", "{\"title\": ", "{\"type\":\"data\",\"diff\":true}",
                             "nan", "{\"title\":\"a\"} trailing"}) {
        EXPECT_FALSE(parse(line).has_value()) << line;
    }
}

TEST(AdapterLineParser, EmptyPayloadIsNothingPlaying) {
    EXPECT_EQ(parse("{\"payload\":{}}"), NowPlayingSnapshot::nothingPlaying());
    // A payload that is no object still marks an update; the root is then read.
    EXPECT_EQ(parse("{\"payload\":3}"), NowPlayingSnapshot::nothingPlaying());
}

TEST(AdapterLineParser, FieldsTakeTheFirstUsableMember) {
    const auto snapshot = parse(R"({"payload":{"title":"","kMRMediaRemoteNowPlayingInfoTitle":"Name",
        "artist":"Band","album":"LP","clientDisplayName":"Player","bundleIdentifier":"org.x",
        "duration":"240","elapsedTime":"12,5","position":"7.5","volume":1.7}})"
                                    "\r");
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->title, QStringLiteral("Name"));
    EXPECT_TRUE(snapshot->hasTrack);
    EXPECT_TRUE(snapshot->available);
    EXPECT_EQ(snapshot->artist, QStringLiteral("Band"));
    EXPECT_EQ(snapshot->album, QStringLiteral("LP"));
    EXPECT_EQ(snapshot->appName, QStringLiteral("Player"));
    EXPECT_EQ(snapshot->durationSec, 240);
    EXPECT_EQ(snapshot->positionSec, 7.5);  // a decimal comma is not a number: position is tried
    EXPECT_EQ(snapshot->volume, 1);
}

TEST(AdapterLineParser, PlayingFlagWinsOverTheRate) {
    struct Case {
        const char* line;
        bool playing;
    };
    const Case cases[] = {
        {R"({"title":"t","playing":false,"playbackRate":1})", false},
        {R"({"title":"t","playbackRate":1})", true},
        {R"({"title":"t","playing":"1","playbackRate":0})", true},
        {R"({"title":"t","playing":"yes","playbackRate":1})", true},
        {R"({"title":"t","playing":"yes","playbackRate":0})", false},
        {R"({"title":"t","isPlaying":2})", true},
        {R"({"title":"t"})", false},
    };
    for (const Case& c : cases) {
        const auto snapshot = parse(c.line);
        ASSERT_TRUE(snapshot) << c.line;
        EXPECT_EQ(snapshot->isPlaying, c.playing) << c.line;
    }
}

TEST(AdapterLineParser, NumbersAreKeptOnlyWhenFinite) {
    struct Case {
        const char* elapsed;
        double expected;
    };
    const Case cases[] = {
        {R"("12.5")", 12.5}, {R"(" 12.5")", 0}, {R"("inf")", 0},   {R"("nan")", 0},    {R"("-infinity")", 0},
        {"1e308", 1e308},    {R"("0x1p3")", 8}, {R"("1e308")", 1e308}, {"true", 1},
    };
    for (const Case& c : cases) {
        const QString line = QStringLiteral(R"({"title":"t","elapsedTime":%1,"volume":%1})").arg(QLatin1String(c.elapsed));
        const auto snapshot = parseAdapterLine(line);
        ASSERT_TRUE(snapshot) << c.elapsed;
        EXPECT_EQ(snapshot->positionSec, c.expected) << c.elapsed;
        EXPECT_TRUE(std::isfinite(snapshot->volume)) << c.elapsed;
        // A snapshot always equals itself, so an unchanged reading is never written again.
        EXPECT_EQ(*snapshot, *parseAdapterLine(line)) << c.elapsed;
    }
    EXPECT_FALSE(parse(R"({"title":"t","elapsedTime":1e999})"));  // out of range: not JSON that reads
    EXPECT_EQ(parse(R"({"title":"t","volume":-0.2})")->volume, 0);
    EXPECT_EQ(parse(R"({"title":"t"})")->volume, 0.5);
}

TEST(AdapterLineParser, Artwork) {
    // Base64 that does not decode stops the search: the valid one after it is not tried.
    EXPECT_FALSE(parse(R"({"title":"t","artworkData":"not base64!","artwork":"AAE="})")->artworkPNG);
    EXPECT_EQ(parse(R"({"title":"t","artworkData":"","artwork":"AAE="})")->artworkPNG, QByteArray("\x00\x01", 2));
    EXPECT_EQ(parse(R"({"title":"t","artworkData":[255,216,256]})")->artworkPNG, QByteArray("\xFF\xD8\x00", 3));
    // Huge and negative integers keep their low byte without overflowing.
    EXPECT_EQ(parse(R"({"title":"t","artworkData":[1e300,-1]})")->artworkPNG, QByteArray("\xFF\xFF", 2));
    EXPECT_FALSE(parse(R"({"title":"t","artworkData":[1.5]})")->artworkPNG);
    EXPECT_FALSE(parse(R"({"title":"t","artworkData":[]})")->artworkPNG);
}

TEST(AdapterLineParser, ArtworkIsHeldUntilALineNamesAnother) {
    // "AQI=" is the two bytes 01 02, "Aw==" the byte 03.
    struct Step {
        const char* line;
        std::optional<QByteArray> shown;
    };
    const Step steps[] = {
        {R"({"payload":{"title":"A","artworkData":"AQI="}})", QByteArray("\x01\x02", 2)},
        {R"({"payload":{"title":"A","elapsedTime":1}})", QByteArray("\x01\x02", 2)},  // a position line keeps it
        {R"({"payload":{"title":"B","artwork":"Aw=="}})", QByteArray("\x03")},
        {R"({"payload":{"title":"B","artworkData":""}})", std::nullopt},  // named empty: cleared
        {R"({"payload":{"title":"B","elapsedTime":2}})", std::nullopt},
        {R"({"payload":{"title":"C","artworkData":"AQI="}})", QByteArray("\x01\x02", 2)},
        {R"({"payload":{}})", std::nullopt},  // nothing playing shows none and forgets it
        {R"({"payload":{"title":"C"}})", std::nullopt},
        {R"({"payload":{"artworkData":"AQI="}})", std::nullopt},  // no track, no artwork
        {R"({"payload":{"title":"C"}})", std::nullopt},
    };
    std::optional<QByteArray> held;
    for (const Step& step : steps) {
        auto update = parseAdapterUpdate(QString::fromUtf8(step.line));
        ASSERT_TRUE(update) << step.line;
        EXPECT_EQ(withHeldArtwork(*update, held).artworkPNG, step.shown) << step.line;
    }
}

TEST(NowPlayingLineAccumulator, LinesAreTheSameHoweverTheBytesArrive) {
    const QByteArray stream("{\"title\":\"a\"}\r\n{\"title\":\"b\"}\n");
    NowPlayingLineAccumulator whole;
    const std::vector<QString> expected = whole.append(stream);
    ASSERT_EQ(expected.size(), 2u);
    EXPECT_EQ(parseAdapterLine(expected[0])->title, QStringLiteral("a"));  // the carriage return is trimmed
    NowPlayingLineAccumulator pieces;
    std::vector<QString> lines;
    for (qsizetype i = 0; i < stream.size(); i += 5) {
        for (QString& line : pieces.append(stream.mid(i, 5))) {
            lines.push_back(std::move(line));
        }
    }
    EXPECT_EQ(lines, expected);
    // A line that is not UTF-8 is dropped; the next one comes through.
    EXPECT_EQ(pieces.append(QByteArray("\xC3(\nok\n")), std::vector<QString>{QStringLiteral("ok")});
}

TEST(NowPlayingLineAccumulator, AnUnfinishedLineOverTheCapIsDiscarded) {
    NowPlayingLineAccumulator accumulator;
    EXPECT_TRUE(accumulator.append(QByteArray(NowPlayingLineAccumulator::lineLimit, 'x')).empty());
    EXPECT_EQ(accumulator.pendingBytes(), NowPlayingLineAccumulator::lineLimit);  // at the cap: kept
    EXPECT_TRUE(accumulator.append("x").empty());
    EXPECT_EQ(accumulator.pendingBytes(), 0);
    // The rest of the long line forms a line the parser rejects; the next one parses.
    const auto lines = accumulator.append("xx\"}\n{\"title\":\"after\"}\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_FALSE(parseAdapterLine(lines[0]));
    EXPECT_EQ(parseAdapterLine(lines[1])->title, QStringLiteral("after"));
}
