// The window shell: tab requests from other windows, the rail and its footer.
#include "SettingsTestSupport.h"

#include "alerts/NotificationsSettingsView.h"
#include "editor/MenuBarEditor.h"
#include "settings/AdvancedMonitoringSettings.h"
#include "settings/AIAccountsTab.h"
#include "settings/GeneralTab.h"
#include "settings/SettingsRules.h"
#include "settings/SettingsSharedViews.h"

#include <QAccessible>
#include <QEnterEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace kestrevane;
using namespace settingstest;

namespace {

// Opens a settings window on a state without a file and checks how tab requests, the rail, the
// footer and the pages answer. Each test builds a Window and calls open() when the view should
// exist, so a request can be placed in the state before or after that. A request travels through
// the AppState and is seen again as the view's tab, page and selected rail entry. The view is
// built from the state, the store and closures over the login item, so it is declared last and
// destroyed first.
struct Window {
    std::unique_ptr<AppState> state = makeState();
    MetricStore store;
    FakeLoginItem login;
    std::unique_ptr<SettingsView> view;

    // May be called again to rebuild the view over the same state. The new view is constructed
    // before the assignment destroys the old one, unless the test resets it first. The login
    // closures hold the address of `login`, so a Window must stay where it is once opened.
    void open() {
        SettingsInputs inputs;
        inputs.loginItem = login.control();
        inputs.worldClocks = smallSource();
        view = std::make_unique<SettingsView>(store, *state, std::move(inputs), environmentFor(*state));
    }
};

} // namespace

TEST(SettingsViewTest, RequestsSelectKnownTabsAndAreAlwaysEmptied) {
    struct Case {
        const char* request;
        SettingsTab expected;
    };
    // From General: exact raw values select; a capitalised title or any other word keeps General.
    for (const Case& c : {Case{"advanced", SettingsTab::advanced}, Case{"menuBar", SettingsTab::menuBar},
                          Case{"aiAccounts", SettingsTab::aiAccounts}, Case{"Advanced", SettingsTab::general},
                          Case{"settings", SettingsTab::general}, Case{"", SettingsTab::general}}) {
        // A fresh window per case starts on General, so an ignored request can be told from one
        // that was followed.
        Window window;
        window.open();
        window.state->setRequestedSettingsTab(QString::fromUtf8(c.request));
        EXPECT_EQ(window.view->tab(), c.expected) << c.request;
        // Words that name no tab are taken out of the state too; left there, they would still be
        // pending for the next view.
        EXPECT_FALSE(window.state->requestedSettingsTab().has_value()) << c.request;
    }
}

TEST(SettingsViewTest, RequestBeforeOpeningShowsThatTabFirstAndRepeatsWork) {
    Window window;
    // No view exists yet, so the request waits in the state until the constructor picks it up.
    window.state->setRequestedSettingsTab(QStringLiteral("aiAccounts"));
    window.open();
    EXPECT_EQ(window.view->tab(), SettingsTab::aiAccounts);
    // The page is checked beside the tab value, because the value alone would not show that the
    // matching page was built.
    EXPECT_NE(qobject_cast<AIAccountsTab*>(window.view->page()), nullptr);
    EXPECT_FALSE(window.state->requestedSettingsTab().has_value());
    EXPECT_TRUE(window.view->railTab(SettingsTab::aiAccounts)->isSelected());
    EXPECT_FALSE(window.view->railTab(SettingsTab::general)->isSelected());

    // The tab already shown: kept, request emptied; the user moves on and the same request works again.
    window.state->setRequestedSettingsTab(QStringLiteral("aiAccounts"));
    EXPECT_EQ(window.view->tab(), SettingsTab::aiAccounts);
    EXPECT_FALSE(window.state->requestedSettingsTab().has_value());
    window.view->railTab(SettingsTab::advanced)->click();
    EXPECT_NE(qobject_cast<AdvancedMonitoringSettings*>(window.view->page()), nullptr);
    window.state->setRequestedSettingsTab(QStringLiteral("aiAccounts"));
    EXPECT_EQ(window.view->tab(), SettingsTab::aiAccounts);
    // A screen reader reads a rail entry as one choice of several and toggles it rather than clicking.
    QAccessibleInterface* entry = QAccessible::queryAccessibleInterface(window.view->railTab(SettingsTab::general));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->role(), QAccessible::RadioButton);
    // toggle() changes the checked state without emitting clicked(), so a view that listened only
    // for clicks would stay on the AI accounts tab.
    window.view->railTab(SettingsTab::general)->toggle();
    EXPECT_EQ(window.view->tab(), SettingsTab::general);
    EXPECT_TRUE(window.view->railTab(SettingsTab::general)->isSelected());
    EXPECT_FALSE(window.view->railTab(SettingsTab::aiAccounts)->isSelected());
}

TEST(SettingsViewTest, FooterReadsTheBundleVersionOrTheLabel) {
    using V = BundleInfo::Values;
    const QString shortKey = QString::fromUtf8(bundlekeys::shortVersion);
    const QString buildKey = QString::fromUtf8(bundlekeys::buildVersion);
    const BundleInfo full(V{{shortKey, QStringLiteral("2.0")}, {buildKey, QStringLiteral("48")}});
    const BundleInfo noBuild(V{{shortKey, QStringLiteral("2.0")}});
    // Here the build is the number 48, not the text "48". The label then falls back to the bare
    // name, just as it does with no build at all.
    const BundleInfo numberBuild(V{{shortKey, QStringLiteral("2.0")}, {buildKey, 48}});
    EXPECT_EQ(settingsVersionLabel(std::nullopt, full), QStringLiteral("Kestrevane 2.0 (48)"));
    EXPECT_EQ(settingsVersionLabel(std::nullopt, noBuild), QStringLiteral("Kestrevane"));
    EXPECT_EQ(settingsVersionLabel(std::nullopt, numberBuild), QStringLiteral("Kestrevane"));
    EXPECT_EQ(settingsVersionLabel(QStringLiteral("Preview"), full), QStringLiteral("Preview"));
    // A label that is present but empty is still used: the override depends on its being set, not
    // on its having text.
    EXPECT_EQ(settingsVersionLabel(QString(), full), QString());

    Window window;
    window.open();
    // The expected text is computed, since the running program's own version values are not fixed
    // here. open() sets no label, so the bundle's values decide.
    EXPECT_EQ(window.view->footer()->text(), settingsVersionLabel(std::nullopt, BundleInfo::main()));
}

TEST(SettingsViewTest, RailFillsAndDots) {
    Window window;
    window.open();
    settings::RailTab* general = window.view->railTab(SettingsTab::general);
    settings::RailTab* advanced = window.view->railTab(SettingsTab::advanced);
    // The enter event is sent by hand, so hover is tested without a real pointer. Neither entry
    // gets a leave event, so both count as hovered below.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(general, &enter);
    QCoreApplication::sendEvent(advanced, &enter);
    EXPECT_DOUBLE_EQ(general->fillOpacity(), 0.22); // selected wins over hover
    EXPECT_DOUBLE_EQ(advanced->fillOpacity(), 0.16);
    EXPECT_DOUBLE_EQ(window.view->railTab(SettingsTab::menuBar)->fillOpacity(), 0);

    // The second argument is the colour General's dot takes on. The menu bar dot ignores it, which
    // is why red and blue must give the same result there.
    const QColor menuBarDot = dotColor(SettingsTab::menuBar, Qt::red);
    EXPECT_EQ(dotColor(SettingsTab::general, Qt::red), QColor(Qt::red));
    EXPECT_EQ(dotColor(SettingsTab::general, Qt::blue), QColor(Qt::blue));
    EXPECT_EQ(dotColor(SettingsTab::menuBar, Qt::blue), menuBarDot);
    // The extra parentheses keep the commas inside the braces from being read as further macro
    // arguments.
    EXPECT_EQ(menuBarDot, (OKLCH{0.72, 0.17, 145}.toColor()));
}

TEST(SettingsViewTest, PagesAreMadeAfreshOnEachTabChange) {
    Window window;
    window.open();
    auto* first = qobject_cast<GeneralTab*>(window.view->page());
    ASSERT_NE(first, nullptr);
    window.view->selectTab(SettingsTab::advanced);
    window.view->selectTab(SettingsTab::general);
    EXPECT_NE(qobject_cast<GeneralTab*>(window.view->page()), nullptr);
    EXPECT_NE(window.view->page(), first);
    // The editor and the alert settings are hosted on their tabs.
    window.view->selectTab(SettingsTab::menuBar);
    // The editor is the page itself, while the alert settings sit somewhere inside their page and
    // have to be searched for.
    EXPECT_NE(qobject_cast<MenuBarEditor*>(window.view->page()), nullptr);
    window.view->selectTab(SettingsTab::notifications);
    EXPECT_NE(window.view->page()->findChild<NotificationsSettingsView*>(), nullptr);
}

TEST(SettingsViewTest, ARebuiltViewTakesBackTheTabAndScrollUnlessATabWasAskedFor) {
    Window window;
    window.open();
    window.view->selectTab(SettingsTab::notifications);
    // A low window makes the notifications page taller than its viewport, so there is something to
    // scroll.
    window.view->resize(900, 420);
    window.view->show();
    auto* bar = window.view->page()->findChild<QScrollArea*>()->verticalScrollBar();
    // A scroll bar clamps its value to its range. Without room for 40, the later comparison would
    // not test the kept position.
    ASSERT_GT(bar->maximum(), 40);
    bar->setValue(40);
    const std::any kept = window.view->keptViewState();

    window.open();
    // The state is restored before the view is resized or shown, so the offset has to last until
    // layout gives the bar its range.
    window.view->restoreViewState(kept);
    EXPECT_EQ(window.view->tab(), SettingsTab::notifications);
    EXPECT_TRUE(window.view->railTab(SettingsTab::notifications)->isSelected());
    window.view->resize(900, 420);
    window.view->show();
    EXPECT_EQ(window.view->page()->findChild<QScrollArea*>()->verticalScrollBar()->value(), 40);

    // A tab asked for by another window while the view was freed wins over the kept one.
    window.view.reset();
    window.state->setRequestedSettingsTab(QStringLiteral("advanced"));
    window.open();
    // open() has already emptied the request, as the earlier test shows, so the state no longer
    // tells that a tab was asked for. The view must remember that itself to turn down the kept
    // tab.
    window.view->restoreViewState(kept);
    EXPECT_EQ(window.view->tab(), SettingsTab::advanced);
}
