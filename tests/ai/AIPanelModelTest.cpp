// The AI panel model from fixture snapshots: loading and empty readings, Claude Code with priced
// and unpriced models, Codex limit windows that are fresh, stale and reset, months with and
// without a budget, a day without spend, the unpriced note, the polling note and figures that are
// not numbers.
#include "AIPanelFixtures.h"
#include "support/NonFinite.h"
#include "support/TestSupport.h"

#include "ai/panels/AIDepthContent.h"
#include "ai/panels/AIFigures.h"
#include "ai/panels/AIPanelModel.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <limits>

using namespace kestrevane;

namespace {

class AIPanelModelTest : public ::testing::Test {
protected:
    testsupport::ScopedTimeZone zone{"UTC"};
    testsupport::ScopedEnv locale{"LC_ALL", QStringLiteral("en_US.UTF-8")};
    Date now = Date::fromQDateTime(QDateTime(QDate(2026, 3, 14), QTime(10, 0), Qt::UTC));
    ClaudeSnapshot claude;
    CodexSnapshot codex = CodexSnapshot::empty();
    std::vector<double> ring;
    Prefs prefs;
    AITab tab = AITab::limits;

    AIPanelModel build(ModuleID module) const {
        return buildAIPanelModel(AIPanelInputs{module, claude, codex, ring, tab, prefs, now, AICalendar{}});
    }
};

} // namespace

TEST_F(AIPanelModelTest, WhileLoadingOnlyTheLoadingNoticesShow) {
    for (const ModuleID module : {ModuleID::cc, ModuleID::cx}) {
        const AIPanelModel model = build(module);
        SCOPED_TRACE(model.title.toStdString());
        EXPECT_TRUE(model.limits.loading);
        EXPECT_FALSE(model.limits.topNotice);
        EXPECT_FALSE(model.limits.session);
        EXPECT_TRUE(model.limits.tiles.empty());
        EXPECT_FALSE(model.limits.activity);
        EXPECT_EQ(model.costs.branch, AICostsBranch::loading);
    }
    EXPECT_EQ(*build(ModuleID::cc).limits.loadingNotice,
              QStringLiteral("Reading ~/.claude usage\u2026 (first scan can take a moment)"));
    EXPECT_EQ(build(ModuleID::cx).costs.loadingText, QStringLiteral("Reading local Codex usage\u2026"));
    // Even a snapshot whose cost flags are set shows only the loading card while scanning.
    claude.costMTDAvailable = true;
    EXPECT_EQ(build(ModuleID::cc).costs.branch, AICostsBranch::loading);
}

TEST_F(AIPanelModelTest, NoDataYetAfterTheScan) {
    claude.scanComplete = true;
    codex.scanComplete = true;
    const AIPanelModel cc = build(ModuleID::cc);
    EXPECT_EQ(cc.chip, QStringLiteral("LOCAL USAGE"));
    EXPECT_EQ(*cc.limits.topNotice,
              QStringLiteral("Claude Code doesn't save plan limits on this computer, so Kestrevane shows token usage "
                             "and costs instead."));
    EXPECT_TRUE(cc.limits.projects.empty());
    EXPECT_TRUE(cc.limits.models.empty());
    ASSERT_EQ(cc.limits.tiles.size(), 3U);
    EXPECT_EQ(cc.limits.tiles[0].value, QStringLiteral("0"));
    EXPECT_EQ(cc.limits.tiles[1].value, QStringLiteral("\u2014"));
    EXPECT_EQ(cc.limits.tiles[1].accessibleValue, QStringLiteral("Cost unavailable"));
    EXPECT_EQ(cc.limits.tiles[2].value, QStringLiteral("0%"));
    EXPECT_FALSE(cc.limits.activity);
    EXPECT_EQ(cc.costs.branch, AICostsBranch::unavailable);
    EXPECT_TRUE(cc.costs.infoNote.startsWith(QStringLiteral("API-equivalent cost unavailable.")));

    const AIPanelModel cx = build(ModuleID::cx);
    EXPECT_FALSE(cx.chip);
    EXPECT_EQ(*cx.limits.topNotice, QStringLiteral("No rate-limit reading in recent Codex sessions. Limits appear "
                                                   "after your next Codex turn."));
    EXPECT_FALSE(cx.limits.session);
    EXPECT_EQ(cx.limits.tiles[2].value, QStringLiteral("\u2014"));  // no cache figure from the reader
    EXPECT_TRUE(cx.costs.infoNote.contains(QStringLiteral("this computer\u2019s Codex session logs")));
    codex.planLabel = QStringLiteral("\u2014");
    EXPECT_FALSE(build(ModuleID::cx).chip);
}

TEST_F(AIPanelModelTest, ClaudeWithPricedAndUnpricedModels) {
    claude = aifixtures::claudeMonth(3, 3, 14, true);
    const AIPanelModel model = build(ModuleID::cc);
    const AILimitsModel& limits = model.limits;
    ASSERT_EQ(limits.projects.size(), 3U);
    EXPECT_EQ(limits.projects[0].share, 48);
    EXPECT_EQ(limits.projects[0].tokens, QStringLiteral("400K"));
    ASSERT_EQ(limits.models.size(), 3U);
    EXPECT_EQ(limits.models[0].share, QStringLiteral("60%"));
    EXPECT_EQ(limits.models[0].tokens, QStringLiteral("1.00M"));
    EXPECT_EQ(limits.models[1].color, AIColor::acc2);
    EXPECT_EQ(limits.models[2].color, AIColor::warn);
    EXPECT_EQ(limits.tiles[0].value, QStringLiteral("1.23M"));
    EXPECT_EQ(limits.tiles[1].value, QStringLiteral("$4.20"));
    EXPECT_EQ(limits.tiles[1].help, QStringLiteral("API-equivalent estimate in USD, not your subscription bill."));
    EXPECT_EQ(limits.tiles[2].value, QStringLiteral("72%"));
    ASSERT_TRUE(limits.activity);
    EXPECT_EQ(limits.activity->samples.size(), 38U);
    EXPECT_FALSE(limits.activity->slotCount);

    const AICostsModel& costs = model.costs;
    ASSERT_EQ(costs.branch, AICostsBranch::costs);
    EXPECT_EQ(costs.tiles[0].value, QStringLiteral("$4.20"));
    EXPECT_EQ(costs.tiles[1].value, QStringLiteral("$123.45"));
    EXPECT_EQ(costs.tiles[2].label, QStringLiteral("Projected\nMarch"));
    // 123.45 over 13 days 10 hours, carried over 31 days.
    EXPECT_EQ(costs.tiles[2].value, QStringLiteral("$285.24"));
    EXPECT_EQ(*costs.unpricedNote,
              QStringLiteral("This month's costs leave out 250K tokens from Haiku 4.5, which Kestrevane has no price "
                             "for yet, so they read low."));
    const AIDepthContent depth = aiDepthContent(costs.depth, std::nullopt);
    ASSERT_EQ(depth.models.size(), 3U);
    EXPECT_EQ(depth.models[0].cost, QStringLiteral("$80.00"));
    EXPECT_EQ(depth.models[2].cost, QStringLiteral("Cost unavailable"));
    EXPECT_EQ(*depth.modelHeader, QStringLiteral("Cost by model \u00B7 month to date"));
    EXPECT_EQ(depth.comparisons[1].title, QStringLiteral("WEEKLY COMPARISON"));
    EXPECT_EQ(depth.comparisons[1].previous.cost, QStringLiteral("Cost unavailable"));
    EXPECT_EQ(depth.comparisons[1].current.cost, QStringLiteral("$38.50"));
    ASSERT_EQ(costs.insights.size(), 3U);
    EXPECT_EQ(costs.insights[2].value, QStringLiteral("project-1"));
    EXPECT_TRUE(costs.infoNote.startsWith(QStringLiteral("API-equivalent estimate in USD, based on this computer")));
    EXPECT_FALSE(costs.olderSessions);
    claude.readingOlderSessions = true;
    EXPECT_TRUE(build(ModuleID::cc).costs.olderSessions);
}

TEST_F(AIPanelModelTest, UnpricedNoteNamesThreeModelsAtMost) {
    struct Case {
        QStringList models;
        std::optional<QString> list;
    };
    const QString a = QStringLiteral("a"), b = QStringLiteral("b"), c = QStringLiteral("c");
    const Case cases[] = {
        {{}, std::nullopt},
        {{a}, a},
        {{a, b, c}, QStringLiteral("a, b, and c")},
        {{a, b, c, QStringLiteral("d"), QStringLiteral("e")}, QStringLiteral("a, b, and c and others")},
    };
    for (const Case& test : cases) {
        const auto note = aiUnpricedNote(test.models, 1500);
        ASSERT_EQ(note.has_value(), test.list.has_value()) << test.models.join(',').toStdString();
        if (note) {
            EXPECT_EQ(*note, QStringLiteral("This month's costs leave out 2K tokens from %1, which Kestrevane has no "
                                            "price for yet, so they read low.")
                                 .arg(*test.list));
        }
    }
}

TEST_F(AIPanelModelTest, CodexFreshStaleAndResetWindows) {
    codex = aifixtures::codexFresh(now);
    AILimitsModel fresh = build(ModuleID::cx).limits;
    EXPECT_FALSE(fresh.banner);
    ASSERT_TRUE(fresh.session && fresh.weekly);
    EXPECT_EQ(fresh.session->title, QStringLiteral("SESSION \u00B7 5H WINDOW"));
    EXPECT_EQ(fresh.session->resetText, QStringLiteral("resets in 2h 15m"));
    EXPECT_EQ(fresh.session->figure, QStringLiteral("42%"));
    EXPECT_EQ(fresh.session->burn, QStringLiteral("\u25B2 14.5%/hr"));
    EXPECT_EQ(fresh.session->burnColor, AIColor::warn);
    {
        // The burn rate keeps its full stop in a locale with a decimal comma.
        const testsupport::ScopedLocale german{QLocale(QLocale::German, QLocale::Germany)};
        EXPECT_EQ(build(ModuleID::cx).limits.session->burn, QStringLiteral("\u25B2 14.5%/hr"));
    }
    // 42 + 14.5 × 2.25 = 74.6: under the cap.
    EXPECT_EQ(fresh.session->pace, QStringLiteral("On pace to clear this window at 75% \u2014 under the cap"));
    EXPECT_EQ(fresh.weekly->resetText, QStringLiteral("resets in 3d 4h"));
    EXPECT_EQ(fresh.weekly->figure, QStringLiteral("71%"));
    EXPECT_EQ(fresh.weekly->meter.color, AIColor::warn);
    ASSERT_EQ(fresh.tasks.size(), 3U);
    EXPECT_EQ(fresh.tasks[1].color, AIColor::sub);
    EXPECT_EQ(fresh.tasks[1].duration, QStringLiteral("\u2014"));
    EXPECT_EQ(fresh.tasks[2].statusText, QStringLiteral("Done"));

    codex = aifixtures::codexStale(now);
    const AILimitsModel stale = build(ModuleID::cx).limits;
    EXPECT_EQ(stale.banner, (AIBanner{QStringLiteral("Reading from 3h ago \u2014 not live"), false}));
    EXPECT_FALSE(stale.session->burn);
    EXPECT_TRUE(stale.session->pace);
    codex.dataAge.clear();
    EXPECT_EQ(build(ModuleID::cx).limits.banner->text, QStringLiteral("Reading from over a day ago \u2014 not live"));

    codex = aifixtures::codexReset(now);
    const AILimitsModel reset = build(ModuleID::cx).limits;
    ASSERT_TRUE(reset.banner);
    EXPECT_TRUE(reset.banner->reset);
    EXPECT_EQ(reset.banner->text, QStringLiteral("Reset at 9:59\u202FAM \u2014 no Codex activity on this computer "
                                                 "since, so current usage is unknown."));
    EXPECT_EQ(reset.session->resetText, QStringLiteral("reset at 9:59\u202FAM"));
    EXPECT_TRUE(reset.session->dimmed);
    EXPECT_EQ(reset.session->beforeReset, QStringLiteral("before the reset"));
    EXPECT_FALSE(reset.session->burn);
    EXPECT_FALSE(reset.session->pace);
    // Without a weekly limit the second card reads n/a, an empty meter and a dash.
    EXPECT_EQ(reset.weekly->resetText, QStringLiteral("n/a"));
    EXPECT_EQ(reset.weekly->meter.pct, 0);
    EXPECT_EQ(reset.weekly->figure, QStringLiteral("\u2014"));

    // A reset on an earlier day names its date: a bare time would read as today's.
    codex.sessionResetAt = Date::fromQDateTime(QDateTime(QDate(2026, 2, 17), QTime(12, 21), Qt::UTC));
    const AILimitsModel weeksAgo = build(ModuleID::cx).limits;
    ASSERT_TRUE(weeksAgo.banner);
    EXPECT_EQ(weeksAgo.banner->text, QStringLiteral("Reset at Feb 17, 12:21\u202FPM \u2014 no Codex activity on this "
                                                    "computer since, so current usage is unknown."));
    EXPECT_EQ(weeksAgo.session->resetText, QStringLiteral("reset at Feb 17, 12:21\u202FPM"));
}

TEST(AIResetMoment, TheTimeAloneOnlyOnTheSameDay) {
    const auto at = [](int y, int m, int d, int h, int min) {
        return Date::fromQDateTime(QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC));
    };
    const Date now = at(2026, 3, 14, 10, 0);
    struct Case {
        Date reset;
        const char* locale;
        const char* zone;
        QString text;
    };
    const Case cases[] = {
        {at(2026, 3, 14, 9, 59), "en_US", "UTC", "9:59\u202FAM"},
        {at(2026, 3, 14, 0, 0), "en_US", "UTC", "12:00\u202FAM"},           // today's first minute
        {at(2026, 3, 13, 23, 59), "en_US", "UTC", "Mar 13, 11:59\u202FPM"}, // yesterday's last
        {at(2026, 2, 17, 12, 21), "en_US", "UTC", "Feb 17, 12:21\u202FPM"}, // weeks ago
        {at(2025, 12, 3, 12, 21), "en_US", "UTC", "Dec 3, 2025, 12:21\u202FPM"}, // another year
        {at(2026, 3, 14, 10, 5), "en_US", "UTC", "10:05\u202FAM"},          // later today
        // The day is the zone's: 16:00 UTC on the 13th is 01:00 on the 14th in Tokyo, where it is
        // 19:00 now; 06:00 UTC on the 14th is 23:00 on the 13th in Los Angeles, where it is 03:00.
        {at(2026, 3, 13, 16, 0), "en_US", "Asia/Tokyo", "1:00\u202FAM"},
        {at(2026, 3, 13, 16, 0), "en_US", "UTC", "Mar 13, 4:00\u202FPM"},
        {at(2026, 3, 14, 6, 0), "en_US", "America/Los_Angeles", "Mar 13, 11:00\u202FPM"},
        {at(2026, 3, 14, 6, 0), "en_US", "UTC", "6:00\u202FAM"},
        // In the locale's own order and clock.
        {at(2026, 2, 17, 12, 21), "de_DE", "UTC", "17. Feb., 12:21"},
        {at(2026, 3, 14, 9, 59), "de_DE", "UTC", "09:59"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(aiResetMomentText(c.reset, now, QString::fromLatin1(c.locale), QString::fromLatin1(c.zone)), c.text)
            << c.locale << " " << c.zone << " " << c.text.toStdString();
    }
}

TEST_F(AIPanelModelTest, SessionWindowLengthsAndLevels) {
    codex = aifixtures::codexFresh(now);
    codex.hasWeeklyLimit = false;
    struct Case {
        int minutes;
        QString title;
        bool weeklyCard;
    };
    const Case cases[] = {
        {300, QStringLiteral("SESSION \u00B7 5H WINDOW"), true},
        {2880, QStringLiteral("LIMIT \u00B7 2D WINDOW"), true},
        {8639, QStringLiteral("LIMIT \u00B7 8639M WINDOW"), true},
        {10080, QStringLiteral("WEEKLY LIMIT"), false},
    };
    for (const Case& test : cases) {
        codex.sessionWindowMin = test.minutes;
        const AILimitsModel model = build(ModuleID::cx).limits;
        EXPECT_EQ(model.session->title, test.title);
        EXPECT_EQ(model.weekly.has_value(), test.weeklyCard) << test.minutes;
    }
    for (const auto& [minutes, label] : std::vector<std::pair<int, QString>>{
             {1440, QStringLiteral("1D WINDOW")}, {1500, QStringLiteral("25H WINDOW")},
             {45, QStringLiteral("45M WINDOW")}, {0, QStringLiteral("0H WINDOW")}}) {
        EXPECT_EQ(aiWindowLabel(minutes), label);
    }
    for (const auto& [pct, color] : std::vector<std::pair<double, AIColor>>{
             {64.9, AIColor::accent}, {65, AIColor::warn}, {85, AIColor::bad}, {notANumber, AIColor::accent}}) {
        EXPECT_EQ(levelColor(pct), color) << pct;
    }
    codex.sessionWindowMin = 300;
    for (const auto& [burn, color] : std::vector<std::pair<double, std::optional<AIColor>>>{
             {12.0, AIColor::sub}, {12.1, AIColor::warn}, {0, std::nullopt}}) {
        codex.burnPctPerHour = burn;
        const AISessionCard card = *build(ModuleID::cx).limits.session;
        EXPECT_EQ(card.burn.has_value(), color.has_value()) << burn;
        if (color) {
            EXPECT_EQ(card.burnColor, *color) << burn;
        }
    }
    codex.sessionResetAt.reset();
    EXPECT_EQ(build(ModuleID::cx).limits.session->resetText, QStringLiteral("reset unknown"));
    EXPECT_FALSE(build(ModuleID::cx).limits.session->dimmed);
}

TEST_F(AIPanelModelTest, CodexActivityComesFromTheLimitRing) {
    codex = aifixtures::codexFresh(now);
    ring = {10, 20};
    const AILimitsModel model = build(ModuleID::cx).limits;
    ASSERT_TRUE(model.activity);
    EXPECT_EQ(model.activity->scale, 100);
    EXPECT_EQ(model.activity->slotCount, 38);
    ring = {10};
    EXPECT_FALSE(build(ModuleID::cx).limits.activity);
    // Claude Code: the last 38 of its activity, scaled to at least 1.
    claude = aifixtures::claudeMonth();
    claude.sessionActivity.assign(50, 0.4);
    claude.sessionActivity.back() = 0.2;
    const AIActivity activity = *build(ModuleID::cc).limits.activity;
    EXPECT_EQ(activity.samples.size(), 38U);
    EXPECT_EQ(activity.samples.back(), 0.2);
    EXPECT_EQ(activity.scale, 1);
}

TEST_F(AIPanelModelTest, MonthWithAndWithoutBudget) {
    claude = aifixtures::claudeMonth();
    EXPECT_FALSE(build(ModuleID::cc).costs.budget);
    struct Case {
        Date at;
        double spent;
        double budget;
        QString pace;
        AIColor paceColor;
        AIColor meterColor;
        double fill;
    };
    const Date early = Date::fromQDateTime(QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC));
    const Case cases[] = {
        {now, 100, 300, QStringLiteral("On pace \u00B7 projected $231 of $300"), AIColor::good, AIColor::good, 100.0 / 3},
        {now, 100, 200, QStringLiteral("Over pace \u00B7 projected $231 \u2014 16% over budget"), AIColor::warn,
         AIColor::good, 50},
        {now, 160, 200, QStringLiteral("Over pace \u00B7 projected $370 \u2014 85% over budget"), AIColor::warn,
         AIColor::warn, 80},
        {now, 250, 2, QStringLiteral("Over pace \u00B7 projected $578 \u2014 over 9,999% above budget"), AIColor::warn,
         AIColor::bad, 100},
        {early, 40, 100, QStringLiteral("Early in the month \u00B7 $40 spent so far"), AIColor::good, AIColor::good, 40},
        {early, 120, 100, QStringLiteral("Over budget already \u00B7 $120 spent \u2014 20% over budget"), AIColor::warn,
         AIColor::bad, 100},
    };
    for (const Case& test : cases) {
        now = test.at;
        claude.costMTD = test.spent;
        prefs.claudeMonthlyBudget = test.budget;
        const AICostsModel costs = build(ModuleID::cc).costs;
        ASSERT_TRUE(costs.budget) << test.pace.toStdString();
        EXPECT_EQ(costs.budget->pace, test.pace);
        EXPECT_EQ(costs.budget->paceColor, test.paceColor);
        EXPECT_EQ(costs.budget->meterColor, test.meterColor) << test.pace.toStdString();
        EXPECT_NEAR(costs.budget->fillPct, test.fill, 1e-9);
    }
    // Early in the month the projection is not shown.
    EXPECT_EQ(build(ModuleID::cc).costs.tiles[2].value, QStringLiteral("\u2014"));
    EXPECT_TRUE(build(ModuleID::cc).costs.tiles[2].help.startsWith(QStringLiteral("Projections start on the 4th")));
    prefs.claudeMonthlyBudget = 0;
    EXPECT_FALSE(build(ModuleID::cc).costs.budget);
}

TEST_F(AIPanelModelTest, DayWithNoSpend) {
    codex = aifixtures::codexFresh(now);
    codex.costToday = 0;
    codex.tokensToday = 0;
    codex.dailySpend.assign(14, 0.0);
    codex.dailySpendLeavesOut = true;
    const AIPanelModel model = build(ModuleID::cx);
    EXPECT_EQ(model.limits.tiles[1].value, QStringLiteral("$0.00"));
    EXPECT_EQ(model.costs.tiles[0].value, QStringLiteral("$0.00"));
    ASSERT_TRUE(model.costs.daily);
    EXPECT_EQ(model.costs.daily->firstLabel, QStringLiteral("Mar 1"));
    EXPECT_EQ(model.costs.daily->lastLabel, QStringLiteral("today"));
    EXPECT_TRUE(model.costs.daily->leavesOut);
    // No biggest day among zeros, and no top project for Codex: only the top model.
    ASSERT_EQ(model.costs.insights.size(), 1U);
    EXPECT_EQ(model.costs.insights[0].iconKey, QStringLiteral("cpu"));
    codex.dailySpendComplete = false;
    EXPECT_FALSE(build(ModuleID::cx).costs.daily);
}

TEST_F(AIPanelModelTest, FiguresThatAreNotNumbersShowADash) {
    codex = aifixtures::codexFresh(now);
    codex.sessionPct = notANumber;
    codex.weeklyPct = infinity;
    codex.burnPctPerHour = notANumber;
    codex.tokensToday = infinity;
    codex.costToday = notANumber;
    codex.costMTD = -0.001;
    codex.cacheHitPct = notANumber;
    codex.models[0].pct = notANumber;
    const AIPanelModel model = build(ModuleID::cx);
    const QString dash = QStringLiteral("\u2014");
    EXPECT_EQ(model.limits.session->figure, dash);
    EXPECT_EQ(model.limits.weekly->figure, dash);
    EXPECT_EQ(model.limits.session->meter.pct, 0);  // an empty meter, not a full one
    EXPECT_EQ(model.limits.weekly->meter.pct, 0);
    EXPECT_FALSE(model.limits.session->burn);
    EXPECT_EQ(model.limits.tiles[0].value, dash);
    EXPECT_EQ(model.limits.tiles[1].value, dash);
    EXPECT_EQ(model.limits.tiles[2].value, dash);
    EXPECT_EQ(model.limits.models[0].share, dash);
    EXPECT_EQ(model.costs.tiles[1].value, QStringLiteral("$0.00"));  // never "$-0.00"
    prefs.codexMonthlyBudget = 50;
    codex.costMTD = notANumber;
    const AICostsModel costs = build(ModuleID::cx).costs;
    EXPECT_EQ(costs.tiles[1].value, dash);
    EXPECT_EQ(costs.tiles[2].value, dash);
    EXPECT_EQ(costs.budget->fillPct, 0);
    for (const AITile& tile : costs.tiles) {
        for (const char* bad : {"nan", "inf", "-0"}) {
            EXPECT_FALSE(tile.value.contains(QLatin1String(bad), Qt::CaseInsensitive)) << tile.value.toStdString();
        }
    }
}

TEST_F(AIPanelModelTest, PollingNoteShowsTheIntervalTheReaderUses) {
    struct Case {
        ModuleID module;
        qint64 seconds;
        QString note;
    };
    const Case cases[] = {
        {ModuleID::cc, 2, QStringLiteral("Polled from the Claude Code CLI every 2s.")},
        {ModuleID::cx, 5, QStringLiteral("Polled from the Codex CLI every 5s.")},
        {ModuleID::cc, 0, QStringLiteral("Polled from the Claude Code CLI every 1s.")},
        {ModuleID::cx, -7, QStringLiteral("Polled from the Codex CLI every 1s.")},
    };
    for (const Case& test : cases) {
        prefs.claudePollSeconds = test.seconds;
        prefs.codexPollSeconds = test.seconds;
        EXPECT_EQ(build(test.module).pollingNote, test.note);
    }
}

TEST_F(AIPanelModelTest, ProjectShareAndDepthPicker) {
    for (const auto& [detail, share] : std::vector<std::pair<QString, double>>{
             {QStringLiteral("42%"), 42}, {QStringLiteral("12.5%"), 12.5}, {QString(), 0},
             {QStringLiteral(" 42%"), 0}, {QStringLiteral("n/a"), 0}, {QStringLiteral("1,5%"), 0}}) {
        EXPECT_EQ(aiProjectShare(detail), share) << detail.toStdString();
    }
    AIDepthData data = buildAIPanelModel(AIPanelInputs{ModuleID::cc, aifixtures::claudeMonth(), codex, ring, tab,
                                                       prefs, now, AICalendar{}})
                           .costs.depth;
    EXPECT_EQ(aiDepthContent(data, std::nullopt).shownProject, QStringLiteral("project-1"));
    EXPECT_EQ(aiDepthContent(data, QStringLiteral("project-2")).shownProject, QStringLiteral("project-2"));
    EXPECT_EQ(aiDepthContent(data, QStringLiteral("gone")).shownProject, QStringLiteral("project-1"));
    const AIProjectCard card = *aiDepthContent(data, QStringLiteral("project-2")).projectCard;
    EXPECT_EQ(card.rows[0].name, QStringLiteral("Total"));
    EXPECT_EQ(card.rows[0].cost, QStringLiteral("$20.00"));
    EXPECT_EQ(card.provenance, QStringLiteral("API-equivalent estimate"));
    AIModelCost recorded = data.modelCosts[0];
    recorded.tokens = AITokenBreakdown{1000, 2000, 1000, 1000};
    EXPECT_EQ(aiTokenFigure(recorded), 5000);
    recorded.recordedTokens = 1200;
    EXPECT_EQ(aiTokenFigure(recorded), 1200);
    EXPECT_FALSE(aiDepthContent(AIDepthData{}, std::nullopt).modelHeader);
}
