// Contact sheets of the battery panel with its history disclosure open, over a battery history
// store with no periods, with one period being recorded and with a full history, dark and light.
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

#include <QLabel>
#include <QScrollArea>
#include <gtest/gtest.h>

using namespace kestrevane;

namespace {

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

enum class Fill { empty, running, full };

// Fills the store through its own record calls (memory only).
void fill(BatteryHistoryStore& store, Fill fill) {
    const double start = 86400.0 * 9000;
    if (fill == Fill::empty) {
        return;
    }
    if (fill == Fill::full) {
        for (int day = 0; day < 40; ++day) {
            BatterySnapshot plugged = unpluggedAt(100);
            plugged.isOnBatteryPower = false;
            plugged.discharging = false;
            plugged.healthPct = 98 - day * 0.09;
            plugged.cycleCount = 370 + day;
            const double t = start + day * 86400.0;
            store.record(plugged, Date{t});
            const double from = 95 - (day % 5) * 6;
            for (int i = 0; i <= 1800; i += 5) {
                store.record(unpluggedAt(from - i * (0.002 + (day % 3) * 0.001)), Date{t + 100 + i});
            }
            store.record(plugged, Date{t + 4000});
        }
    }
    for (int i = 0; i <= 700; i += 5) {
        store.record(unpluggedAt(88 - i * 0.004), Date{start + 60 * 86400.0 + i});
    }
}

QImage shot(Appearance appearance, Fill what, BatteryHistoryView** viewOut) {
    AppState state(false);
    state.setAppearance(appearance);
    state.modifyPrefs([](Prefs& prefs) { prefs.panelLayout = PanelLayout::classic; });
    auto store = std::make_unique<BatteryHistoryStore>(std::nullopt);
    fill(*store, what);
    MetricStore metrics;
    metrics.setBattery(unpluggedAt(what == Fill::empty ? 81 : 85.2));
    state.setBatteryHistory(std::move(store));
    ViewEnvironment env = panelsheets::environmentFor(state);
    env.reduceMotion = true;
    MetricPanel panel(ModuleID::bat, metrics, state, env);
    panel.historyDisclosure()->toggle();
    auto* view = qobject_cast<BatteryHistoryView*>(panel.historyDisclosure()->history());
    EXPECT_NE(view, nullptr) << "the history view replaces the placeholder";
    QImage image = themetest::render(panel, QSize(panelsheets::panelWidth, panel.heightForWidth(panelsheets::panelWidth)),
                                     env.theme.panel);
    if (viewOut != nullptr) {
        *viewOut = nullptr;
    }
    if (view != nullptr) {
        EXPECT_LE(view->height(), BatteryHistoryDisclosure::maximumHistoryHeight);
        // The whole column, scrolled out, for looking at every card.
        QWidget* column = view->scrollArea()->widget();
        const int width = view->width() - 7;  // beside the scroll bar
        EXPECT_GT(width, 250) << "the cards take the panel's width";
        QImage whole = themetest::render(*column, QSize(width, column->heightForWidth(width)), env.theme.panel);
        EXPECT_FALSE(themetest::near(themetest::pixel(whole, 20, 4), env.theme.panel, 2)) << "the first card's tile";
        EXPECT_TRUE(themetest::near(themetest::pixel(whole, 4, whole.height() - 2), env.theme.panel))
            << "the footer stands on the panel";
        QImage both(image.width() + whole.width() + 16, std::max(image.height(), whole.height()),
                    QImage::Format_ARGB32_Premultiplied);
        both.fill(env.theme.panel);
        QPainter painter(&both);
        painter.drawImage(0, 0, image);
        painter.drawImage(image.width() + 16, 0, whole);
        painter.end();
        const QStringList texts = [&] {
            QStringList list;
            for (const QLabel* label : column->findChildren<QLabel*>()) {
                list << label->text();
            }
            return list;
        }();
        EXPECT_TRUE(texts.contains(QStringLiteral("Current unplugged period")));
        return both;
    }
    return image;
}

} // namespace

TEST(BatteryHistorySheet, EmptyRunningAndFullInDarkAndLight) {
    registerBundledFonts();
    const testsupport::ScopedEnv locale("LC_ALL", QStringLiteral("en_US.UTF-8"));
    for (Appearance appearance : {Appearance::dark, Appearance::light}) {
        std::vector<QImage> images;
        for (Fill what : {Fill::empty, Fill::running, Fill::full}) {
            images.push_back(shot(appearance, what, nullptr));
        }
        const QString name = appearance == Appearance::dark ? QStringLiteral("battery-history-dark.png")
                                                             : QStringLiteral("battery-history-light.png");
        EXPECT_TRUE(panelsheets::saveSheet({{&images[0]}, {&images[1]}, {&images[2]}}, appearance, name));
    }
}
