// The small records kept in the application state and preferences, and their coding.
#include "core/AITab.h"
#include "core/ClockLayout.h"
#include "core/ClockSettings.h"
#include "core/DashboardShortcut.h"
#include "core/ExternalAccessConfig.h"
#include "core/HelperStatus.h"
#include "core/HistoryKey.h"
#include "core/Prefs.h"
#include "core/WorldClockCity.h"
#include "settings/SettingsTab.h"

#include <gtest/gtest.h>

using namespace kestrevane;

// Encoding and decoding of folder access settings: an unset member leaves no key behind, and one
// bad member does not cost the others.
TEST(ExternalAccessConfig, WritesOnlyPresentMembersAndReadsEachOnItsOwn) {
    ExternalAccessConfig config;
    config.codexBookmark = QByteArray("/home/u/.codex");
    Json encoded = config.toJson();
    ASSERT_EQ(encoded.size(), 1u);
    // Bookmarks are raw bytes, which JSON text cannot hold in general, so they are stored as
    // Base64.
    EXPECT_EQ(encoded["codexBookmark"], QByteArray("/home/u/.codex").toBase64().toStdString());
    EXPECT_EQ(ExternalAccessConfig::fromJson(encoded), config);

    // Each member meets a different fate. The number 12 is not text, so that name is dropped.
    // "L2hvbWU=" decodes to "/home". The space and "!" in the last bookmark are outside the Base64
    // alphabet. The unknown key is ignored.
    auto decoded = ExternalAccessConfig::fromJson(Json::parse(
        R"({"claudeFolderName": 12, "claudeBookmark": "L2hvbWU=", "codexFolderName": ".codex",
            "codexBookmark": "not base64!", "other": true})"));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_FALSE(decoded->claudeFolderName.has_value());
    EXPECT_EQ(decoded->claudeBookmark, QByteArray("/home"));
    EXPECT_EQ(decoded->codexFolderName, QStringLiteral(".codex"));
    EXPECT_FALSE(decoded->codexBookmark.has_value()); // Base64 is decoded strictly
    // Bad members are tolerated, but a top level that is not an object gives no config at all.
    EXPECT_FALSE(ExternalAccessConfig::fromJson(Json::parse("[1]")).has_value());
    EXPECT_EQ(ExternalAccessConfig{}.toJson().dump(), "{}");
}

// Two styles of decoding side by side: the FromJson functions return a fallback for anything they
// do not recognise, while the FromRaw functions return an empty optional, so the caller can tell.
TEST(SharedRecords, ForgivingAndExactEnumDecoding) {
    struct AITabCase {
        const char* json;
        AITab expected;
    };
    // Case matters: "Costs" is not "costs" and falls back to limits, as does a number.
    for (const AITabCase& c : {AITabCase{"\"costs\"", AITab::costs}, AITabCase{"\"Costs\"", AITab::limits},
                               AITabCase{"\"limits\"", AITab::limits}, AITabCase{"7", AITab::limits}}) {
        EXPECT_EQ(aiTabFromJson(Json::parse(c.json)), c.expected) << c.json;
    }
    EXPECT_EQ(dashboardShortcutFromJson(Json::parse("\"controlOptionCommandM\"")), DashboardShortcut::controlOptionCommandM);
    EXPECT_EQ(dashboardShortcutFromJson(Json::parse("true")), DashboardShortcut::controlOptionCommandS);
    EXPECT_EQ(clockLayoutFromJson(Json::parse("\"numericDateTime\"")), ClockLayout::numericDateTime);
    // The same text, "Stacked", becomes dateTime here and nothing in the exact decoder on the next
    // line.
    EXPECT_EQ(clockLayoutFromJson(Json::parse("\"Stacked\"")), ClockLayout::dateTime);
    EXPECT_FALSE(clockLayoutFromRaw(u"Stacked").has_value());
    EXPECT_EQ(settingsTabFromRaw(u"menuBar"), SettingsTab::menuBar);
    EXPECT_FALSE(settingsTabFromRaw(u"MenuBar").has_value());
    EXPECT_EQ(historyKeyFromRaw(u"cpuEfficiency"), HistoryKey::cpuEfficiency);
    EXPECT_FALSE(historyKeyFromRaw(u"CPU").has_value());
    EXPECT_EQ(helperConnectionStateFromRaw(u"notConnected"), HelperConnectionState::notConnected);
}

TEST(SharedRecords, HelperStatusEqualityIncludesLastSeen) {
    HelperStatus a = HelperStatus::builtIn();
    EXPECT_EQ(a.detail, QStringLiteral("Advanced monitoring is built into this edition."));
    HelperStatus b = a;
    // The copy differs in this one field alone, so the inequality can only come from lastSeen.
    b.lastSeen = Date::fromSecondsSinceReference(100);
    EXPECT_NE(a, b);
    a.lastSeen = Date::fromSecondsSinceReference(100);
    EXPECT_EQ(a, b);
}

TEST(WorldClockCity, BothKeysAreRequired) {
    auto city = WorldClockCity::fromJson(Json::parse(R"({"name": "San Francisco", "timeZone": "America/Los_Angeles"})"));
    ASSERT_TRUE(city.has_value());
    // The id joins name and zone with a bar, so changing either one changes the identity of the
    // city.
    EXPECT_EQ(city->id(), QStringLiteral("San Francisco|America/Los_Angeles"));
    EXPECT_EQ(city->toJson().dump(), R"({"name":"San Francisco","timeZone":"America/Los_Angeles"})");
    EXPECT_FALSE(WorldClockCity::fromJson(Json::parse(R"({"name": "X"})")).has_value());
    EXPECT_FALSE(WorldClockCity::fromJson(Json::parse(R"({"name": "X", "timeZone": 3})")).has_value());
}

// One Prefs value is changed step by step, so the order of the lines matters. With no stored
// layout, seconds on or compact mode gives time, and neither gives dateTime. Once a layout is
// stored it wins, although compact mode is still on.
TEST(ClockSettings, DefaultLayoutFollowsSecondsAndCompactUntilStored) {
    Prefs prefs;
    EXPECT_EQ(ClockSettings::fromPrefs(prefs).layout, ClockLayout::time); // seconds are on by default
    prefs.showSeconds = false;
    EXPECT_EQ(ClockSettings::fromPrefs(prefs).layout, ClockLayout::dateTime);
    prefs.compactMenuBar = true;
    EXPECT_EQ(ClockSettings::fromPrefs(prefs).layout, ClockLayout::time);
    prefs.clockLayout = ClockLayout::dayTime;
    EXPECT_EQ(ClockSettings::fromPrefs(prefs).layout, ClockLayout::dayTime);
    EXPECT_TRUE(ClockSettings::fromPrefs(prefs).showsAMPM);
    prefs.clockShowsAMPM = false;
    EXPECT_FALSE(ClockSettings::fromPrefs(prefs).showsAMPM);
}
