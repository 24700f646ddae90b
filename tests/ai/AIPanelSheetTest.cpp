// The Claude Code and Codex panels rendered offscreen as the panel window shows them, on both
// tabs, loading, with a month of data and with nothing available, dark and light
// (panels-sheets/ai-<module>-<appearance>.png in the build tree), with probes for clipped texts
// and for content that the panel's laid-out height would cut off.
#include "AIPanelFixtures.h"
#include "support/TestSupport.h"
#include "panels/PanelSheetSupport.h"
#include "theme/RenderSupport.h"

#include "ai/panels/AIPanel.h"
#include "ai/panels/AIPanelBody.h"
#include "ai/panels/AIViewParts.h"
#include "panels/PanelHost.h"
#include "panels/PanelSizing.h"
#include "panels/PanelViewport.h"
#include "theme/Chrome.h"
#include "theme/FontRegistration.h"
#include "theme/StatTile.h"
#include "ai/panels/AICostsTab.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

using namespace kestrevane;

namespace {

// Each test puts fixed data into a MetricStore and an AppState, builds a real panel from them and
// checks the widgets once they are laid out. In the sheet test, fill sets the data, render builds
// the panel at its default width and paints it, and expectNothingClipped walks the widgets still
// alive behind the picture. Appearance, tab and snapshots have to be set before render, which
// builds a new panel from the state on each call. The other two tests stretch the texts, one with
// large amounts over a range of widths, one with reset times far from the current day.
enum class Reading { loading, month, unavailable };

const char* readingName(Reading reading) {
    switch (reading) {
    case Reading::loading: return "loading";
    case Reading::month: return "month";
    case Reading::unavailable: return "unavailable";
    }
    // Reached only by a value outside the enumerators, since each case returns; the name is used
    // just to label a failing probe.
    return "";
}

// Replaces both modules' snapshots whichever panel is drawn next. Loading has no branch of its
// own: the snapshots go in just as they were constructed. The budgets written for the month stay
// in the preferences for later readings, because only the series and the snapshots are set on each
// call.
void fill(MetricStore& store, AppState& state, Reading reading) {
    ClaudeSnapshot claude;
    CodexSnapshot codex = CodexSnapshot::empty();
    // The same store serves four passes over the readings and the month pushes 38 points each
    // time, so without the reset the points of earlier passes would pile up.
    store.resetSeries(HistoryKey::cxWeek);
    if (reading == Reading::month) {
        claude = aifixtures::claudeMonth(4, 4, 14, true);
        codex = aifixtures::codexFresh(store.now());
        // The values climb evenly from 40 to 40 + 37 * 0.8 = 69.6.
        for (int i = 0; i < 38; ++i) {
            store.push(HistoryKey::cxWeek, 40 + i * 0.8, QStringLiteral("weekly"));
        }
        state.modifyPrefs([](Prefs& prefs) {
            prefs.claudeMonthlyBudget = 200;
            prefs.codexMonthlyBudget = 80;
        });
    } else if (reading == Reading::unavailable) {
        // A finished scan that found nothing is what sets this reading apart from loading, where
        // the scans have not been marked complete.
        claude.scanComplete = true;
        codex.scanComplete = true;
        codex.planLabel = QStringLiteral("\u2014");
    }
    store.setClaude(claude);
    store.setCodex(codex);
}

// The viewport is kept beside the image because the probes map widget positions into it after
// painting. Moving a Shot leaves the widgets at their addresses, so host stays valid as long as
// the viewport does.
struct Shot {
    QImage image;
    std::unique_ptr<PanelViewport> viewport;
    PanelHost* host = nullptr;
};

// The picture is exactly as tall as the height the host reports for this width plus the controls'
// height, so content that needs more than it reported would be cut off in the image and caught by
// the bottom probe.
Shot render(ModuleID module, MetricStore& store, AppState& state) {
    ViewEnvironment environment;
    environment.theme = state.theme();
    environment.fonts = Fonts{state.skin()};
    Shot shot;
    shot.host = new PanelHost(module, store, state, environment, PanelCallbacks{}, {}, nullptr, makeAIPanelBody);
    shot.viewport = std::make_unique<PanelViewport>(shot.host, environment, true, ViewportCallbacks{});
    const int width = static_cast<int>(panelDefaultWidth(module));
    const int height = shot.host->heightForWidth(width) + static_cast<int>(panelControlsHeight(module));
    shot.image = themetest::render(*shot.viewport, QSize(width, height), chromeBackground(environment.theme));
    return shot;
}

// Every visible text sits inside the panel's card, its pieces do not overlap, and nothing lies
// below the laid-out height.
void expectNothingClipped(const Shot& shot, const std::string& where) {
    // The same probes run for many shots, so the trace tells which module, reading and tab a
    // failure belongs to.
    SCOPED_TRACE(where);
    auto* panel = dynamic_cast<AIPanel*>(shot.host->moduleView());
    // A failed ASSERT leaves this helper only; the calling test goes on with its next shot.
    ASSERT_NE(panel, nullptr);
    // The card and each child are mapped into the viewport's coordinates, which makes widgets at
    // different nesting depths comparable.
    const QRect card = QRect(panel->mapTo(shot.viewport.get(), QPoint(0, 0)), panel->size());
    for (QWidget* child : panel->findChildren<QWidget*>()) {
        // isVisibleTo looks at the hidden flags up to the panel and does not need the window on
        // screen, so widgets of a hidden tab are skipped and the shown ones are still probed.
        if (!child->isVisibleTo(panel) || child->width() == 0) {
            continue;
        }
        const QRect box(child->mapTo(shot.viewport.get(), QPoint(0, 0)), child->size());
        // Both right() values follow QRect's inclusive convention, so the + 1 allows exactly one
        // pixel of overhang.
        EXPECT_LE(box.right(), card.right() + 1) << child->metaObject()->className();
        EXPECT_LE(box.bottom(), card.bottom() + 1) << child->metaObject()->className();
        if (auto* row = dynamic_cast<AITextRow*>(child)) {
            const auto rects = row->pieceRects();
            // Rectangles and pieces run in parallel: rects[i] is the place of pieces()[i].
            for (std::size_t i = 0; i < rects.size(); ++i) {
                const AITextPiece& piece = row->pieces()[i];
                // The width the whole text takes in the font resolved for this row. Half a pixel
                // of slack absorbs rounding: a text of 80.4 still passes in a rectangle of 79.9.
                const double natural =
                    QFontMetricsF(piece.font.resolve(row->environment())).horizontalAdvance(piece.text);
                // Only a piece that fills (names, titles) may be elided.
                if (!piece.fills) {
                    EXPECT_GE(rects[i].width() + 0.5, natural) << piece.text.toStdString();
                }
                // Each pair is compared once. Trimming half a pixel from both sides lets
                // neighbours touch: a piece ending at 50.4 and one starting at 50 become 49.9 and
                // 50.5 and do not intersect. Top and bottom are left alone, so pieces on separate
                // lines pass.
                for (std::size_t j = i + 1; j < rects.size(); ++j) {
                    EXPECT_FALSE(rects[i].adjusted(0.5, 0, -0.5, 0).intersects(rects[j].adjusted(0.5, 0, -0.5, 0)))
                        << piece.text.toStdString() << " / " << row->pieces()[j].text.toStdString();
                }
            }
        }
    }
}

} // namespace

class AIPanelSheet : public ::testing::Test {
protected:
    // Runs once before the first test. The probes compare text widths, which would come from
    // substitute faces if the fonts were registered later.
    static void SetUpTestSuite() { registerBundledFonts(); }
};

// Two appearances, two modules, three readings and two tabs make 24 shots, saved as four sheets of
// three lines with two pictures each.
TEST_F(AIPanelSheet, BothTabsInEveryStateDarkAndLight) {
    // Zone and locale are fixed before the store and state exist, since the texts for times and
    // money depend on them, and are released after both are gone.
    testsupport::ScopedTimeZone zone("UTC");
    testsupport::ScopedEnv locale("LC_ALL", QStringLiteral("en_US.UTF-8"));
    MetricStore store(Date::fromQDateTime(QDateTime(QDate(2026, 12, 14), QTime(9, 41), Qt::UTC)), nullptr);
    AppState state(false);
    for (const Appearance appearance : {Appearance::dark, Appearance::light}) {
        state.setAppearance(appearance);
        for (const ModuleID module : {ModuleID::cc, ModuleID::cx}) {
            std::vector<std::vector<Shot>> lines;
            for (const Reading reading : {Reading::loading, Reading::month, Reading::unavailable}) {
                fill(store, state, reading);
                std::vector<Shot> line;
                for (const AITab tab : {AITab::limits, AITab::costs}) {
                    // The tab belongs to the state, not to the panel: the panel that render builds
                    // next opens on it.
                    state.setAiTab(tab);
                    Shot shot = render(module, store, state);
                    expectNothingClipped(shot, std::string(rawValue(module).toStdString()) + " " +
                                                   readingName(reading) + " " + rawValue(tab).toStdString());
                    line.push_back(std::move(shot));
                }
                lines.push_back(std::move(line));
            }
            // The month's Codex limits: the pace line is drawn in the good colour inside the card.
            std::vector<std::vector<const QImage*>> images;
            // The pointers are taken only now that every line is complete, because a further
            // push_back could move the images they point to.
            for (const auto& line : lines) {
                images.push_back({});
                for (const Shot& shot : line) {
                    images.back().push_back(&shot.image);
                }
            }
            const QString name = QStringLiteral("ai-%1-%2.png")
                                     .arg(module == ModuleID::cc ? QStringLiteral("claude") : QStringLiteral("codex"),
                                          appearance == Appearance::dark ? QStringLiteral("dark")
                                                                         : QStringLiteral("light"));
            EXPECT_TRUE(panelsheets::saveSheet(images, appearance, name));
            // A month of data makes a taller panel than the loading notice.
            EXPECT_GT(lines[1][0].image.height(), lines[0][0].image.height() + 100);
            EXPECT_GT(lines[1][1].image.height(), lines[0][1].image.height() + 100);
        }
    }
}

// Four-digit dollar amounts shrink to fit the Today / Month to date / Projected tiles at every
// panel width from 300 to 420 instead of being cut with "…".
TEST_F(AIPanelSheet, FourDigitMoneyFitsTheCostTilesAtEveryWidth) {
    testsupport::ScopedTimeZone zone("UTC");
    testsupport::ScopedEnv locale("LC_ALL", QStringLiteral("en_US.UTF-8"));
    MetricStore store(Date::fromQDateTime(QDateTime(QDate(2026, 12, 14), QTime(9, 41), Qt::UTC)), nullptr);
    AppState state(false);
    ClaudeSnapshot claude = aifixtures::claudeMonth(4, 4, 14, true);
    // Amounts of a thousand or more are needed here, as the check below expects a thousands
    // separator in every tile.
    claude.costToday = 1878.37;
    claude.costMTD = 4321.09;  // projected to about $9,500 for the month
    CodexSnapshot codex = aifixtures::codexFresh(store.now());
    codex.costToday = 1234.56;
    codex.costMTD = 3765.43;
    store.setClaude(claude);
    store.setCodex(codex);
    state.setAiTab(AITab::costs);
    for (const ModuleID module : {ModuleID::cc, ModuleID::cx}) {
        ViewEnvironment environment;
        environment.theme = state.theme();
        environment.fonts = Fonts{state.skin()};
        auto* host = new PanelHost(module, store, state, environment, PanelCallbacks{}, {}, nullptr, makeAIPanelBody);
        PanelViewport viewport(host, environment, true, ViewportCallbacks{});
        auto* panel = dynamic_cast<AIPanel*>(host->moduleView());
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(panel->costsTab(), nullptr);
        for (int width = 300; width <= 420; ++width) {
            // The image is dropped; rendering is what lays the tiles out at this width before they
            // are asked for their figure. The loop covers 121 widths for each module.
            themetest::render(viewport, QSize(width, host->heightForWidth(width)));
            for (StatTile* tile : panel->costsTab()->tiles()) {
                // Every figure holds a thousands separator and is drawn whole.
                const QString shown = tile->shownFigure();
                // 0x2026 is the ellipsis that ends an elided text. The separator alone would not
                // do: "$1,87…" has its dollar sign and its comma and fails only on the last
                // condition.
                EXPECT_TRUE(shown.startsWith(QLatin1Char('$')) && shown.contains(QLatin1Char(',')) &&
                            !shown.endsWith(QChar(0x2026)))
                    << rawValue(module).toStdString() << " at " << width << ": " << shown.toStdString();
            }
        }
    }
}

// A reset on another day names its date, which makes the reset text longer than the card's
// caption leaves room for at the panel's width: both stay whole, the reset text on a line of its
// own, and the card grows to hold it.
TEST_F(AIPanelSheet, ResetsOnAnotherDayLeaveTheLimitCaptionsWhole) {
    testsupport::ScopedTimeZone zone("UTC");
    testsupport::ScopedEnv locale("LC_ALL", QStringLiteral("en_US.UTF-8"));
    MetricStore store(Date::fromQDateTime(QDateTime(QDate(2026, 12, 14), QTime(9, 41), Qt::UTC)), nullptr);
    AppState state(false);
    const Date tenDaysAgo = Date::fromQDateTime(QDateTime(QDate(2026, 12, 4), QTime(23, 9), Qt::UTC));
    CodexSnapshot codex = aifixtures::codexFresh(store.now());
    codex.hasWeeklyLimit = true;
    // With a session window and a weekly limit both present, the tab shows the two captions
    // counted below.
    codex.sessionWindowMin = 300;
    codex.sessionResetAt = tenDaysAgo;
    // 365 days before 4 December 2026 is 4 December 2025, so the text can no longer leave out the
    // year.
    codex.weeklyResetAt = tenDaysAgo.adding(-365 * 86400);  // another year: the longest text
    store.setCodex(codex);
    state.setAiTab(AITab::limits);
    for (const Appearance appearance : {Appearance::dark, Appearance::light}) {
        state.setAppearance(appearance);
        const Shot shot = render(ModuleID::cx, store, state);
        expectNothingClipped(shot, "codex resets on other days");
        int captions = 0;
        for (AITextRow* row : shot.host->moduleView()->findChildren<AITextRow*>()) {
            const auto& pieces = row->pieces();
            // Limit captions are recognised by their shape: two pieces, the second beginning with
            // "reset at ".
            if (pieces.size() != 2 || !pieces[1].text.startsWith(QStringLiteral("reset at "))) {
                continue;
            }
            ++captions;
            SCOPED_TRACE(pieces[0].text.toStdString());
            // These rectangles are in the row's own coordinates. The bottom check shows that the
            // row grew for the second line instead of letting it hang out below.
            const auto rects = row->pieceRects();
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                const double natural =
                    QFontMetricsF(pieces[i].font.resolve(row->environment())).horizontalAdvance(pieces[i].text);
                EXPECT_GE(rects[i].width() + 0.5, natural) << pieces[i].text.toStdString();
                EXPECT_GE(rects[i].left(), -0.5);
                EXPECT_LE(rects[i].right(), row->width() + 0.5);
                EXPECT_LE(rects[i].bottom(), row->height() + 0.5);
            }
        }
        // Without the count, a change of wording would match no row and the loop would pass with
        // nothing checked.
        EXPECT_EQ(captions, 2);
        // The file name holds no appearance, so saving the light pass as well would write to the
        // same name.
        if (appearance == Appearance::dark) {
            EXPECT_TRUE(panelsheets::saveSheet({{&shot.image}}, appearance, QStringLiteral("ai-codex-old-resets.png")));
        }
    }
}
