// Alert kinds and settings: tolerant reading, effective rules, quiet hours and value texts.
#include "core/Date.h"
#include "core/NotificationSettings.h"
#include "core/TemperatureUnit.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace kestrevane;

namespace {
// A failed decode is recorded as a test failure, and the defaults returned by value_or let the
// caller go on without touching an empty optional.
NotificationSettings read(const char* text) {
    auto settings = NotificationSettings::fromJson(Json::parse(text));
    EXPECT_TRUE(settings.has_value());
    return settings.value_or(NotificationSettings{});
}

// The date is fixed in June because the zone check in QuietHours relies on summer time.
Date at(int hour, int minute) {
    return Date::fromQDateTime(QDateTime(QDate(2024, 6, 1), QTime(hour, minute), QTimeZone::utc()));
}
} // namespace

TEST(NotificationSettings, BadFieldsTakeDefaultsAndBadRulesAreDropped) {
    // The threshold is out of range and the other two fields of the rule are missing: 250 becomes
    // 100, enabled becomes false and the duration becomes 30. The rest of the settings come from
    // defaults.
    NotificationSettings settings = read(R"({"rules": {"cpu": {"threshold": 250}}})");
    EXPECT_FALSE(settings.enabled);
    EXPECT_EQ(settings.cooldownMinutes, 30);
    EXPECT_FALSE(settings.quietHoursEnabled);
    EXPECT_EQ(settings.quietStartHour, 22);
    EXPECT_EQ(settings.quietEndHour, 8);
    EXPECT_EQ(settings.rule(NotificationKind::cpu), (NotificationRuleSettings{false, 100, 30}));

    // Each field is judged alone. The string "yes" is no boolean and 12.5 is no whole number, so
    // both give way to defaults, while the valid start hour 3 beside them is kept.
    NotificationSettings mixed = read(R"({"enabled": "yes", "cooldownMinutes": 12.5, "quietStartHour": 3,
        "rules": {"memory": {"enabled": true, "threshold": "80", "durationSeconds": -5},
                  "gpu": 42, "fan": {"enabled": true, "threshold": 10}}})");
    EXPECT_FALSE(mixed.enabled);
    EXPECT_EQ(mixed.cooldownMinutes, 30);
    EXPECT_EQ(mixed.quietStartHour, 3);
    // The stored rule and the effective one differ. The text "80" is stored as NaN and -5 as it
    // stands; rule() then turns NaN into the default for memory, which happens to be 80 too, and
    // raises the duration to 0.
    const NotificationRuleSettings& memory = mixed.rules.at(QStringLiteral("memory"));
    EXPECT_TRUE(memory.enabled);
    EXPECT_TRUE(std::isnan(memory.threshold));
    EXPECT_DOUBLE_EQ(memory.durationSeconds, -5);
    EXPECT_EQ(mixed.rule(NotificationKind::memory), (NotificationRuleSettings{true, 80, 0}));
    // A rule that is no object is dropped from the map, so rule() answers with the defaults of the
    // kind: off, 90, 30.
    EXPECT_EQ(mixed.rules.count(QStringLiteral("gpu")), 0u);
    EXPECT_EQ(mixed.rule(NotificationKind::gpu), (NotificationRuleSettings{false, 90, 30}));
    EXPECT_EQ(mixed.rules.count(QStringLiteral("fan")), 1u); // kept though it names no kind

    // A rules value of the wrong type empties the map without spoiling the fields next to it. Only
    // a top level that is no object makes the whole decode fail.
    NotificationSettings arrayRules = read(R"({"rules": [1], "quietHoursEnabled": true})");
    EXPECT_TRUE(arrayRules.rules.empty());
    EXPECT_TRUE(arrayRules.quietHoursEnabled);
    EXPECT_FALSE(NotificationSettings::fromJson(Json::parse("true")).has_value());
}

TEST(NotificationSettings, EffectiveRulesAreClampedIntoRange) {
    struct Case {
        NotificationKind kind;
        double stored;
        double expected;
    };
    // Finite values move to the nearer end of the range of their kind, so thermal 30 becomes 40
    // and 120 becomes 110. Infinity is not clamped to the upper end but replaced by the default,
    // 90 for gpu.
    const Case cases[] = {
        {NotificationKind::thermal, 30, 40},      {NotificationKind::thermal, 120, 110},
        {NotificationKind::network, 0.5, 1},      {NotificationKind::network, 5000, 1000},
        {NotificationKind::claudeBudget, 10, 50}, {NotificationKind::claudeBudget, 500, 200},
        {NotificationKind::battery, 2, 5},        {NotificationKind::cpu, 55, 55},
        {NotificationKind::gpu, std::numeric_limits<double>::infinity(), 90},
    };
    for (const Case& c : cases) {
        NotificationSettings settings;
        // The duration of 7200 is above the limit for each kind tried here, so it must come back
        // as 3600 whatever happens to the threshold.
        settings.rules[rawValue(c.kind)] = NotificationRuleSettings{true, c.stored, 7200};
        EXPECT_DOUBLE_EQ(settings.rule(c.kind).threshold, c.expected) << rawValue(c.kind).toStdString();
        EXPECT_DOUBLE_EQ(settings.rule(c.kind).durationSeconds, 3600);
    }
}

TEST(NotificationSettings, QuietHours) {
    NotificationSettings settings;
    settings.quietHoursEnabled = true;
    struct Case {
        qint64 start, end;
        int hour, minute;
        bool quiet;
    };
    // The start hour counts as quiet and the end hour does not, and 22 to 8 runs across midnight.
    // Equal hours mean the whole day. Hours outside 0 to 23 are clamped, not wrapped: -3 and 30
    // become 0 and 23, so 22:59 is quiet and 23:00 is not.
    const Case cases[] = {
        {22, 8, 21, 59, false}, {22, 8, 22, 0, true}, {22, 8, 7, 59, true}, {22, 8, 8, 0, false},
        {8, 8, 13, 0, true},    {1, 6, 5, 59, true},  {1, 6, 6, 0, false},  {-3, 30, 0, 0, true},
        {-3, 30, 22, 59, true}, {-3, 30, 23, 0, false},
    };
    for (const Case& c : cases) {
        settings.quietStartHour = c.start;
        settings.quietEndHour = c.end;
        EXPECT_EQ(settings.isQuietHour(at(c.hour, c.minute), QTimeZone::utc()), c.quiet)
            << c.start << "-" << c.end << " at " << c.hour << ":" << c.minute;
    }
    // Equal hours would cover the whole day, so a false result here can only come from the switch
    // being off.
    settings.quietHoursEnabled = false;
    settings.quietStartHour = 8;
    settings.quietEndHour = 8;
    EXPECT_FALSE(settings.isQuietHour(at(12, 0), QTimeZone::utc()));
    // The hour is taken in the given zone.
    settings.quietHoursEnabled = true;
    settings.quietStartHour = 22;
    // Berlin is two hours ahead of UTC in June, so 20:30 becomes 22:30, inside 22 to 8. Read in
    // UTC the hour would be 20 and not quiet.
    EXPECT_TRUE(settings.isQuietHour(at(20, 30), QTimeZone("Europe/Berlin")));
}

TEST(NotificationSettings, WritesEveryKeyAndRoundTrips) {
    NotificationSettings settings;
    settings.enabled = true;
    settings.cooldownMinutes = 15;
    settings.rules[QStringLiteral("cpu")] = NotificationRuleSettings{true, 250, 10};
    settings.rules[QStringLiteral("fan")] = NotificationRuleSettings{false, 3, 4};
    Json encoded = settings.toJson();
    // Comparing the text pins the key order and the number form as well as the values: the
    // thresholds and durations are reals and show as 250.0 and 10.0, the hours and the cooldown as
    // integers.
    EXPECT_EQ(encoded.dump(),
              R"({"enabled":true,"cooldownMinutes":15,"quietHoursEnabled":false,"quietStartHour":22,"quietEndHour":8,)"
              R"("rules":{"cpu":{"enabled":true,"threshold":250.0,"durationSeconds":10.0},)"
              R"("fan":{"enabled":false,"threshold":3.0,"durationSeconds":4.0}}})");
    EXPECT_EQ(NotificationSettings::fromJson(encoded), settings); // stored unclamped
}

TEST(NotificationKind, ValueTextsAndTable) {
    // Halves round away from zero, so 92.5 gives 93 and -0.5 gives -1.
    EXPECT_EQ(formatValue(NotificationKind::cpu, TemperatureUnit::celsius, 92.5), QStringLiteral("93%"));
    EXPECT_EQ(formatValue(NotificationKind::cpu, TemperatureUnit::celsius, -0.5), QStringLiteral("-1%"));
    EXPECT_EQ(formatValue(NotificationKind::network, TemperatureUnit::celsius, 19.4), QStringLiteral("19 MB/s"));
    EXPECT_EQ(formatValue(NotificationKind::thermal, TemperatureUnit::celsius, 84.6), QStringLiteral("85°C"));
    // The conversion comes before the rounding: 84.6 °C is 184.28 °F, shown as 184. Rounding to 85
    // °C first would give 185.
    EXPECT_EQ(formatValue(NotificationKind::thermal, TemperatureUnit::fahrenheit, 84.6), QStringLiteral("184°F"));
    EXPECT_EQ(formatValue(NotificationKind::battery, TemperatureUnit::celsius, std::nan("")), QStringLiteral("—"));
    // A finite value far too large to show gets the same dash as NaN, not a clamped number.
    EXPECT_EQ(formatValue(NotificationKind::claudeBudget, TemperatureUnit::celsius, 1e300), QStringLiteral("—"));

    EXPECT_EQ(title(NotificationKind::codexBudget), QStringLiteral("Codex budget pacing"));
    EXPECT_EQ(module(NotificationKind::thermal), ModuleID::sen);
    EXPECT_TRUE(isBudget(NotificationKind::claudeBudget));
    EXPECT_FALSE(isBudget(NotificationKind::claudeLimit));
    EXPECT_EQ(notificationKindFromRaw(u"codexLimit"), NotificationKind::codexLimit);
    EXPECT_FALSE(notificationKindFromRaw(u"fan").has_value());
}
