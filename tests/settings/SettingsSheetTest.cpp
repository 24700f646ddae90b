// Renders the Settings window on every tab, dark and light, with the world-clock search open and
// the helper setup card, into PNG sheets in the build tree (settings-sheets/) for a person to look
// at, and probes the pixels that show a real fault.
#include "SettingsTestSupport.h"

#include "alerts/NotificationsSettingsView.h"
#include "core/ClaudeSnapshot.h"
#include "core/CodexSnapshot.h"
#include "settings/HelperSetupCard.h"
#include "settings/SettingsSharedViews.h"
#include "settings/WorldClockChoices.h"
#include "settings/WorldClocksEditor.h"
#include "shell/WindowHostView.h"
#include "theme/Chrome.h"
#include "theme/FontRegistration.h"
#include "theme/RenderSupport.h"

#include <QCheckBox>
#include <QLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace kestrevane;
using namespace settingstest;
using themetest::near;
using themetest::pixel;

namespace {

// Shared by the host, the rendering and the bounds check, so that probe positions and pixels
// belong to the same layout.
const QSize windowSize(900, 620);

// The window is gone once renderTab returns, so everything that needs widget positions is measured
// there and carried here as plain values beside the image.
struct Shot {
    QImage image;
    QColor railSelected;  // inside the selected rail entry, left of its dot
    QColor railOther;     // the same place in the entry below
    QColor divider;       // on the line between rail and page
    std::string unpainted;  // points inside the window's card where nothing was painted
};

// Builds a whole Settings window on one tab, renders it and reads the probes while the widgets
// still exist. State and store belong to the caller and are reused from tab to tab; the login item
// and the window are new each time.
Shot renderTab(AppState& state, MetricStore& store, SettingsTab tab, const QString& stage = {}) {
    FakeLoginItem login;
    SettingsInputs inputs;
    inputs.loginItem = login.control();
    inputs.worldClocks = smallSource();
    // Requested before the view exists, so that the view opens on this tab.
    state.setRequestedSettingsTab(rawValue(tab));
    const ViewEnvironment env = environmentFor(state);
    // Handed to the host below, which becomes its ancestor, as mapTo() requires, and so deletes it
    // with the window.
    auto* view = new SettingsView(store, state, std::move(inputs), env);
    WindowHostView host(env, QStringLiteral("Settings"), windowSize, {}, view);
    if (stage == QStringLiteral("clocks")) {
        state.modifyPrefs([](Prefs& prefs) { prefs.worldClocks.reset(); });
    }
    Shot shot;
    // Over a fill no theme uses, so a part of the window that paints nothing shows.
    shot.image = themetest::render(host, windowSize, themetest::loudFill());
    QPainterPath card;
    // Drawn in by one pixel and rounded by 13, so the window's soft edge and the bare area outside
    // its corners don't count as unpainted.
    card.addRoundedRect(QRectF(host.rect()).adjusted(1, 1, -1, -1), 13, 13);
    shot.unpainted = themetest::unpaintedPoints(shot.image, card);
    // The entries' geometry is relative to their parent, while the image starts at the host's
    // corner; this offset turns one into the other.
    const QPoint origin = view->mapTo(&host, QPoint(0, 0));
    const QRect selected = view->railTab(tab)->geometry().translated(origin);
    // Compares with Advanced, or with AI Accounts when Advanced itself is selected, so the two
    // probes never fall on the same entry.
    const SettingsTab next = tab == SettingsTab::advanced ? SettingsTab::aiAccounts : SettingsTab::advanced;
    const QRect other = view->railTab(next)->geometry().translated(origin);
    // Four pixels in from the left edge is inside the entry's fill but clear of its dot and text.
    shot.railSelected = pixel(shot.image, selected.left() + 4, selected.center().y());
    shot.railOther = pixel(shot.image, other.left() + 4, other.center().y());
    // The divider sits on the rail's last pixel column, hence the minus one. With the view at x =
    // 0 and a rail of 200, that would be column 199.
    shot.divider = pixel(shot.image, origin.x() + SettingsView::railWidth - 1, origin.y() + 300);
    return shot;
}

// Goes through the shots twice with the same wrapping: first to find the sheet's size, then to
// draw. Three shots of 900 by 620, two per line, give a width of 16 + 2 × 916 = 1848 and a height
// of 16 + 2 × 636 = 1288. Both passes must wrap alike, or shots would fall outside the sheet.
bool saveSheet(const std::vector<const QImage*>& shots, Appearance appearance, const QString& name, int perLine = 2) {
    const int gap = 16;
    int width = gap;
    int height = gap;
    int lineWidth = gap;
    int lineHeight = 0;
    for (std::size_t i = 0; i < shots.size(); ++i) {
        lineWidth += shots[i]->width() + gap;
        lineHeight = std::max(lineHeight, shots[i]->height());
        // The last shot closes its line even when the line isn't full; otherwise the height of a
        // short final line would be missing.
        if ((i + 1) % perLine == 0 || i + 1 == shots.size()) {
            width = std::max(width, lineWidth);
            height += lineHeight + gap;
            lineWidth = gap;
            lineHeight = 0;
        }
    }
    QImage sheet(QSize(width, height), QImage::Format_ARGB32_Premultiplied);
    sheet.fill(appearance == Appearance::light ? QColor(0xc8, 0xcc, 0xd4) : QColor(0x30, 0x34, 0x3c));
    QPainter painter(&sheet);
    int x = gap;
    int y = gap;
    lineHeight = 0;
    for (std::size_t i = 0; i < shots.size(); ++i) {
        painter.drawImage(QPoint(x, y), *shots[i]);
        x += shots[i]->width() + gap;
        lineHeight = std::max(lineHeight, shots[i]->height());
        // No need to treat the last shot specially here, since nothing is drawn after it.
        if ((i + 1) % perLine == 0) {
            x = gap;
            y += lineHeight + gap;
            lineHeight = 0;
        }
    }
    // Ends painting before the image is saved, since the painter would otherwise stay active on it
    // until the function returns.
    painter.end();
    // The result of saving is passed back, so a folder that can't be written fails the test
    // instead of leaving an old sheet in place.
    return sheet.save(QDir(sheetFolder()).filePath(name));
}

// Finished scans for both tools, so that the AI Accounts page is drawn with settled cards and not
// with its "Reading" texts.
void fillStore(MetricStore& store) {
    ClaudeSnapshot claude;
    claude.scanComplete = true;
    claude.tokensToday = 182'000;
    store.setClaude(claude);
    CodexSnapshot codex = CodexSnapshot::empty();
    codex.scanComplete = true;
    codex.planLabel = QStringLiteral("PLUS");
    store.setCodex(codex);
}

} // namespace

// Renders all tabs in both appearances, probes each shot as it is made, then writes one sheet per
// appearance. The last check needs both rounds, so their background colours are kept outside the
// loop.
TEST(SettingsSheetTest, EveryTabDarkAndLight) {
    // Has to come before any widget is built, so that texts are measured and drawn with the
    // bundled fonts.
    registerBundledFonts();
    QColor pageBackground[2];
    for (Appearance appearance : {Appearance::dark, Appearance::light}) {
        auto state = makeState();
        MetricStore store;
        fillStore(store);
        state->setAppearance(appearance);
        // An amount with a fraction, so the sheet shows how the budget field copes with more than
        // whole numbers.
        state->modifyPrefs([](Prefs& prefs) { prefs.claudeMonthlyBudget = 49.5; });
        std::vector<Shot> shots;
        for (SettingsTab tab : allSettingsTabs) {
            shots.push_back(renderTab(*state, store, tab));
            const Shot& shot = shots.back();
            // The selected entry has its fill, the others don't; the divider is drawn.
            EXPECT_FALSE(near(shot.railSelected, shot.railOther, 3)) << rawValue(tab).toStdString();
            EXPECT_FALSE(near(shot.divider, chromeBackground(state->theme()), 1)) << rawValue(tab).toStdString();
            // Every pixel inside the window's card is painted by the window, not left to what lies behind.
            EXPECT_EQ(shot.unpainted, "") << rawValue(tab).toStdString();
        }
        // A point near the bottom of the first tab's page, stored by appearance: index 0 for dark
        // and 1 for light.
        pageBackground[appearance == Appearance::dark ? 0 : 1] = pixel(shots.front().image, 600, 600);
        // The pointers are gathered only once all shots are in; a vector that grows may move its
        // elements and leave earlier pointers dangling.
        std::vector<const QImage*> images;
        for (const Shot& shot : shots) {
            images.push_back(&shot.image);
        }
        const QString name = appearance == Appearance::dark ? QStringLiteral("settings-dark.png")
                                                            : QStringLiteral("settings-light.png");
        EXPECT_TRUE(saveSheet(images, appearance, name));
    }
    // A wide tolerance on purpose: dark and light must be plainly different, not just a few shades
    // apart.
    EXPECT_FALSE(near(pageBackground[0], pageBackground[1], 40));
}

// The alert settings page as the Notifications tab hosts it in the window, rules off: every rule
// card keeps the room its title needs, and the first one's title is drawn on its tile.
TEST(SettingsSheetTest, NotificationsRuleCardsKeepTheirTitles) {
    registerBundledFonts();
    for (Appearance appearance : {Appearance::dark, Appearance::light}) {
        SCOPED_TRACE(appearance == Appearance::dark ? "dark" : "light");
        auto state = makeState();
        MetricStore store;
        state->setAppearance(appearance);
        FakeLoginItem login;
        SettingsInputs inputs;
        inputs.loginItem = login.control();
        inputs.worldClocks = smallSource();
        // Set before the view is built below, so that the alert page is the one it opens on.
        state->setRequestedSettingsTab(rawValue(SettingsTab::notifications));
        const ViewEnvironment env = environmentFor(*state);
        auto* view = new SettingsView(store, *state, std::move(inputs), env);
        WindowHostView host(env, QStringLiteral("Settings"), windowSize, {}, view);
        // Rendering also lays the window out; the heights and positions checked below are valid
        // only after it.
        const QImage image = themetest::render(host, windowSize, chromeBackground(env.theme));
        const auto* page = view->page()->findChild<NotificationsSettingsView*>();
        ASSERT_NE(page, nullptr);
        for (NotificationKind kind : NotificationsSettingsView::cardKinds()) {
            const NotificationsSettingsView::RuleCard& card = page->ruleCard(kind);
            SCOPED_TRACE(card.enabled->text().toStdString());
            // The rules must be off here, since that is the layout this test is about.
            EXPECT_FALSE(card.enabled->isChecked());
            // Less height than the size hint would squeeze the title, which happens when a column
            // gives its cards less room than they need.
            EXPECT_GE(card.enabled->height(), card.enabled->sizeHint().height());
            EXPECT_GE(card.card->height(), card.card->minimumSizeHint().height());
        }
        const NotificationsSettingsView::RuleCard& first = page->ruleCard(NotificationsSettingsView::cardKinds().front());
        // Title and probe are both mapped into the host, because the image is read in window
        // coordinates.
        const QRect title = QRect(first.enabled->mapTo(&host, QPoint(0, 0)), first.enabled->size());
        ASSERT_TRUE(QRect(QPoint(0, 0), windowSize).contains(title)) << "the first card shows without scrolling";
        // Three pixels in from the card's left edge at half its height, where there is only tile
        // and no text.
        const QPoint padding = first.card->mapTo(&host, QPoint(3, first.card->height() / 2));
        const QColor tile = pixel(image, padding.x(), padding.y());
        // Counts the pixels in the title's area that differ from the tile by more than 60. An
        // evenly filled tile gives about 0, whereas drawn letters and the check mark's outline
        // give far more than the 40 asked for.
        int ink = 0;
        for (int y = title.top(); y <= title.bottom(); ++y) {
            for (int x = title.left(); x <= title.right(); ++x) {
                ink += near(image.pixelColor(x, y), tile, 60) ? 0 : 1;
            }
        }
        EXPECT_GT(ink, 40) << "the title of the first rule card is drawn";
    }
}

// Collects the pieces the tab sheets don't show: a longer city list, the search popover with and
// without matches, and three states of the setup card. Apart from the saving itself nothing is
// asserted; the sheet is meant to be looked at.
TEST(SettingsSheetTest, ExpressiveSixCitiesSearchAndSetupCards) {
    registerBundledFonts();
    std::vector<QImage> images;
    for (Appearance appearance : {Appearance::dark, Appearance::light}) {
        auto state = makeState();
        MetricStore store;
        state->setAppearance(appearance);
        state->setSkin(Skin::expressive);
        // Refuses every shortcut, and the refresh then applies that to the state before the page
        // is drawn, so the sheet can show the longer warning text.
        state->registerDashboardShortcut = [](DashboardShortcut) { return false; };
        state->refreshDashboardShortcut();
        const WorldClockSource catalogue = smallSource();
        // A copy of the defaults, extended here and stored as the user's own choice; the catalogue
        // itself stays as it was.
        std::vector<WorldClockCity> six = catalogue.defaults();
        six.push_back({QStringLiteral("Buenos Aires"), QStringLiteral("America/Argentina/Buenos_Aires")});
        six.push_back({QStringLiteral("Lisbon"), QStringLiteral("Europe/Lisbon")});
        state->modifyPrefs([&six](Prefs& prefs) { prefs.worldClocks = six; });
        images.push_back(renderTab(*state, store, SettingsTab::general).image);

        // The search popover on its own, as it shows under "Add City…".
        const ViewEnvironment env = environmentFor(*state);
        WorldClockSearchPanel panel(env);
        // An empty query with a limit of 40 fills the list as it looks before anything is typed.
        panel.showMatches(catalogue.search(QString(), {}, 40),
                          [&catalogue](const QString& zone) { return worldclocks::zoneLabel(zone, catalogue); });
        // The height is asked for after the matches are in, because it depends on them; only the
        // width is fixed.
        images.push_back(themetest::render(panel, QSize(300, panel.sizeHint().height()), chromeBackground(env.theme)));
        WorldClockSearchPanel none(env);
        // No matches at all, so the sheet also shows the panel's empty state.
        none.showMatches({}, [](const QString&) { return QString(); });
        images.push_back(themetest::render(none, QSize(300, none.sizeHint().height()), chromeBackground(env.theme)));

        for (HelperConnectionState helper : {HelperConnectionState::notConnected, HelperConnectionState::incompatible,
                                             HelperConnectionState::checking}) {
            // In a column with room to spare, the card takes the height its wrapped texts need.
            QWidget holder;
            auto* column = new QVBoxLayout(&holder);
            column->setContentsMargins(0, 0, 0, 0);
            // Adding the card to the holder's layout makes it the holder's child, which deletes it
            // at the end of each round.
            column->addWidget(new HelperSetupCard(*state, helper, QUrl(QStringLiteral("https://example.com/helper")), {}));
            // Takes up the spare height; without it the card would be stretched to fill the 190
            // pixels and its own height couldn't be judged.
            column->addStretch(1);
            images.push_back(themetest::render(holder, QSize(420, 190), chromeBackground(env.theme)));
        }
    }
    std::vector<const QImage*> pointers;
    for (const QImage& image : images) {
        pointers.push_back(&image);
    }
    // Each appearance adds six images, one page, two panels and three cards, so six per line puts
    // dark on the first line and light on the second.
    EXPECT_TRUE(saveSheet(pointers, Appearance::dark, QStringLiteral("settings-details.png"), 6));
}
