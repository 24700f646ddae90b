// A passed Codex reset is named the same way wherever it shows: the strip item's spoken text and
// reason, the dashboard's card and the Codex panel's cards and banner give the time alone on the
// reset's own day and its date on any other, so a reset days ago never reads as today's.
#include "DashboardFixture.h"

#include "ai/panels/AIPanelModel.h"
#include "core/AppState.h"
#include "core/MetricStore.h"
#include "panels/DashboardCards.h"
#include "panels/DashCard.h"
#include "strip/StripPresentation.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace kestrevane;

namespace {

// The fields are read as UTC, so the moment is the same whatever time zone the process runs in.
Date utc(int year, int month, int day, int hour, int minute) {
    return Date::fromQDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC));
}

// The card is found by its identity, so its place on the dashboard doesn't matter. Without one,
// the failure is recorded and an empty text returned, which lets the case run on to its other
// checks.
QString cardSub(const MetricStore& store, const AppState& state) {
    for (const DashCardSpec& card : dashboardCardSpecs(store, state, state.theme())) {
        if (card.identity() == QStringLiteral("cx")) {
            return card.sub;
        }
    }
    ADD_FAILURE() << "no Codex card";
    return {};
}

} // namespace

TEST(CodexResetTexts, APassedResetNamesItsDayEverywhereAndAComingOneNamesNoMoment) {
    // Zone and locale are set before any text is made, because the expected texts hold UTC clock
    // times and English month names. Two hours further east, 23:59 on 13 December would already be
    // 01:59 on the 14th and would lose its date.
    testsupport::ScopedTimeZone zone("UTC");
    testsupport::ScopedEnv locale("LC_ALL", QStringLiteral("en_US.UTF-8"));
    // Now is Monday 14 December 2026, 09:41 UTC.
    struct Case {
        const char* name;
        Date weeklyReset;
        const char* moment;  // the reset as every place names it; empty when it lies ahead
    };
    // The first minute of the 14th and the minute before it sit on either side of the rule: the
    // same day gives the time alone, the day before adds the date. The year joins in only when it
    // differs from the current one.
    const Case cases[] = {
        {"earlier today", utc(2026, 12, 14, 8, 41), "8:41\u202FAM"},
        {"today's first minute", utc(2026, 12, 14, 0, 0), "12:00\u202FAM"},
        {"yesterday's last minute", utc(2026, 12, 13, 23, 59), "Dec 13, 11:59\u202FPM"},
        {"ten days ago", utc(2026, 12, 4, 23, 9), "Dec 4, 11:09\u202FPM"},
        {"last year", utc(2025, 12, 7, 23, 9), "Dec 7, 2025, 11:09\u202FPM"},
        {"later today", utc(2026, 12, 14, 11, 9), ""},
        {"in three days", utc(2026, 12, 17, 23, 9), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MetricStore store{dashfixture::now(), nullptr};
        AppState state{false};
        panelfixtures::fillState(state);
        dashfixture::fillLaptop(store);
        // The snapshot is read back after fillLaptop and only its reset moment changed, so the 72
        // per cent expected below still comes from the fixture.
        CodexSnapshot codex = store.codex();
        codex.weeklyResetAt = c.weeklyReset;
        store.setCodex(codex);
        const QString moment = QString::fromUtf8(c.moment);

        const StripPresentation strip = StripPresentation::make(ModuleID::cx, store, state);
        const QString sub = cardSub(store, state);
        const Prefs prefs = state.prefs();
        // The panel gets the same changed snapshot and the store's own clock, so it judges past or
        // ahead from the values the strip and the card read.
        const AILimitsModel panel = buildAILimitsModel(
            AIPanelInputs{ModuleID::cx, store.claude(), codex, {}, AITab::limits, prefs, store.now(), AICalendar{}});
        ASSERT_TRUE(panel.weekly);
        if (moment.isEmpty()) {
            EXPECT_EQ(strip.accessibilityValue.toStdString(), "72 per cent of weekly limit, warning");
            EXPECT_FALSE(strip.diagnosticReason);
            // Only the start is compared, since the time left differs by case: 1 h 28 min to 11:09
            // today, over three days to the 17th.
            EXPECT_TRUE(sub.startsWith(QStringLiteral("weekly \u00B7 resets in "))) << sub.toStdString();
            EXPECT_TRUE(panel.weekly->resetText.startsWith(QStringLiteral("resets in "))) << panel.weekly->resetText.toStdString();
            EXPECT_FALSE(panel.banner);
            continue;
        }
        const QString reason = QStringLiteral("Limit reset at ") + moment +
                               QStringLiteral("; no Codex activity on this computer since");
        EXPECT_EQ(strip.accessibilityValue.toStdString(),
                  (QStringLiteral("Weekly limit reset at ") + moment + QStringLiteral(". ") + reason).toStdString());
        // A missing reason becomes an empty text, so it fails the comparison instead of being read
        // from an empty optional.
        EXPECT_EQ(strip.diagnosticReason.value_or(QString()).toStdString(), reason.toStdString());
        EXPECT_EQ(sub.toStdString(), (QStringLiteral("weekly reset at ") + moment).toStdString());
        EXPECT_EQ(panel.weekly->resetText.toStdString(), (QStringLiteral("reset at ") + moment).toStdString());
        ASSERT_TRUE(panel.banner);
        EXPECT_TRUE(panel.banner->text.startsWith(QStringLiteral("Reset at ") + moment + QStringLiteral(" \u2014 ")))
            << panel.banner->text.toStdString();
    }
}
