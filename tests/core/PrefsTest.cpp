// Tolerant decoding and encoding of the preferences, and the derived alert settings.
#include "core/MenuBarDisplayMode.h"
#include "core/Prefs.h"

#include <gtest/gtest.h>

using namespace kestrevane;

namespace {
// Fails the test when the text does not decode, yet returns default preferences so that the checks
// after it can still run.
Prefs decode(const char* text) {
    auto prefs = Prefs::fromJson(Json::parse(text));
    EXPECT_TRUE(prefs.has_value());
    return prefs.value_or(Prefs{});
}
} // namespace

TEST(Prefs, EmptyObjectGivesDefaultsAndEncodesTheFifteenFixedKeys) {
    Prefs prefs = decode("{}");
    EXPECT_EQ(prefs, Prefs{});
    EXPECT_TRUE(prefs.showSeconds);
    EXPECT_EQ(prefs.aiThreshold, 85);
    EXPECT_EQ(prefs.claudePollSeconds, 5);

    Json encoded = prefs.toJson();
    // The keys are collected in the order the object yields them, so the comparison below fixes
    // their order as well as their number. A new key that is written even when unset has to be
    // added to that list.
    std::vector<std::string> keys;
    for (const auto& item : encoded.items()) {
        keys.push_back(item.key());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"panelLayout", "showSeconds", "notifyClaude", "notifyThermal",
                                              "notifyNetwork", "notifyBattery", "aiThreshold", "claudePollSeconds",
                                              "codexPollSeconds", "launchAtLogin", "hasOnboarded", "compactMenuBar",
                                              "claudeMonthlyBudget", "codexMonthlyBudget", "budgetPacingAlerts"}));
    // Optional fields that hold nothing are left out of the object; none of them may appear as a
    // key with a null value.
    EXPECT_EQ(encoded.dump().find("null"), std::string::npos);
}

TEST(Prefs, NonObjectFailsOnlyAtTheTop) {
    // Valid JSON of the wrong type gives no preferences at all, whereas inside an object a bad
    // value costs only its own key.
    EXPECT_FALSE(Prefs::fromJson(Json::parse("[]")).has_value());
    EXPECT_FALSE(Prefs::fromJson(Json::parse("\"prefs\"")).has_value());
}

TEST(Prefs, EachKeyFallsBackOnItsOwn) {
    // Good and bad values are mixed in one object to show that a bad one does not affect its
    // neighbours: launchAtLogin and both readable numbers arrive although the keys around them
    // fall back.
    Prefs prefs = decode(R"({"showSeconds": null, "aiThreshold": 70.5, "claudePollSeconds": 15.0,
        "codexPollSeconds": "2", "launchAtLogin": true, "panelLayout": "grid", "hasOnboarded": 1,
        "claudeMonthlyBudget": 120, "codexMonthlyBudget": "x", "menuBarSpacing": 4.5})");
    // A null is treated like a missing key, so the default, true, stays.
    EXPECT_TRUE(prefs.showSeconds);
    EXPECT_EQ(prefs.aiThreshold, 85);           // a fraction makes an integer key unreadable
    EXPECT_EQ(prefs.claudePollSeconds, 15);     // a whole real is still an integer
    // Text is not converted to a number: "2" gives the default 5, not 2.
    EXPECT_EQ(prefs.codexPollSeconds, 5);
    EXPECT_TRUE(prefs.launchAtLogin);
    EXPECT_EQ(prefs.panelLayout, PanelLayout::classic);
    EXPECT_FALSE(prefs.hasOnboarded);           // a number is no boolean
    // A whole number is accepted for a key that holds a real, the reverse of the 15.0 accepted for
    // an integer key above.
    EXPECT_DOUBLE_EQ(prefs.claudeMonthlyBudget, 120);
    EXPECT_DOUBLE_EQ(prefs.codexMonthlyBudget, 0);
    EXPECT_EQ(prefs.menuBarSpacing, 4.5);

    EXPECT_TRUE(decode(R"({"showSeconds": "yes"})").showSeconds);
    EXPECT_EQ(decode(R"({"panelLayout": "hero"})").panelLayout, PanelLayout::hero);
}

TEST(Prefs, UnknownEnumValuesFollowTheirOwnRules) {
    // A chart style that names no style is present as `line` and written back as `line`.
    Prefs prefs = decode(R"({"menuBarChartStyle": "sparkle",
        "menuBarChartStyles": {"cpu": "cores", "gpu": "zigzag"},
        "menuBarReadouts": {"bat": "batteryTime", "mem": 3},
        "networkLabelStyle": "LETTERS",
        "temperatureUnit": "kelvin",
        "clockLayout": 42,
        "dashboardShortcut": "controlOptionCommandX"})");
    EXPECT_EQ(prefs.menuBarChartStyle, MenuBarChartStyle::line);
    EXPECT_EQ(prefs.toJson()["menuBarChartStyle"], "line");
    ASSERT_TRUE(prefs.menuBarChartStyles.has_value());
    EXPECT_EQ(prefs.menuBarChartStyles->at(QStringLiteral("cpu")), MenuBarChartStyle::cores);
    // An unknown style inside the map becomes line and keeps its entry, so the valid cpu entry
    // survives. This differs from worldClocks and panelSizes, where one bad element loses the
    // whole container.
    EXPECT_EQ(prefs.menuBarChartStyles->at(QStringLiteral("gpu")), MenuBarChartStyle::line);
    ASSERT_TRUE(prefs.menuBarReadouts.has_value());
    EXPECT_EQ(prefs.menuBarReadouts->at(QStringLiteral("bat")), MenuBarReadout::batteryTime);
    // A readout of the wrong type, here the number 3, also keeps its entry and reads as standard.
    EXPECT_EQ(prefs.menuBarReadouts->at(QStringLiteral("mem")), MenuBarReadout::standard);
    EXPECT_EQ(prefs.networkLabelStyle, NetworkLabelStyle::arrows); // the match is case-sensitive
    EXPECT_FALSE(prefs.temperatureUnit.has_value());               // its own decoding fails
    EXPECT_EQ(prefs.clockLayout, ClockLayout::dateTime);            // never fails
    EXPECT_EQ(prefs.dashboardShortcut, DashboardShortcut::controlOptionCommandS);

    // Null leaves these three fields empty, unlike a present but unknown value, which gives a
    // fallback. Code that reads them can thus tell "never chosen" from "chosen but not
    // understood".
    Prefs absent = decode(R"({"menuBarChartStyle": null, "clockLayout": null, "networkLabelStyle": null})");
    EXPECT_FALSE(absent.menuBarChartStyle.has_value());
    EXPECT_FALSE(absent.clockLayout.has_value());
    EXPECT_FALSE(absent.networkLabelStyle.has_value());
    EXPECT_EQ(decode(R"({"networkLabelStyle": "letters"})").networkLabelStyle, NetworkLabelStyle::letters);
}

TEST(Prefs, OneBadElementDropsTheWholeListOrMap) {
    // Paris lacks its time zone and the mem size has one number where two are needed. Tokyo and
    // the cpu size are valid but go with them, while showSeconds, outside both containers, is
    // still read.
    Prefs prefs = decode(R"({"worldClocks": [{"name": "Tokyo", "timeZone": "Asia/Tokyo"}, {"name": "Paris"}],
        "panelSizes": {"cpu": [400, 500], "mem": [1]}, "showSeconds": false})");
    EXPECT_FALSE(prefs.worldClocks.has_value());
    EXPECT_FALSE(prefs.panelSizes.has_value());
    EXPECT_FALSE(prefs.showSeconds);

    // The keys of the clock stand in the opposite order to the test above, since they are found by
    // name. The size mixes an integer with a real, and both are read as reals.
    Prefs good = decode(R"({"worldClocks": [{"timeZone": "Asia/Tokyo", "name": "Tokyo"}],
        "panelSizes": {"cpu": [400, 500.5]}})");
    ASSERT_TRUE(good.worldClocks.has_value());
    EXPECT_EQ(good.worldClocks->front(), (WorldClockCity{QStringLiteral("Tokyo"), QStringLiteral("Asia/Tokyo")}));
    EXPECT_EQ(good.panelSizes->at(QStringLiteral("cpu")), (PanelSize{400, 500.5}));
    // The arrow needs the list to be present, so this also tells an empty list apart from an
    // absent one, which leaves the optional without a value.
    EXPECT_TRUE(decode(R"({"worldClocks": []})").worldClocks->empty()); // empty means no clocks
}

TEST(Prefs, RoundTripKeepsEveryField) {
    Prefs prefs;
    prefs.panelLayout = PanelLayout::tiles;
    prefs.showSeconds = false;
    prefs.notifyThermal = true;
    prefs.aiThreshold = 70;
    prefs.menuBarChartStyle = MenuBarChartStyle::bars;
    prefs.menuBarChartStyles = std::map<QString, MenuBarChartStyle>{{QStringLiteral("cpu"), MenuBarChartStyle::cores}};
    prefs.networkLabelStyle = NetworkLabelStyle::letters;
    prefs.temperatureUnit = TemperatureUnit::fahrenheit;
    prefs.menuBarSpacing = 6;
    prefs.menuBarReadouts = std::map<QString, MenuBarReadout>{{QStringLiteral("dsk"), MenuBarReadout::diskFree}};
    prefs.clockLayout = ClockLayout::stacked;
    prefs.clockShowsAMPM = false;
    prefs.dashboardShortcut = DashboardShortcut::off;
    prefs.worldClocks = std::vector<WorldClockCity>{{QStringLiteral("Oslo"), QStringLiteral("Europe/Oslo")}};
    prefs.panelSizes = std::map<QString, PanelSize>{{QStringLiteral("net"), PanelSize{380, 420}}};
    prefs.claudeMonthlyBudget = 50.5;
    // The settings hold only defaults but are present, and that must survive: an empty optional
    // would not compare equal, and the alerts would then be derived from the earlier switches
    // again.
    prefs.notificationSettings = NotificationSettings{};
    // The object goes through its text form and not straight back into fromJson, so whatever is
    // lost in writing or parsing numbers and strings shows up in the comparison.
    auto back = Prefs::fromJson(Json::parse(prefs.toJson().dump()));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, prefs);
}

TEST(Prefs, NonFiniteNumbersAreWrittenAsTheirDefaults) {
    Prefs prefs;
    prefs.claudeMonthlyBudget = std::numeric_limits<double>::quiet_NaN();
    prefs.codexMonthlyBudget = std::numeric_limits<double>::infinity();
    prefs.menuBarSpacing = std::numeric_limits<double>::quiet_NaN();
    // One size is unusable and one is fine. The writer leaves out only the bad entry, although the
    // reader would give up the whole map over one bad element, so mem is still there after the
    // next load.
    prefs.panelSizes = std::map<QString, PanelSize>{
        {QStringLiteral("cpu"), PanelSize{std::numeric_limits<double>::infinity(), 300}},
        {QStringLiteral("mem"), PanelSize{300, 400}}};
    Json encoded = prefs.toJson();
    const std::string text = encoded.dump();
    EXPECT_EQ(text.find("null"), std::string::npos) << text;
    EXPECT_EQ(encoded["claudeMonthlyBudget"], 0.0);
    EXPECT_EQ(encoded["codexMonthlyBudget"], 0.0);
    // The spacing is optional, so a value that JSON cannot express is written as no key at all.
    // The two budgets are always written and become 0 instead.
    EXPECT_FALSE(encoded.contains("menuBarSpacing"));
    EXPECT_FALSE(encoded["panelSizes"].contains("cpu"));
    EXPECT_TRUE(encoded["panelSizes"].contains("mem"));
}

TEST(Prefs, EffectiveAlertSettingsCarryTheEarlierSwitches) {
    Prefs prefs;
    prefs.notifyClaude = true;
    prefs.aiThreshold = 70;
    prefs.notifyBattery = true;
    // With no notification settings stored, the rules are built from the older switches. The main
    // switch stays off all the same, so having notifyClaude or notifyBattery set turns on rules
    // but not the alerts as a whole.
    NotificationSettings settings = prefs.effectiveNotificationSettings();
    EXPECT_FALSE(settings.enabled);
    EXPECT_EQ(settings.cooldownMinutes, 30);
    EXPECT_EQ(settings.quietStartHour, 22);
    EXPECT_EQ(settings.quietEndHour, 8);
    ASSERT_EQ(settings.rules.size(), 10u);
    for (NotificationKind kind : allNotificationKinds) {
        const NotificationRuleSettings& rule = settings.rules.at(rawValue(kind));
        // notifyClaude governs the limit rules of both Claude and Codex, and aiThreshold becomes
        // their threshold, 70 here. The battery rule is only switched on; it and the other kinds
        // keep their default thresholds.
        const bool limit = kind == NotificationKind::claudeLimit || kind == NotificationKind::codexLimit;
        EXPECT_EQ(rule.enabled, limit || kind == NotificationKind::battery) << rawValue(kind).toStdString();
        EXPECT_DOUBLE_EQ(rule.threshold, limit ? 70.0 : defaultThreshold(kind));
        EXPECT_DOUBLE_EQ(rule.durationSeconds, 30);
    }

    // Once settings are present they are returned unchanged, with nothing merged in.
    prefs.notificationSettings = NotificationSettings{};
    prefs.notificationSettings->cooldownMinutes = 5;
    EXPECT_EQ(prefs.effectiveNotificationSettings(), *prefs.notificationSettings); // earlier switches ignored
}

TEST(MenuBarChoices, ReadoutTitlesAndLabels) {
    // The title of the standard readout depends on the module it is shown for, so the same value
    // has three different texts in these lines.
    EXPECT_EQ(readoutTitle(MenuBarReadout::standard, ModuleID::bat), QStringLiteral("Charge"));
    EXPECT_EQ(readoutTitle(MenuBarReadout::standard, ModuleID::cpu), QStringLiteral("Standard"));
    EXPECT_EQ(readoutTitle(MenuBarReadout::standard, ModuleID::mem), QStringLiteral("Pressure"));
    EXPECT_EQ(readoutTitle(MenuBarReadout::batteryTime, ModuleID::bat), QStringLiteral("Time left"));
    EXPECT_EQ(upLabel(NetworkLabelStyle::arrows), QStringLiteral("↑"));
    EXPECT_EQ(downLabel(NetworkLabelStyle::letters), QStringLiteral("D"));
    EXPECT_EQ(defaultDisplayMode(ModuleID::net), MenuBarDisplayMode::numbers);
    EXPECT_EQ(defaultDisplayMode(ModuleID::cpu), MenuBarDisplayMode::numbersAndChart);
    EXPECT_TRUE(offersChartStyles(ModuleID::diskIO));
    EXPECT_FALSE(offersChartStyles(ModuleID::dsk));
}
