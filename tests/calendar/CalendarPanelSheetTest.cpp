// The clock panel rendered offscreen, dark and light: with events, without access (not yet asked,
// and a folder that can't be read), with world clocks across midnight and while files wait to be
// read, into contact sheets (calendar-sheets/ in the build tree), with probes for today's cell, the
// event bars, the prompt's button and the world-clock rows.
#include "theme/RenderSupport.h"

#include "calendar/CalendarPanel.h"
#include "calendar/CalendarPanelViews.h"
#include "calendar/CalendarTexts.h"
#include "core/AppState.h"
#include "core/MetricStore.h"
#include "panels/PanelHost.h"
#include "support/TestSupport.h"
#include "theme/Chrome.h"
#include "theme/FontRegistration.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QPushButton>
#include <QLabel>
#include <gtest/gtest.h>

using namespace kestrevane;

namespace {

// Each state is set up in a MetricStore and an AppState, from which render() builds a new
// CalendarPanel and its image. The parameterized test walks one store and one state through a
// fixed series of situations, once per appearance; each step starts from what the previous one
// left, so the order matters. It checks both the widgets, through their texts and rows, and the
// painted pixels, and saveSheet() then joins the images into one file. The last test instead puts
// the panel into a PanelHost and checks geometry alone.
constexpr int width = 276;  // the panel's content width

// Takes a London wall-clock time although it builds a UTC one: the two agree in early March,
// before British summer time starts at the end of the month. A day late in March or after would be
// an hour off.
Date london(int day, int hour, int minute) {
    return Date::fromQDateTime(QDateTime(QDate(2026, 3, day), QTime(hour, minute), Qt::UTC));
}

CalendarSnapshot::Event event(const char* title, const char* location, Date start, double minutes, int hue) {
    CalendarSnapshot::Event e;
    e.title = QString::fromUtf8(title);
    e.location = QString::fromUtf8(location);
    e.start = start;
    e.end = start.adding(minutes * 60);
    e.hue = hue;
    return e;
}

// The panel is kept next to its image so that a test can still ask it for rows, labels and
// positions after rendering, and look up those positions in the picture.
struct Shot {
    std::unique_ptr<CalendarPanel> panel;
    QImage image;
};

// Theme and fonts are read from the state at the time of the call, so appearance, preferences,
// clock and calendar must be set beforehand. The height comes from the panel itself for the fixed
// width, so the image grows with the content.
Shot render(MetricStore& store, AppState& state) {
    ViewEnvironment env;
    env.theme = state.theme();
    env.fonts = Fonts{state.skin()};
    Shot shot;
    shot.panel = std::make_unique<CalendarPanel>(store, state, env);
    const int height = shot.panel->heightForWidth(width);
    shot.image = themetest::render(*shot.panel, QSize(width, height), chromeBackground(env.theme));
    return shot;
}

// The child must lie inside the panel, as mapTo() requires. The point is rounded to whole pixels
// first: a row 33 high, probed at its middle 16.5, is read at 17.
QPointF inPanel(const QWidget* child, const QWidget* panel, QPointF point) {
    return QPointF(child->mapTo(panel, point.toPoint()));
}

// Lays the images out in one row with a gap before, between and after them: six images 276 wide
// give 16 + 6 × 292 = 1768. The tallest sets the height, with a gap above and below. The pointers
// are only borrowed and must stay valid during the call.
bool saveSheet(const std::vector<const QImage*>& shots, Appearance appearance, const QString& name) {
    const int gap = 16;
    int sheetWidth = gap;
    int sheetHeight = 0;
    for (const QImage* image : shots) {
        sheetWidth += image->width() + gap;
        sheetHeight = std::max(sheetHeight, image->height());
    }
    QImage sheet(QSize(sheetWidth, sheetHeight + 2 * gap), QImage::Format_ARGB32_Premultiplied);
    sheet.fill(appearance == Appearance::light ? QColor(0xc8, 0xcc, 0xd4) : QColor(0x30, 0x34, 0x3c));
    QPainter painter(&sheet);
    int x = gap;
    for (const QImage* image : shots) {
        painter.drawImage(QPoint(x, gap), *image);
        x += image->width() + gap;
    }
    // Painting has to be finished before the save; the painter's destructor would run only after
    // the return expression had been evaluated.
    painter.end();
    QDir dir(QCoreApplication::applicationDirPath());
    dir.mkpath(QStringLiteral("calendar-sheets"));
    return sheet.save(dir.filePath(QStringLiteral("calendar-sheets/") + name));
}

// The fonts are registered once for the suite, while zone and locale are set anew for each test
// before its body runs. The expected texts depend on both: offsets are relative to London, weeks
// start on Sunday and times read AM or PM.
class CalendarPanelSheet : public ::testing::TestWithParam<Appearance> {
protected:
    static void SetUpTestSuite() { registerBundledFonts(); }
    testsupport::ScopedTimeZone zone{"Europe/London"};
    testsupport::ScopedEnv locale{"LC_ALL", QStringLiteral("en_US.UTF-8")};
};

} // namespace

TEST_P(CalendarPanelSheet, EventsPromptsAndWorldClocks) {
    const Appearance appearance = GetParam();
    MetricStore store;
    AppState state{false};
    state.setAppearance(appearance);
    const Theme theme = state.theme();

    // 1. Authorized, three events: one running with a location, one later today, one on Thursday.
    store.setNow(london(3, 9, 41));
    CalendarSnapshot calendar;
    calendar.authorized = true;
    calendar.authorization = CalendarAuthorization::authorized;
    calendar.events = {event("Design review", "Room 4 · second floor", london(3, 9, 0), 60, 0),
                       event("Dentist", "", london(3, 15, 30), 45, 1),
                       event("Quarterly planning with a title long enough to be cut", "", london(5, 10, 0), 90, 2),
                       event("Already over", "", london(3, 8, 0), 30, 0)};
    store.setCalendar(calendar);
    Shot events = render(store, state);
    // Four events go in and three rows come out: "Already over" ended at 8:30, before the clock's
    // 9:41.
    ASSERT_EQ(events.panel->eventRows().size(), 3u);
    EXPECT_EQ(events.panel->eventRows()[0]->accessibleName(), QStringLiteral("Design review, Room 4 · second floor, Now"));
    // isHidden() reports the label's own state, whereas isVisible() would also be false whenever a
    // parent is not shown.
    EXPECT_TRUE(events.panel->promptLabel()->isHidden());
    // The colour bars follow the hues; today's cell (the 3rd, a Tuesday) is filled with the accent.
    for (int i = 0; i < 2; ++i) {
        const CalendarEventRow* row = events.panel->eventRows()[static_cast<std::size_t>(i)];
        const QPointF bar = inPanel(row, events.panel.get(), QPointF(1, row->height() / 2.0));
        EXPECT_TRUE(themetest::near(themetest::pixel(events.image, bar.x(), bar.y()), i == 0 ? theme.accent : theme.warn))
            << i;
    }
    const auto* grid = events.panel->findChild<MonthGridView*>();
    ASSERT_NE(grid, nullptr);
    // 1 March 2026 is a Sunday and the week starts there, so cell 2 is the 3rd.
    const QPointF today = inPanel(grid, events.panel.get(), grid->cellRect(2).topLeft() + QPointF(3, 11));
    EXPECT_TRUE(themetest::near(themetest::pixel(events.image, today.x(), today.y()), theme.accent));
    // Each day is its own cell for a screen reader, at its place in the grid.
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(const_cast<MonthGridView*>(grid));
    ASSERT_NE(table, nullptr);
    // Six weeks of seven days.
    ASSERT_EQ(table->childCount(), 42);
    const QStringList firstWeek{table->child(0)->text(QAccessible::Name), table->child(1)->text(QAccessible::Name),
                                table->child(2)->text(QAccessible::Name), table->child(3)->text(QAccessible::Name)};
    EXPECT_EQ(firstWeek, (QStringList{"1", "2", "3, today", "4"}));  // Sunday 1 March, en_US weeks
    // Only sizes are compared, because an accessible rectangle is in screen coordinates and
    // cellRect() in the grid's own. The cell's fractional rectangle is widened to whole pixels
    // first.
    EXPECT_EQ(table->child(2)->rect().size(), grid->cellRect(2).toAlignedRect().size());
    EXPECT_EQ(table->indexOfChild(table->child(9)), 9);
    ASSERT_EQ(events.panel->worldClockRows().size(), 4u);  // the defaults

    // 2. Not yet asked: the prompt and "Enable Calendar".
    store.setCalendar(CalendarSnapshot{});
    Shot notAsked = render(store, state);
    EXPECT_TRUE(notAsked.panel->eventRows().empty());
    EXPECT_EQ(notAsked.panel->promptLabel()->text(), QString::fromUtf8(calendartexts::connectPrompt));
    EXPECT_EQ(notAsked.panel->accessButton()->text(), QString::fromUtf8(calendartexts::enableCalendar));
    EXPECT_TRUE(notAsked.panel->accessButton()->isEnabled());

    // 3. While the chooser is open, then after a folder that can't be read.
    state.setCalendarAccessIsBusy(true);
    Shot busy = render(store, state);
    EXPECT_FALSE(busy.panel->accessButton()->isEnabled());
    EXPECT_EQ(busy.panel->accessButton()->accessibleName(), QString::fromUtf8(calendartexts::requestingAccess));
    // Cleared so that the busy state doesn't carry over into the next rendering.
    state.setCalendarAccessIsBusy(false);
    CalendarSnapshot denied;
    denied.authorization = CalendarAuthorization::denied;
    store.setCalendar(denied);
    Shot deniedShot = render(store, state);
    EXPECT_EQ(deniedShot.panel->promptLabel()->text(), QString::fromUtf8(calendartexts::accessDenied));
    EXPECT_EQ(deniedShot.panel->accessButton()->text(), QString::fromUtf8(calendartexts::chooseFolder));

    // 4. No events left, world clocks on both sides of midnight (23:30 in London).
    store.setCalendar(calendar);
    // The same four events are all over by now: the last one, on the 5th, ran from 10:00 to 11:30.
    store.setNow(london(5, 23, 30));
    // The cities cover a whole-hour offset on each side of London, a half-hour one on each side,
    // and a zone that doesn't exist, which is expected to show local time.
    state.modifyPrefs([](Prefs& prefs) {
        prefs.worldClocks = std::vector<WorldClockCity>{{"San Francisco", "America/Los_Angeles"},
                                                        {"Tokyo", "Asia/Tokyo"},
                                                        {"Mumbai", "Asia/Kolkata"},
                                                        {"St. John's", "America/St_Johns"},
                                                        {"Atlantis", "Atlantic/Atlantis"}};
    });
    Shot clocks = render(store, state);
    EXPECT_EQ(clocks.panel->promptLabel()->text(), QString::fromUtf8(calendartexts::noUpcomingEvents));
    QStringList rows;
    for (const WorldClockRow* row : clocks.panel->worldClockRows()) {
        // Some locale data puts a narrow no-break space before AM and PM; with a plain one in its
        // place, the expected texts hold either way.
        rows.append(row->accessibleName().replace(QChar(0x202F), QLatin1Char(' ')));
    }
    // The offsets use the true minus sign, U+2212, not a hyphen.
    const QString minus(QChar(0x2212));
    EXPECT_EQ(rows, (QStringList{"San Francisco, " + minus + "8h, 3:30 PM", "Tokyo, +9h, Tomorrow, 8:30 AM",
                                 "Mumbai, +5:30, Tomorrow, 5:00 AM", "St. John's, " + minus + "3:30, 8:00 PM",
                                 "Atlantis, local, 11:30 PM"}));

    // 5. Calendar files still waiting to be read, none of their events listed: "Up next" says so.
    CalendarSnapshot waiting = calendar;
    waiting.events.clear();
    waiting.filesWaiting = 2;
    store.setCalendar(waiting);
    Shot reading = render(store, state);
    EXPECT_TRUE(reading.panel->eventRows().empty());
    EXPECT_FALSE(reading.panel->promptLabel()->isHidden());
    EXPECT_EQ(reading.panel->promptLabel()->text(), QString::fromUtf8(calendartexts::readingCalendars));

    // An empty list hides the section.
    state.modifyPrefs([](Prefs& prefs) { prefs.worldClocks = std::vector<WorldClockCity>{}; });
    // An empty list differs from an untouched preference, which gave the four default clocks in
    // the first step.
    Shot none = render(store, state);
    EXPECT_TRUE(none.panel->worldClocksSection()->isHidden());

    // One name per appearance, so the second run doesn't overwrite the first one's sheet.
    const QString name = appearance == Appearance::light ? QStringLiteral("clock-panel-light.png")
                                                         : QStringLiteral("clock-panel-dark.png");
    EXPECT_TRUE(saveSheet({&events.image, &notAsked.image, &busy.image, &deniedShot.image, &clocks.image, &reading.image}, appearance, name));
}

INSTANTIATE_TEST_SUITE_P(Appearances, CalendarPanelSheet, ::testing::Values(Appearance::dark, Appearance::light));

// In the panel host's layout (as the panel window shows it), the clock panel gets the height its
// parts need, with events listed or the prompt shown: the grid, every event row and every world
// clock lie inside it.
TEST(CalendarPanelInHost, TakesTheHeightItsPartsNeed) {
    // Zone and locale are not set here, so the checks keep to counts and geometry and compare no
    // formatted text.
    MetricStore store;
    AppState state{false};
    store.setNow(london(3, 9, 41));
    CalendarSnapshot calendar;
    calendar.authorized = true;
    calendar.authorization = CalendarAuthorization::authorized;
    calendar.events = {event("Design review", "Room 4", london(3, 9, 0), 60, 0), event("Dentist", "", london(3, 15, 30), 45, 1),
                       event("Planning", "", london(5, 10, 0), 90, 2)};
    struct Case {
        const char* what;
        CalendarSnapshot snapshot;
        std::size_t rows;
    };
    for (const Case& c : {Case{"three events", calendar, 3}, Case{"access not asked", CalendarSnapshot{}, 0}}) {
        SCOPED_TRACE(c.what);
        store.setCalendar(c.snapshot);
        ViewEnvironment env;
        env.theme = state.theme();
        env.fonts = Fonts{state.skin()};
        PanelHost host(ModuleID::clk, store, state, env, PanelCallbacks{}, {}, nullptr,
                       [](const PanelBodyContext& context, QWidget* parent) -> QWidget* {
                           return new CalendarPanel(context.store, context.state, context.environment, parent);
                       });
        const int hostWidth = 312;
        host.resize(hostWidth, host.heightForWidth(hostWidth));
        host.show();
        // Delivers the pending layout requests at once, as no event loop is running; without this
        // the geometry read below could be out of date.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        auto* panel = qobject_cast<CalendarPanel*>(host.moduleView());
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->eventRows().size(), c.rows);
        const QRect inside = panel->rect();
        // Gives the part's lower edge in panel coordinates, one past its last pixel row. A part 20
        // high at y 380 yields 400, which still fits a panel 400 high, hence "at most" in the
        // checks.
        const auto bottomIn = [&](const QWidget* part) { return part->mapTo(panel, QPoint(0, part->height())).y(); };
        const auto* grid = panel->findChild<MonthGridView*>();
        EXPECT_LE(bottomIn(grid), inside.height());
        for (const CalendarEventRow* row : panel->eventRows()) {
            EXPECT_LE(bottomIn(row), inside.height());
            // A row squeezed to nothing would pass the check on its lower edge, so its height is
            // checked too.
            EXPECT_GT(row->height(), 0);
        }
        ASSERT_EQ(panel->worldClockRows().size(), 4u);
        for (const WorldClockRow* row : panel->worldClockRows()) {
            EXPECT_GT(row->height(), 0);
            EXPECT_LE(bottomIn(row), inside.height());
        }
        EXPECT_GE(panel->height(), 400);
    }
}
