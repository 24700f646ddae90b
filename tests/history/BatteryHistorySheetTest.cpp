// Contact sheets of the battery panel with its history disclosure open, over a battery history
// store with no periods, with one period being recorded and with a full history, dark and light;
// and the disclosure opening, with motion, to the history's whole height inside the panel.
#include "core/AppState.h"
#include "core/MetricStore.h"
#include "history/BatteryHistoryStore.h"
#include "history/BatteryHistoryView.h"
#include "panels/BatteryHistoryDisclosure.h"
#include "panels/MetricPanel.h"
#include "panels/PanelSheetSupport.h"
#include "support/TestSupport.h"
#include "theme/FontRegistration.h"
#include "theme/RenderSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QScrollArea>
#include <gtest/gtest.h>

using namespace kestrevane;

namespace {

// One complete reading on battery power, the same each time but for the charge. A test that needs
// a plugged-in reading copies it and changes the fields that differ.
BatterySnapshot unpluggedAt(double charge) {
    BatterySnapshot b;
    b.present = true;
    b.chargePct = charge;
    b.isOnBatteryPower = true;
    b.discharging = true;
    b.healthPct = 94.6;
    b.cycleCount = 412;
    b.stateText = QStringLiteral("On battery");
    b.batteryWatts = -8.2;
    return b;
}

// running leaves one period open; full has the completed days and that same open period after
// them.
enum class Fill { empty, running, full };

// Fills the store through its own record calls (memory only).
void fill(BatteryHistoryStore& store, Fill fill) {
    // A fixed start instead of the clock, so each run records the same dates.
    const double start = 86400.0 * 9000;
    if (fill == Fill::empty) {
        return;
    }
    if (fill == Fill::full) {
        // Each day is a plugged-in reading with the day's health, half an hour on battery in 5 s
        // steps, then a plugged-in reading to end the period. Health slides from 98 to about 94.5
        // and cycles climb from 370 to 409, which gives the trend a slope.
        for (int day = 0; day < 40; ++day) {
            BatterySnapshot plugged = unpluggedAt(100);
            plugged.isOnBatteryPower = false;
            plugged.discharging = false;
            plugged.healthPct = 98 - day * 0.09;
            plugged.cycleCount = 370 + day;
            const double t = start + day * 86400.0;
            store.record(plugged, Date{t});
            // Start charges repeat every five days, from 95 down to 71, so some periods lie near
            // each other and others don't.
            const double from = 95 - (day % 5) * 6;
            for (int i = 0; i <= 1800; i += 5) {
                // The drain changes over three days, 0.002 to 0.004 points a second, or 7.2 to
                // 14.4 an hour, so the rows and rates differ.
                store.record(unpluggedAt(from - i * (0.002 + (day % 3) * 0.001)), Date{t + 100 + i});
            }
            store.record(plugged, Date{t + 4000});
        }
    }
    // The open period: 700 s at 0.004 points a second takes 88 down to 85.2, the charge the panel
    // is given for these fills. At day 60 it falls after the 40 recorded days, and no plugged-in
    // reading follows that would end it.
    for (int i = 0; i <= 700; i += 5) {
        store.record(unpluggedAt(88 - i * 0.004), Date{start + 60 * 86400.0 + i});
    }
}

QImage shot(Appearance appearance, Fill what, BatteryHistoryView** viewOut) {
    AppState state(false);
    state.setAppearance(appearance);
    state.modifyPrefs([](Prefs& prefs) { prefs.panelLayout = PanelLayout::classic; });
    auto store = std::make_unique<BatteryHistoryStore>(std::nullopt);
    // The store is filled before it is moved into the state, since the local pointer is empty
    // after that.
    fill(*store, what);
    MetricStore metrics;
    metrics.setBattery(unpluggedAt(what == Fill::empty ? 81 : 85.2));
    state.setBatteryHistory(std::move(store));
    ViewEnvironment env = panelsheets::environmentFor(state);
    // Without motion, toggle() opens the history at once, so the picture can be taken without
    // running the event loop.
    env.reduceMotion = true;
    MetricPanel panel(ModuleID::bat, metrics, state, env);
    panel.historyDisclosure()->toggle();
    auto* view = qobject_cast<BatteryHistoryView*>(panel.historyDisclosure()->history());
    // EXPECT and not ASSERT, because gtest's ASSERT macros need a function that returns void. The
    // test goes on after a failure, which is why the view is checked for null again below.
    EXPECT_NE(view, nullptr) << "the history view replaces the placeholder";
    // The height is asked for after the toggle, so it takes in the open history. Rendering also
    // has to come before the size checks below, which read the widgets' laid-out geometry.
    QImage image = themetest::render(panel, QSize(panelsheets::panelWidth, panel.heightForWidth(panelsheets::panelWidth)),
                                     env.theme.panel);
    if (viewOut != nullptr) {
        *viewOut = nullptr;
    }
    if (view != nullptr) {
        // Open, the history is drawn at its whole height inside the panel, every card in the
        // panel's picture: no scroll area of its own, no cap.
        EXPECT_TRUE(panel.findChildren<QScrollArea*>().isEmpty()) << "the panel's scroll area is the only one";
        EXPECT_GT(view->width(), 250) << "the cards take the panel's width";
        EXPECT_EQ(view->height(), view->columnHeight(view->width()));
        EXPECT_EQ(view->column()->height(), view->height());
        // A point just inside the view's top edge, in panel coordinates. If its colour matched the
        // panel's background, the card's tile would not have been painted there.
        const QPoint top = view->mapTo(&panel, QPoint(20, 4));
        EXPECT_FALSE(themetest::near(image.pixelColor(top), env.theme.panel, 2)) << "the first card's tile";
        QStringList texts;
        for (const QLabel* label : view->findChildren<QLabel*>()) {
            texts << label->text();
            // Labels nest inside cards, so each position is mapped to the panel before the
            // comparison; a label's own geometry is relative to its parent.
            EXPECT_TRUE(QRect(QPoint(), panel.size()).contains(QRect(label->mapTo(&panel, QPoint()), label->size())))
                << "drawn inside the panel: " << label->text().toStdString();
            if (label->wordWrap()) {
                // Equality catches both a clipped text and one given spare lines.
                EXPECT_EQ(label->height(), label->heightForWidth(label->width()))
                    << "a wrapping text takes the lines it needs: " << label->text().toStdString();
            }
        }
        EXPECT_TRUE(texts.contains(QStringLiteral("Current unplugged period")));
    }
    return image;
}

} // namespace

TEST(BatteryHistorySheet, EmptyRunningAndFullInDarkAndLight) {
    // Fonts and locale are set before the first picture, as both affect the texts and their
    // measured sizes.
    registerBundledFonts();
    const testsupport::ScopedEnv locale("LC_ALL", QStringLiteral("en_US.UTF-8"));
    for (Appearance appearance : {Appearance::dark, Appearance::light}) {
        std::vector<QImage> images;
        for (Fill what : {Fill::empty, Fill::running, Fill::full}) {
            images.push_back(shot(appearance, what, nullptr));
        }
        const QString name = appearance == Appearance::dark ? QStringLiteral("battery-history-dark.png")
                                                             : QStringLiteral("battery-history-light.png");
        // Addresses are taken only once all three images are in the vector; a later push_back
        // could move them and leave the pointers dangling.
        EXPECT_TRUE(panelsheets::saveSheet({{&images[0]}, {&images[1]}, {&images[2]}}, appearance, name));
    }
}

// With motion, the disclosure opens to the history's whole height at the panel's width (taller than
// any cap a full history would scroll in) and closes to nothing.
TEST(BatteryHistorySheet, OpensToTheWholeHistoryAndClosesWithMotion) {
    AppState state(false);
    auto store = std::make_unique<BatteryHistoryStore>(std::nullopt);
    fill(*store, Fill::full);
    MetricStore metrics;
    metrics.setBattery(unpluggedAt(85.2));
    state.setBatteryHistory(std::move(store));
    ViewEnvironment env = panelsheets::environmentFor(state);
    env.reduceMotion = false;
    MetricPanel panel(ModuleID::bat, metrics, state, env);
    const int width = panelsheets::panelWidth;
    // The closed height is the baseline for both halves of the test: opening has to add at least
    // the whole history, and closing has to return to exactly this value.
    const int closed = panel.heightForWidth(width);
    themetest::render(panel, QSize(width, closed));
    BatteryHistoryDisclosure* disclosure = panel.historyDisclosure();
    // Keeps events flowing while the animation runs; simply sleeping would hold it still. The
    // ten-second deadline turns an animation that never ends into a failed check instead of a
    // hang. The last render lays the panel out at its new height before anything is measured.
    const auto settle = [&] {
        QDeadlineTimer deadline(10000);
        while (disclosure->isAnimating() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        EXPECT_FALSE(disclosure->isAnimating());
        themetest::render(panel, QSize(width, panel.heightForWidth(width)));
    };

    disclosure->toggle();
    // Checked before settle(), which returns straight away when nothing is moving; without this a
    // disclosure that jumped open would pass as well.
    EXPECT_TRUE(disclosure->isAnimating());
    settle();
    auto* view = qobject_cast<BatteryHistoryView*>(disclosure->history());
    ASSERT_NE(view, nullptr);
    const int whole = view->columnHeight(view->width());
    EXPECT_GT(whole, 400) << "a full history is taller than the panel's share of a small screen";
    EXPECT_EQ(disclosure->historyHeight(), whole);
    EXPECT_EQ(view->height(), whole);
    // At least, not exactly: the panel may add spacing around the history.
    EXPECT_GE(panel.heightForWidth(width), closed + whole);

    disclosure->toggle();
    EXPECT_TRUE(disclosure->isAnimating());
    settle();
    // Closing hides the view but keeps it, so the pointer taken while it was open can still be
    // used here.
    EXPECT_TRUE(view->isHidden());
    EXPECT_EQ(panel.heightForWidth(width), closed);
}
