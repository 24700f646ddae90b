// The app menu: its entries and shortcut hints in order, what each click does (every entry but
// Quit closes the dropdown before its window opens; Quit only quits), and the hover ink.
#include "core/AppState.h"
#include "core/Luminance.h"
#include "core/MetricStore.h"
#include "panels/AppMenuEntries.h"
#include "panels/AppMenuPanel.h"
#include "panels/MenuRow.h"
#include "panels/PanelHost.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <gtest/gtest.h>

using namespace kestrevane;

namespace {

// Checks the app menu by wiring its seven callbacks to one call log, clicking real rows and
// comparing what was logged and in which order. The entry table is checked apart from the widgets,
// hover ink on a lone row that is sent an enter event, and the last test builds whole panel hosts
// to see which view a module id yields. The callbacks capture the recorder's address, so it has to
// outlive the panel built from them.
struct Recorder {
    QStringList calls;
    AppMenuActions actions() {
        AppMenuActions a;
        a.openSettings = [this] { calls << "settings"; };
        a.openHistory = [this] { calls << "history"; };
        a.quit = [this] { calls << "quit"; };
        a.onClose = [this] { calls << "close"; };
        a.onAbout = [this] { calls << "about"; };
        a.onCheckUpdates = [this] { calls << "updates"; };
        a.openCustomiser = [this] { calls << "customise"; };
        return a;
    }
};

} // namespace

TEST(AppMenu, EntriesInOrderWithTheirHints) {
    QStringList titles;
    QStringList hints;
    for (const AppMenuEntry& entry : appMenuEntries()) {
        titles << (entry.divider ? QStringLiteral("—") : entry.title);
        hints << entry.shortcut.value_or(QString());
    }
    EXPECT_EQ(titles, (QStringList{"About Kestrevane", "Check for Updates…", "—", "Customise Menu Bar…", "Settings…",
                                   "Usage History…", "—", "Quit Kestrevane"}));
    EXPECT_EQ(hints, (QStringList{"", "", "", "", "Ctrl+,", "Ctrl+Alt+H", "", "Ctrl+Q"}));
}

TEST(AppMenu, ClickingEachRowClosesFirstExceptQuit) {
    Recorder recorder;
    AppMenuPanel panel(recorder.actions(), ViewEnvironment{});
    // Eight entries make six rows: the two dividers get none, so row indexes skip them. Asserted
    // before the loop because a longer panel would read past the end of the six expected lists.
    ASSERT_EQ(panel.rows().size(), 6u);
    const QStringList expected[] = {
        {"close", "about"}, {"close", "updates"}, {"close", "customise"},
        {"close", "settings"}, {"close", "history"}, {"quit"},
    };
    for (std::size_t i = 0; i < panel.rows().size(); ++i) {
        recorder.calls.clear();
        MenuRow* row = panel.rows()[i];
        row->click();
        EXPECT_EQ(recorder.calls, expected[i]) << row->text().toStdString();
    }
}

TEST(AppMenu, HoveredRowTakesTheInkThatContrastsWithTheAccent) {
    // One light and one dark accent, so both inks are expected once: the yellow has a relative
    // luminance near 0.65, above the 0.45 limit, and the blue one near 0.05.
    for (const QColor accent : {QColor(0xf5, 0xd0, 0x4a), QColor(0x1f, 0x3a, 0x8a)}) {
        ViewEnvironment env;
        env.theme.accent = accent;
        MenuRow row(QStringLiteral("Settings…"), QStringLiteral("Ctrl+,"), env);
        EXPECT_EQ(row.titleColor(), env.theme.text);
        QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
        QCoreApplication::sendEvent(&row, &enter);
        ASSERT_TRUE(row.isHovered());
        const QColor expected = relativeLuminance(accent) > 0.45 ? QColor(0x10, 0x10, 0x14) : QColor(Qt::white);
        EXPECT_EQ(row.titleColor(), expected) << accent.name().toStdString();
    }
}

TEST(AppMenu, PanelHostRoutesTheAppAndDashboardToTheirViews) {
    MetricStore store;
    AppState state(false);
    bool customised = false;
    state.openMenuBarCustomiser = [&customised] { customised = true; };
    PanelHost app(ModuleID::app, store, state, ViewEnvironment{}, PanelCallbacks{});
    auto* menu = qobject_cast<AppMenuPanel*>(app.moduleView());
    ASSERT_NE(menu, nullptr);
    // The customiser comes from the state.
    menu->rows()[2]->click();
    // Row 2 is the customiser, as the divider before it has no row.
    EXPECT_TRUE(customised);
    PanelHost dash(ModuleID::dash, store, state, ViewEnvironment{}, PanelCallbacks{});
    // The view is told by its meta-object's class name, which needs no dashboard header here.
    EXPECT_EQ(QString::fromUtf8(dash.moduleView()->metaObject()->className()),
              QStringLiteral("kestrevane::DashboardPanel"));
}
