// The world-clocks editor: the defaults while nothing is stored, the limit of six, reset, adding
// through the search, removing, and the zone labels.
#include "SettingsTestSupport.h"

#include "settings/SettingsSharedViews.h"
#include "settings/WorldClockChoices.h"
#include "settings/WorldClocksEditor.h"
#include "core/Theme.h"
#include "support/ActiveWindow.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QKeyEvent>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <algorithm>

using namespace kestrevane;
using namespace settingstest;

namespace {

// Checks the world-clocks editor, its search panel and the zone labels, mostly against the small
// catalogue. Edits go through the editor into the stored preferences, and the tests read both the
// preferences and the names the editor shows. An unset list means the defaults, while a stored
// empty list means no cities, and several tests depend on that difference. Keys are sent straight
// to a widget where that is enough; walking the matches needs an active window with real focus.
const QStringList defaults{QStringLiteral("San Francisco"), QStringLiteral("New York"), QStringLiteral("London"),
                           QStringLiteral("Tokyo")};

// Typing as the keyboard does, so the field reports a user's edit.
void type(QWidget* field, const QString& text) {
    for (const QChar ch : text) {
        // The key code can be 0 because QLineEdit inserts the event's text. Calling setText()
        // instead would not emit textEdited(), the signal for a user's edit.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(field, &press);
    }
}

// A press without a release is enough, as QLineEdit acts on Return when the key goes down.
void pressReturn(QWidget* field) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &press);
}

// The order of the members matters: the editor is built from *state, so the state must be
// constructed before it and destroyed after it.
struct Editor {
    std::unique_ptr<AppState> state = makeState();
    WorldClocksEditor editor{*state, smallSource(), environmentFor(*state)};
};

} // namespace

TEST(WorldClocksEditorTest, DefaultsUntilTheUserChooses) {
    Editor e;
    EXPECT_EQ(e.editor.cityNames(), defaults);
    // isHidden() tells whether the button itself was hidden. isVisible() would be false for any
    // child here, since the editor is not shown.
    EXPECT_TRUE(e.editor.resetButton()->isHidden());
    EXPECT_EQ(e.editor.headerRow()->desc(), QStringLiteral("Shown in the Clock panel"));
    EXPECT_TRUE(e.editor.addButton()->isEnabled());

    e.editor.add({QStringLiteral("Berlin"), QStringLiteral("Europe/Berlin")});
    ASSERT_TRUE(e.state->prefs().worldClocks.has_value());
    // The first edit stores the defaults along with the new city: 4 + 1 = 5.
    EXPECT_EQ(e.state->prefs().worldClocks->size(), 5u);
    EXPECT_EQ(e.editor.cityNames().last(), QStringLiteral("Berlin"));
    EXPECT_FALSE(e.editor.resetButton()->isHidden());

    e.editor.reset();
    // Reset clears the stored value instead of storing a copy of the four defaults.
    EXPECT_FALSE(e.state->prefs().worldClocks.has_value());
    EXPECT_EQ(e.editor.cityNames(), defaults);
    EXPECT_TRUE(e.editor.resetButton()->isHidden());
}

TEST(WorldClocksEditorTest, SixIsTheLimit) {
    Editor e;
    e.editor.add({QStringLiteral("Berlin"), QStringLiteral("Europe/Berlin")});
    // The same name and zone a second time changes nothing, so the count stays at 5 and the sixth
    // place is still free.
    e.editor.add({QStringLiteral("Berlin"), QStringLiteral("Europe/Berlin")}); // already chosen
    EXPECT_EQ(e.state->prefs().worldClocks->size(), 5u);
    EXPECT_TRUE(e.editor.addButton()->isEnabled());
    e.editor.add({QStringLiteral("Paris"), QStringLiteral("Europe/Paris")});
    EXPECT_EQ(e.state->prefs().worldClocks->size(), 6u);
    EXPECT_FALSE(e.editor.addButton()->isEnabled());
    EXPECT_TRUE(e.editor.addButton()->isDimmed());
    EXPECT_EQ(e.editor.headerRow()->desc(), QStringLiteral("Shown in the Clock panel \u00B7 up to 6"));
    // add() is called directly, past the disabled button, so the limit has to hold in the editor
    // itself and not just in the button.
    e.editor.add({QStringLiteral("Sydney"), QStringLiteral("Australia/Sydney")});
    EXPECT_EQ(e.state->prefs().worldClocks->size(), 6u);
}

TEST(WorldClocksEditorTest, AddingThroughTheSearch) {
    Editor e;
    e.editor.show();
    e.editor.startAdding();
    ASSERT_TRUE(e.editor.isAdding());
    WorldClockSearchPanel* panel = e.editor.searchPanel();
    ASSERT_NE(panel, nullptr);
    // An empty query lists the catalogue's cities that are not chosen.
    EXPECT_EQ(panel->matchButtons().size(), 5);

    // Return without a match does nothing and keeps the popover.
    type(panel->field(), QStringLiteral("zzz"));
    EXPECT_TRUE(panel->matchButtons().isEmpty());
    pressReturn(panel->field());
    EXPECT_TRUE(e.editor.isAdding());
    EXPECT_FALSE(e.state->prefs().worldClocks.has_value());

    // Return with matches adds the first and closes.
    panel->field()->clear();
    type(panel->field(), QStringLiteral("europe/"));
    // Four zones start with "europe/" when case is ignored. London is already chosen, so Berlin,
    // Paris and Lisbon remain, with Berlin first in catalogue order.
    ASSERT_EQ(panel->matchButtons().size(), 3);
    pressReturn(panel->field());
    EXPECT_FALSE(e.editor.isAdding());
    EXPECT_EQ(e.editor.cityNames().last(), QStringLiteral("Berlin"));

    // A click on a match adds that one.
    e.editor.startAdding();
    // The earlier "europe/" must be gone on reopening, or "Syd" would be typed after it and match
    // nothing. The same panel pointer is used again, so the editor has to keep its panel between
    // openings.
    EXPECT_TRUE(e.editor.query().isEmpty());
    type(panel->field(), QStringLiteral("Syd"));
    ASSERT_EQ(panel->matchButtons().size(), 1);
    panel->matchButtons().front()->click();
    EXPECT_EQ(e.editor.cityNames().last(), QStringLiteral("Sydney"));
    EXPECT_FALSE(e.editor.isAdding());
}

TEST(WorldClocksEditorTest, TheMatchesAreOneNamedListAndOneTabStop) {
    Editor e;
    e.editor.show();
    e.editor.startAdding();
    WorldClockSearchPanel* panel = e.editor.searchPanel();
    ASSERT_NE(panel, nullptr);
    panel->show();
    const QList<QAbstractButton*> matches = panel->matchButtons();
    ASSERT_EQ(matches.size(), 5);
    // Tab stops from the field on: the list's current match only, never the list's frame.
    const auto tabStops = [panel] {
        std::vector<QWidget*> stops;
        // The focus chain is a ring, so the walk ends when it comes back to the panel. Widgets
        // that are hidden, disabled or without Tab focus are in the chain too and are skipped.
        for (QWidget* w = panel->nextInFocusChain(); w != panel; w = w->nextInFocusChain()) {
            if ((w->focusPolicy() & Qt::TabFocus) != 0 && w->isVisibleTo(panel) && w->isEnabled()) {
                stops.push_back(w);
            }
        }
        return stops;
    };
    EXPECT_EQ(tabStops(), (std::vector<QWidget*>{panel->field(), matches[0]}));
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(panel->matchList());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("Matching cities"));

    // Down and Up walk the matches; the one walked to is the list's stop from then on.
    ASSERT_TRUE(testsupport::showActive(*panel));
    // Focus can be given to a match only because the panel was made the active window just before;
    // otherwise QApplication::focusWidget() would not return it.
    matches[0]->setFocus(Qt::TabFocusReason);
    const auto key = [](int code) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
        // The key goes to whatever has focus at that moment, so the second Down starts from the
        // match the first one reached.
        QCoreApplication::sendEvent(QApplication::focusWidget(), &press);
    };
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    // From match 0, two Downs lead to match 2, and the Up that follows leads back to match 1.
    EXPECT_EQ(QApplication::focusWidget(), matches[2]);
    key(Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), matches[1]);
    // The stop has moved from match 0 to match 1, and there is still just one for the whole list.
    EXPECT_EQ(tabStops(), (std::vector<QWidget*>{panel->field(), matches[1]}));
    // Return adds the match walked to.
    const QString name = matches[1]->text();
    // The name was read beforehand, since the added city is no longer a match and its button need
    // not stay as it was.
    key(Qt::Key_Return);
    EXPECT_EQ(e.editor.cityNames().last(), name);
}

TEST(WorldClocksEditorTest, RemovingKeepsAnEmptyListAndOtherZones) {
    Editor e;
    e.state->modifyPrefs([](Prefs& prefs) {
        prefs.worldClocks = std::vector<WorldClockCity>{{QStringLiteral("Portland"), QStringLiteral("America/Los_Angeles")},
                                                        {QStringLiteral("Portland"), QStringLiteral("America/New_York")},
                                                        {QStringLiteral("Portland"), QStringLiteral("America/Los_Angeles")}};
    });
    // A city is identified by name and zone together. Both Los Angeles entries go in one call, so
    // 3 becomes 1, and the Portland with another zone stays.
    e.editor.remove({QStringLiteral("Portland"), QStringLiteral("America/Los_Angeles")});
    ASSERT_EQ(e.state->prefs().worldClocks->size(), 1u);
    EXPECT_EQ(e.state->prefs().worldClocks->front().timeZone, QStringLiteral("America/New_York"));
    e.editor.remove({QStringLiteral("Portland"), QStringLiteral("America/New_York")});
    // The list is now empty but still stored, so the defaults do not come back and the reset
    // button stays on offer.
    ASSERT_TRUE(e.state->prefs().worldClocks.has_value());
    EXPECT_TRUE(e.state->prefs().worldClocks->empty());
    EXPECT_TRUE(e.editor.cityNames().isEmpty());
    EXPECT_FALSE(e.editor.resetButton()->isHidden());
    EXPECT_EQ(e.editor.headerRow()->desc(), QStringLiteral("Shown in the Clock panel"));
}

TEST(WorldClocksEditorTest, ZoneLabels) {
    const WorldClockSource catalogue = smallSource();
    // A fixed instant with UTC as the local zone makes the offsets predictable. Tokyo is 32400
    // seconds ahead, and 32400 / 3600 gives "9h".
    const QDateTime now(QDate(2026, 1, 15), QTime(12, 0), QTimeZone::utc());
    const QTimeZone utc = QTimeZone::utc();
    EXPECT_EQ(worldclocks::zoneLabel(QStringLiteral("Asia/Tokyo"), catalogue, now, utc), QStringLiteral("Asia \u00B7 9h"));
    EXPECT_EQ(worldclocks::zoneLabel(QStringLiteral("America/Argentina/Buenos_Aires"), catalogue, now, utc),
              QStringLiteral("America \u00B7 -3h"));
    // A name without a slash is used whole as the region, and a zero offset reads "local".
    EXPECT_EQ(worldclocks::zoneLabel(QStringLiteral("GMT"), catalogue, now, utc), QStringLiteral("GMT \u00B7 local"));
    // For a zone that does not exist the offset part is left out, and the underscore in the region
    // is kept.
    EXPECT_EQ(worldclocks::zoneLabel(QStringLiteral("New_Land/Port_Town"), catalogue, now, utc),
              QStringLiteral("New_Land"));
    // Only the region is compared here: a name of three parts is still cut at its first slash.
    EXPECT_EQ(worldclocks::zoneLabel(QStringLiteral("America/Indiana/Knox"), catalogue, now, utc).left(7),
              QStringLiteral("America"));
}

TEST(WorldClocksEditorTest, TheApplicationsCatalogue) {
    const WorldClockSource source = WorldClockSource::standard();
    // Default preferences store no cities, so chosen() has to take them from the catalogue.
    Prefs prefs;
    QStringList names;
    for (const WorldClockCity& city : worldclocks::chosen(prefs, source)) {
        names.push_back(city.name);
    }
    EXPECT_EQ(names, defaults);
    const QDateTime now(QDate(2026, 1, 15), QTime(12, 0), QTimeZone::utc());
    // The application's own label puts a plus sign before a positive offset, unlike the small
    // catalogue's.
    EXPECT_EQ(worldclocks::zoneLabel(QStringLiteral("Asia/Tokyo"), source, now, QTimeZone::utc()),
              QStringLiteral("Asia \u00B7 +9h"));
    const std::vector<WorldClockCity> found = source.search(QStringLiteral("Berl"), worldclocks::chosen(prefs, source), 40);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.front().name, QStringLiteral("Berlin"));
}

// In dark, the matches' scroll bar is drawn in the theme's colours: its track shows the panel's dark
// card, not the style's light groove.
TEST(WorldClocksEditorTest, TheSearchPanelsScrollBarFollowsTheDarkTheme) {
    ViewEnvironment env;
    env.theme = Theme::make(Appearance::dark, Skin::native, AccentChoice::blue);
    env.fonts = Fonts{Skin::native};
    WorldClockSearchPanel panel(env);
    std::vector<WorldClockCity> many;
    for (int i = 0; i < 40; ++i) {
        // The 40 distinct names are there to overflow the list and bring up its scroll bar; the
        // zone plays no part.
        many.push_back({QStringLiteral("City %1").arg(i), QStringLiteral("Europe/Berlin")});
    }
    panel.showMatches(many, [](const QString& zone) { return zone; });
    panel.adjustSize();
    const QImage picture = panel.grab().toImage();
    const QList<QScrollBar*> bars = panel.findChildren<QScrollBar*>();
    // The panel may hold several scroll bars, so the vertical one that is actually showing is
    // picked.
    const auto shown = std::find_if(bars.begin(), bars.end(), [&panel](QScrollBar* bar) {
        return bar->orientation() == Qt::Vertical && bar->isVisibleTo(&panel);
    });
    ASSERT_NE(shown, bars.end());
    const QRect bar((*shown)->mapTo(&panel, QPoint(0, 0)), (*shown)->size());
    // The widget geometry is in logical pixels and the picture in device pixels. At a ratio of 2,
    // the point (10, 30) is read at (20, 60).
    const double scale = picture.devicePixelRatio();
    int light = 0;
    int all = 0;
    for (int y = bar.top(); y <= bar.bottom(); y += 2) {
        for (int x = bar.left(); x <= bar.right(); ++x) {
            const QColor colour = picture.pixelColor(static_cast<int>(x * scale), static_cast<int>(y * scale));
            light += colour.lightnessF() > 0.6 ? 1 : 0;
            ++all;
        }
    }
    // Fewer than one sampled pixel in twenty may be light: of 1000 samples, at most 49. The
    // comparison is strict, so a bar that gave no samples would fail as well.
    EXPECT_LT(light, all / 20) << light << " of " << all << " pixels of the scroll bar are light";
}
