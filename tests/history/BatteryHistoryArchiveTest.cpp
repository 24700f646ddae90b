// battery-history.json as bytes: what reads, what makes the whole file unreadable, what the merge
// keeps, and that a written file reads back unchanged.
#include "history/BatteryHistoryArchive.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kestrevane;

namespace {

// Only the start, start charge, length and use are given; the end time and end charge follow from
// them. session(1000) ends at 1600 and falls from 80 to 75, so a default session is consistent in
// itself and a test can spoil one field at a time.
BatterySession session(double start, double startCharge = 80, double seconds = 600, double used = 5) {
    return BatterySession{Date{start}, Date{start + seconds}, seconds, used, startCharge, startCharge - used};
}

} // namespace

TEST(BatteryHistoryArchive, WrittenFileReadsBackUnchanged) {
    BatteryHistoryArchive archive;
    // 1000.125 is exact in binary, so its JSON text can be matched literally below. 2000.1, 61.6
    // and 0.3 are not, so the round trip passes only if enough digits are written to restore the
    // same double.
    archive.sessions = {session(1000.125), BatterySession{Date{2000.1}, Date{2061.7}, 61.6, 0.3, 55.5, 55.2}};
    // A date before the reference point, with negative seconds, has to survive the round trip as
    // well as zero.
    archive.health = {BatteryHealthPoint{Date{-86400.0}, 95.25, 410}, BatteryHealthPoint{Date{0}, 94.6, 412}};
    const QByteArray bytes = archive.encode();
    EXPECT_FALSE(bytes.contains('\n')) << "compact";
    EXPECT_TRUE(bytes.contains(R"("startedAt":1000.125)")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains(R"("cycles":412)"));
    const std::optional<BatteryHistoryArchive> decoded = BatteryHistoryArchive::decode(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, archive);
}

TEST(BatteryHistoryArchive, TheEncoderNeverWritesNullForANumber) {
    BatteryHistoryArchive archive;
    // Each list gets one row with a non-finite number and one good row, so the test tells dropping
    // a row from dropping the list. JSON has no NaN or infinity, and Qt's writer puts null in
    // their place, which decode would not take as a number.
    archive.sessions = {session(1000), session(5000)};
    archive.sessions[0].chargeUsed = std::nan("");
    archive.health = {BatteryHealthPoint{Date{0}, std::numeric_limits<double>::infinity(), 3},
                      BatteryHealthPoint{Date{86400}, 90, 4}};
    const QByteArray bytes = archive.encode();
    EXPECT_FALSE(bytes.contains("null")) << bytes.toStdString();
    const std::optional<BatteryHistoryArchive> decoded = BatteryHistoryArchive::decode(bytes);
    ASSERT_TRUE(decoded) << "one bad value does not make the next load reject the file";
    EXPECT_EQ(decoded->sessions, std::vector<BatterySession>{session(5000)});
    EXPECT_EQ(decoded->health, (std::vector<BatteryHealthPoint>{{Date{86400}, 90, 4}}));
}

// Decoding is all or nothing: one bad row or missing list gives an empty optional for the whole
// file, not the rows that could be read.
TEST(BatteryHistoryArchive, WhatMakesTheWholeFileUnreadable) {
    const char* row = R"({"startedAt":1,"endedAt":2,"activeSeconds":1,"chargeUsed":0,"startCharge":5,"endCharge":5})";
    // This is the control for the table below: the same kinds of rows in their accepted form, with
    // whole-number cycles and an unknown key. Without it the rejections could all come from a
    // mistake in the row text.
    const QByteArray good = QByteArray(R"({"sessions":[)") + row + R"(],"health":[{"date":0,"health":90,"cycles":3}],"extra":true})";
    ASSERT_TRUE(BatteryHistoryArchive::decode(good)) << "other keys are ignored";
    const std::vector<std::pair<const char*, QByteArray>> bad{
        {"no health key", R"({"sessions":[]})"},
        {"no sessions key", R"({"health":[]})"},
        {"health is null", R"({"sessions":[],"health":null})"},
        {"a session misses a key", R"({"sessions":[{"startedAt":1,"endedAt":2,"activeSeconds":1,"chargeUsed":0,"startCharge":5}],"health":[]})"},
        {"a number as text", R"({"sessions":[],"health":[{"date":"0","health":90,"cycles":3}]})"},
        {"cycles with a fraction", R"({"sessions":[],"health":[{"date":0,"health":90,"cycles":3.5}]})"},
        {"a row that is no object", R"({"sessions":[1],"health":[]})"},
        {"not an object", R"([])"},
        {"not JSON", "{\"sessions\":["},
        {"empty", ""},
    };
    for (const auto& [name, bytes] : bad) {
        EXPECT_FALSE(BatteryHistoryArchive::decode(bytes)) << name;
    }
}

TEST(BatteryHistoryArchive, MergeDropsInvalidRowsAndKeepsOnePerStart) {
    BatteryHistoryArchive stored;
    // Only the start is out of range here: 100.5 less 5 leaves an end charge of 95.5.
    BatterySession aboveFull = session(100, 100.5);
    BatterySession endsBeforeItStarts = session(200);
    endsBeforeItStarts.endedAt = Date{150};
    BatterySession negativeTime = session(300);
    negativeTime.activeSeconds = -1;
    // Zero use is valid, in contrast to the negative time above, so this row has to come through
    // the merge.
    BatterySession usedNothing = session(400, 80, 600, 0);
    BatterySession infiniteStart = session(500);
    infiniteStart.startedAt = Date{-std::numeric_limits<double>::infinity()};
    const BatterySession firstCopy = session(600, 70);
    // Same start as firstCopy but a different charge, so the result shows which of the two was
    // kept.
    const BatterySession laterCopy = session(600, 71);
    const BatterySession replacedByMemory = session(700, 60);
    stored.sessions = {laterCopy, aboveFull, endsBeforeItStarts, negativeTime, usedNothing, infiniteStart, replacedByMemory};
    // Putting firstCopy at the front fixes the order of the duplicates: within one archive the
    // later row wins, so 71 is expected and not 70.
    stored.sessions.insert(stored.sessions.begin(), firstCopy);
    // The health limits are inclusive: 110 and 0 stay, while 110.5 and a cycle count of -1 go. The
    // last point shares its date with one in memory.
    stored.health = {{Date{86400}, 110, 5}, {Date{0}, 110.5, 4}, {Date{172800}, 0, 6}, {Date{259200}, 90, -1},
                     {Date{345600}, 91, 7}};
    BatteryHistoryArchive memory;
    const BatterySession fromMemory = session(700, 61);
    memory.sessions = {fromMemory};
    memory.health = {{Date{345600}, 92, 8}};

    // The order of the arguments matters. For an equal start or date the second archive wins, so
    // 61 replaces 60 and 92 replaces 91.
    const BatteryHistoryArchive merged = BatteryHistoryArchive::merged(stored, memory);
    EXPECT_EQ(merged.sessions, (std::vector<BatterySession>{usedNothing, laterCopy, fromMemory}));
    EXPECT_EQ(merged.health, (std::vector<BatteryHealthPoint>{{Date{86400}, 110, 5}, {Date{172800}, 0, 6},
                                                              {Date{345600}, 92, 8}}));
}

TEST(BatteryHistoryArchive, MergeKeepsTheNewestRows) {
    BatteryHistoryArchive stored;
    for (int i = 400; i > 0; --i) {  // stored out of order: the merge sorts
        stored.sessions.push_back(session(i * 1000.0));
        // The cycle count repeats the loop index, so the checks below can tell which rows were
        // kept.
        stored.health.push_back(BatteryHealthPoint{Date{i * 86400.0}, 90, i});
    }
    const BatteryHistoryArchive merged = BatteryHistoryArchive::merged(stored, {});
    ASSERT_EQ(merged.sessions.size(), 180U);
    // Sessions 221 to 400 are the newest 180, and the result runs from oldest to newest.
    EXPECT_EQ(merged.sessions.front().startedAt, Date{221000});
    EXPECT_EQ(merged.sessions.back().startedAt, Date{400000});
    ASSERT_EQ(merged.health.size(), 365U);
    // The health list has its own limit: 400 - 365 + 1 = 36 is the oldest point left.
    EXPECT_EQ(merged.health.front().cycles, 36);
    EXPECT_EQ(merged.health.back().cycles, 400);
}
