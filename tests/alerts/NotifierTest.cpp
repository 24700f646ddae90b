// The notifier: at most 4 cards and 12 log entries, dismissal after 7.5 s, hover pause and the
// 4 s resume, clicks routed to the module's panel (on the costs tab) and the overlay refreshed.
#include "AlertsFixture.h"

#include <gtest/gtest.h>

using namespace kestrevane;
using alertstest::AlertsFixture;

namespace {

// Stands in for the real overlay and only counts calls, so a test can tell how often the notifier
// asked for a redraw.
class CountingOverlay : public NotificationOverlay {
public:
    void refresh() override { ++refreshes; }
    int refreshes = 0;
};

// Goes through the notifier as a real alert would, so each call adds a card and a log entry and
// starts a dismissal timer. The number ends up in the title, which is how the tests tell alerts
// apart.
void post(AlertsFixture& f, int number, AlertLink link = AlertLink::moduleDefault(), ModuleID module = ModuleID::cpu) {
    f.notifier.post(module, QStringLiteral("Alert %1").arg(number), QStringLiteral("Body"), Date{f.wall}, link);
}

// Keeps the order of the cards, oldest first, so one comparison checks their number, order and
// identity.
QStringList titles(const AppState& state) {
    QStringList list;
    for (const VNotification& card : state.notifications()) {
        list << card.title;
    }
    return list;
}

} // namespace

TEST(Notifier, KeepsFourCardsAndTwelveLogEntries) {
    AlertsFixture f;
    CountingOverlay overlay;
    f.notifier.setOverlay(&overlay);
    for (int i = 1; i <= 5; ++i) {
        post(f, i);
    }
    EXPECT_EQ(titles(f.state), (QStringList{"Alert 2", "Alert 3", "Alert 4", "Alert 5"}));
    // The log is not cut to four with the cards, and its newest entry is at the front, while the
    // newest card is at the back.
    ASSERT_EQ(f.state.alertLog().size(), 5u);
    EXPECT_EQ(f.state.alertLog().front().title, QStringLiteral("Alert 5"));
    // One refresh for each post: the fifth, which also pushes off Alert 1, still causes just one.
    EXPECT_EQ(overlay.refreshes, 5);
    for (int i = 6; i <= 13; ++i) {
        post(f, i);
    }
    ASSERT_EQ(f.state.alertLog().size(), 12u);
    EXPECT_EQ(f.state.alertLog().front().title, QStringLiteral("Alert 13"));
    EXPECT_EQ(f.state.alertLog().back().title, QStringLiteral("Alert 2"));
    // Both belong to Alert 13, yet the card and its log entry have separate ids.
    EXPECT_NE(f.state.alertLog().front().id, f.state.notifications().back().id);
    // The cards pushed off keep their timers; when those end only the overlay is refreshed.
    f.calls.advance(7.5);
    EXPECT_TRUE(f.state.notifications().empty());
    // 13 refreshes from the posts and 13 from the timers, though only four cards were left to
    // remove.
    EXPECT_EQ(overlay.refreshes, 13 + 13);
}

TEST(Notifier, DismissesAfterSevenAndAHalfSeconds) {
    AlertsFixture f;
    post(f, 1);
    f.calls.advance(3);
    post(f, 2);
    // Now at 7.4 s: Alert 1 has 0.1 s left, and Alert 2, posted at 3 s, stays until 10.5 s.
    f.calls.advance(4.4);
    EXPECT_EQ(titles(f.state), (QStringList{"Alert 1", "Alert 2"}));
    f.calls.advance(0.1);
    EXPECT_EQ(titles(f.state), (QStringList{"Alert 2"}));
    f.calls.advance(3);
    EXPECT_TRUE(f.state.notifications().empty());
    EXPECT_EQ(f.state.alertLog().size(), 2u) << "the log keeps its entries";
}

TEST(Notifier, HoverPausesAndResumesWithFourSeconds) {
    AlertsFixture f;
    post(f, 1);
    post(f, 2);
    const QUuid first = f.state.notifications().front().id;
    f.calls.advance(7);
    // Paused with 0.5 s left. Alert 2 is not paused and goes at 7.5 s, during the long wait.
    f.notifier.pauseDismissal(first);
    f.calls.advance(60);
    EXPECT_EQ(titles(f.state), (QStringList{"Alert 1"})) << "the other card kept its timer";
    f.notifier.resumeDismissal(first);
    // Resuming starts a fresh 4 s rather than the 0.5 s that remained, so the card is still up
    // after 3.9 s.
    f.calls.advance(3.9);
    EXPECT_EQ(f.state.notifications().size(), 1u);
    f.calls.advance(0.1);
    EXPECT_TRUE(f.state.notifications().empty());
}

TEST(Notifier, ClosedCardsCancelTheirTimerAndAreNotRearmed) {
    AlertsFixture f;
    post(f, 1);
    const QUuid id = f.state.notifications().front().id;
    f.notifier.dismiss(id);
    EXPECT_TRUE(f.state.notifications().empty());
    EXPECT_FALSE(f.notifier.hasPendingDismissal(id));
    // The scheduled call itself must be gone, not merely find no card when it runs.
    EXPECT_TRUE(f.calls.pendingDelays().empty());
    f.notifier.resumeDismissal(id); // the pointer leaves a card that is gone
    EXPECT_TRUE(f.calls.pendingDelays().empty());
}

TEST(Notifier, ClicksOpenTheModulePanelAndTheCostsTab) {
    struct Case {
        ModuleID module;
        AlertLink link;
        std::optional<HistoryMetric> history;
        AITab tab;
    };
    const std::vector<Case> cases{
        {ModuleID::cpu, AlertLink::moduleDefault(), HistoryMetric::cpu, AITab::limits},
        {ModuleID::net, AlertLink::forMetric(HistoryMetric::upload), HistoryMetric::upload, AITab::limits},
        {ModuleID::cc, AlertLink::costs(), std::nullopt, AITab::costs},
        {ModuleID::dsk, AlertLink::moduleDefault(), HistoryMetric::diskRead, AITab::limits},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.module).toStdString());
        // A fresh fixture for each case, so the costs tab chosen by the third cannot carry over
        // into the fourth.
        AlertsFixture f;
        std::vector<ModuleID> opened;
        f.notifier.onOpenModule = [&opened](ModuleID module) { opened.push_back(module); };
        post(f, 1, c.link, c.module);
        // The link is already resolved to a metric when the alert is posted: the module default
        // gives diskRead for dsk, and a costs link gives none.
        EXPECT_EQ(f.state.alertLog().front().historyMetric, c.history);
        f.notifier.openAlert(f.state.notifications().front());
        EXPECT_TRUE(f.state.notifications().empty());
        EXPECT_TRUE(f.calls.pendingDelays().empty());
        // Comparing the whole list also proves that the panel was opened exactly once.
        EXPECT_EQ(opened, std::vector<ModuleID>{c.module});
        EXPECT_EQ(f.state.aiTab(), c.tab);
    }
}
