// The AI panel's views: the tab switch shared by both panels, the folder action, the status dot's
// pulse, the chart geometry and the depth view's project picker.
#include "AIPanelFixtures.h"
#include "support/StepAnimationDriver.h"
#include "support/TestSupport.h"

#include "ai/panels/AICharts.h"
#include "ai/panels/AICostsTab.h"
#include "ai/panels/AILimitsTab.h"
#include "ai/panels/AIPanel.h"
#include "ai/panels/AIPanelBody.h"
#include "ai/panels/AIProjectPicker.h"
#include "ai/panels/AIRows.h"
#include "ai/panels/AIUsageDepthView.h"
#include "ai/panels/AIViewParts.h"
#include "core/AppState.h"
#include "core/MetricStore.h"
#include "theme/FontRegistration.h"
#include "theme/SegmentedControl.h"
#include "theme/StatTile.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace kestrevane;

namespace {

using StepDriver = testsupport::StepAnimationDriver;

// The tests build the real widgets, change one thing through the store, the state or a setter, and
// read back the model, the geometry or the drawn pixels. Tests that need a whole panel share
// Stores, which fills both snapshots at a fixed time; its zone and locale are declared first, so
// they are in force before the store and state are built. The chart functions are called directly
// with numbers, and the dot's animation is advanced by hand. Row tests show a window and process
// pending events before measuring, because layouts settle only then.
struct Stores {
    testsupport::ScopedTimeZone zone{"UTC"};
    testsupport::ScopedEnv locale{"LC_ALL", QStringLiteral("en_US.UTF-8")};
    MetricStore store{Date::fromSecondsSinceReference(810'000'000), nullptr};
    AppState state{false};
    Stores() {
        store.setClaude(aifixtures::claudeMonth());
        store.setCodex(aifixtures::codexFresh(store.now()));
    }
};

} // namespace

// The chosen tab is held in AppState, so a press in one panel reaches the other through the state.
// Each panel builds a tab only when that tab is first shown, which is why the accessors can return
// null.
TEST(AIPanelView, OneTabForBothPanelsWrittenOnlyWhenItChanges) {
    Stores s;
    AIPanel claude(ModuleID::cc, s.store, s.state, ViewEnvironment{}, {});
    EXPECT_EQ(claude.costsTab(), nullptr);  // built when first shown
    int changes = 0;
    QObject::connect(&s.state, &AppState::aiTabChanged, [&changes] { ++changes; });
    claude.tabSwitch()->pressSegment(0);  // Limits, already selected
    EXPECT_EQ(changes, 0);
    claude.tabSwitch()->pressSegment(1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(s.state.aiTab(), AITab::costs);
    EXPECT_TRUE(claude.limitsTab()->isHidden());
    EXPECT_FALSE(claude.costsTab()->isHidden());
    // The accessible description carries the whole amount, which keeps this check independent of
    // how the figure is drawn in the tile.
    EXPECT_EQ(claude.costsTab()->tiles()[1]->accessibleDescription(), QStringLiteral("$123.45"));

    // The Codex panel opens on the same tab.
    AIPanel codex(ModuleID::cx, s.store, s.state, ViewEnvironment{}, {});
    EXPECT_TRUE(codex.tabSwitch()->isSegmentSelected(1));
    EXPECT_FALSE(codex.costsTab()->isHidden());
    // Building on demand works in both directions: a panel that opens on Costs has no Limits tab
    // yet.
    EXPECT_EQ(codex.limitsTab(), nullptr);
    EXPECT_EQ(codex.model().costs.branch, AICostsBranch::costs);
    // A screen reader toggles a segment instead of clicking it.
    codex.tabSwitch()->segmentButton(0)->toggle();
    // In Qt, toggle() emits toggled but not clicked, so a switch that listened for clicks alone
    // would leave the state on Costs here.
    EXPECT_EQ(s.state.aiTab(), AITab::limits);
    EXPECT_TRUE(claude.costsTab()->isHidden());
    // The state is already on Limits after the toggle; going to Costs first makes the next call a
    // real change that both panels have to follow.
    s.state.setAiTab(AITab::costs);
    // Back to Limits from the state: both panels follow.
    s.state.setAiTab(AITab::limits);
    EXPECT_TRUE(claude.costsTab()->isHidden());
    EXPECT_TRUE(codex.tabSwitch()->isSegmentSelected(0));
    EXPECT_FALSE(codex.limitsTab()->isHidden());
    EXPECT_TRUE(codex.costsTab()->isHidden());
}

TEST(AIPanelView, FollowsTheStoreAndTheClock) {
    Stores s;
    AIPanel codex(ModuleID::cx, s.store, s.state, ViewEnvironment{}, {});
    // The text is copied before the clock moves. Reading session requires a snapshot with a
    // session limit, which the fresh fixture supplies.
    const QString before = codex.model().limits.session->resetText;
    // Only the time changes here, by one minute, so a new text shows that the model is rebuilt on
    // the clock as well as on new data.
    s.store.setNow(s.store.now().adding(60));
    EXPECT_NE(codex.model().limits.session->resetText, before);
    CodexSnapshot empty = CodexSnapshot::empty();
    s.store.setCodex(empty);
    // The empty snapshot has no completed scan, so it counts as loading: the notice replaces the
    // card that was shown before.
    EXPECT_TRUE(codex.model().limits.loading);
    EXPECT_FALSE(codex.limitsTab()->loadingNotice()->isHidden());
    EXPECT_TRUE(codex.limitsTab()->sessionCard()->isHidden());
    s.state.modifyPrefs([](Prefs& prefs) { prefs.codexPollSeconds = 15; });
    EXPECT_EQ(codex.pollingNote()->text(), QStringLiteral("Polled from the Codex CLI every 15s."));
}

TEST(AIPanelView, ChoosingAFolderAsksForTheAIAccountsTab) {
    Stores s;
    int opened = 0;
    PanelCallbacks callbacks;
    callbacks.openSettings = [&] {
        // Checked inside the callback, at the moment the settings are asked to open: the panel has
        // to write the requested tab first, or the settings would open without knowing it.
        EXPECT_EQ(s.state.requestedSettingsTab(), QStringLiteral("aiAccounts"));
        ++opened;
    };
    const ViewEnvironment environment;
    // Declared after the stores and therefore destroyed before them, together with any panel
    // parented to it.
    QWidget parent;
    auto* panel = dynamic_cast<AIPanel*>(
        makeAIPanelBody(PanelBodyContext{ModuleID::cc, s.store, s.state, environment, callbacks}, &parent));
    ASSERT_NE(panel, nullptr);
    // Building the panel alone must not open the settings.
    EXPECT_EQ(opened, 0);
    panel->chooseFolder();
    EXPECT_EQ(opened, 1);
}

TEST(AIPanelView, RunningDotPulsesUnlessMotionIsReduced) {
    // With this driver installed, animation time moves only through step, so several seconds of
    // pulsing are sampled without waiting and give the same values on each run.
    StepDriver clock;
    clock.install();
    ViewEnvironment calm;
    calm.reduceMotion = true;
    // The pulse needs both conditions: a running status and motion not reduced. The second and
    // third case each take one of them away.
    for (const auto& [status, environment, pulses] : std::vector<std::tuple<CodexTask::Status, ViewEnvironment, bool>>{
             {CodexTask::Status::running, ViewEnvironment{}, true},
             {CodexTask::Status::running, calm, false},
             {CodexTask::Status::queued, ViewEnvironment{}, false}}) {
        AIStatusDot dot(status, environment);
        dot.show();
        EXPECT_EQ(dot.isPulsing(), pulses);
        // Down to 0.4 over 0.7 s and back up over the next 0.7 s, again and again; a still dot
        // stays full. Sampled every 0.1 s for two and a half cycles.
        std::vector<double> seen;
        // 35 steps of 100 ms make 3.5 s, which is two and a half cycles of 1.4 s: lows at 0.7, 2.1
        // and 3.5 s, full again at 1.4 and 2.8 s.
        for (int i = 0; i < 35; ++i) {
            clock.step(100);
            seen.push_back(dot.opacity());
        }
        if (pulses) {
            // min_element gives the first of equal lows. Should rounding make the low at 2.1 s the
            // smallest, there is still a peak at 2.8 s and a low at 3.5 s after it for the checks
            // below.
            const auto lowest = std::min_element(seen.begin(), seen.end());
            EXPECT_NEAR(*lowest, 0.4, 0.02);
            EXPECT_NEAR(*std::max_element(seen.begin(), seen.end()), 1, 0.02);
            // After the first low it comes back up and goes down to the low again.
            const auto up = std::find_if(lowest, seen.end(), [](double o) { return o > 0.98; });
            EXPECT_NE(up, seen.end());
            // When no peak was found, up is the end iterator and must not be searched from; 1.0
            // stands in and fails the comparison with 0.4.
            EXPECT_NEAR(up == seen.end() ? 1.0 : *std::min_element(up, seen.end()), 0.4, 0.02);
        } else {
            // Compared exactly, without tolerance, because a still dot is not animated at all.
            EXPECT_EQ(seen, std::vector<double>(seen.size(), 1.0));
        }
        // For the pulsing dot this comes at 3.5 s, at the bottom of a cycle. Ending the pulse must
        // not leave it faded: after another 350 ms the opacity has to be exactly 1.
        dot.setStatus(CodexTask::Status::done);
        EXPECT_FALSE(dot.isPulsing());
        clock.step(350);
        EXPECT_EQ(dot.opacity(), 1);
    }
    clock.uninstall();
}

TEST(AIPanelView, DailyBarsAndModelSegments) {
    const QRectF area(0, 0, 100, 52);
    EXPECT_TRUE(aiDailyBarRects({}, area).empty());
    // Days with nothing, and negative ones, still get a stub of 6% of the height, 3.12 of 52,
    // standing on the bottom edge.
    const auto zeros = aiDailyBarRects({0, 0, -3}, area);
    for (const QRectF& bar : zeros) {
        EXPECT_NEAR(bar.height(), 52 * 0.06, 1e-9);
        EXPECT_NEAR(bar.bottom(), 52, 1e-9);
    }
    // Heights are scaled to the largest day: 4 fills all 52 and 2 gets 26. Two gaps of 3 leave 94
    // of the width for three bars, about 31.33 each, and the last bar ends at the right edge.
    const auto bars = aiDailyBarRects({1, 4, 2}, area);
    EXPECT_NEAR(bars[1].height(), 52, 1e-9);
    EXPECT_NEAR(bars[2].height(), 26, 1e-9);
    EXPECT_NEAR(bars[0].width(), (100 - 6) / 3.0, 1e-9);
    EXPECT_NEAR(bars[2].right(), 100, 1e-9);
    // A largest day of 0.00005 is scaled against 0.0001.
    EXPECT_NEAR(aiDailyBarRects({0.00005}, area)[0].height(), 26, 1e-9);

    // Three segments have two gaps of 2 between them, so 104 leaves 100 to share out and the
    // values 60, 30 and 10 become the widths directly.
    const auto filled = aiStackedSegmentWidths({60, 30, 10}, 104);
    EXPECT_NEAR(filled[0] + filled[1] + filled[2] + 4, 104, 1e-9);
    EXPECT_NEAR(filled[0], 60, 1e-9);
    // A total of zero gives zero widths instead of a division by zero.
    for (double width : aiStackedSegmentWidths({0, 0}, 50)) {
        EXPECT_EQ(width, 0);
    }
    // Negative and NaN values count as nothing and do not spoil the total. The gaps are still
    // taken off for all three segments: 54 - 4 = 50 goes to the last one.
    const auto negative = aiStackedSegmentWidths({-5, std::nan(""), 10}, 54);
    EXPECT_EQ(negative[0], 0);
    EXPECT_EQ(negative[1], 0);
    EXPECT_NEAR(negative[2], 50, 1e-9);
}

// The view remembers the picked name apart from the data it shows: when the project disappears it
// falls back to the first one, and when the project returns the pick is in force again.
TEST(AIPanelView, DepthViewKeepsThePickedProject) {
    testsupport::ScopedEnv locale{"LC_ALL", QStringLiteral("en_US.UTF-8")};
    const ClaudeSnapshot month = aifixtures::claudeMonth(2);
    AIDepthData data{month.modelCosts, month.comparisons, month.projectUsage, QStringLiteral("month to date")};
    AIUsageDepthView view(ViewEnvironment{}, nullptr);
    view.setData(data);
    EXPECT_EQ(view.picker()->currentText(), QStringLiteral("project-1"));
    view.pickProject(QStringLiteral("project-2"));
    EXPECT_EQ(view.picker()->currentText(), QStringLiteral("project-2"));
    EXPECT_EQ(view.content().projectCard->rows[0].cost, QStringLiteral("$20.00"));
    // Copied before the last project is removed, so the full list can be given back afterwards.
    const AIDepthData withBoth = data;
    data.projects.pop_back();
    view.setData(data);
    EXPECT_EQ(view.picker()->currentText(), QStringLiteral("project-1"));
    view.setData(withBoth);
    EXPECT_EQ(view.picker()->currentText(), QStringLiteral("project-2"));
    // Data without projects or models must leave no names and no model heading behind from the
    // previous data.
    view.setData(AIDepthData{});
    EXPECT_TRUE(view.content().projectNames.isEmpty());
    EXPECT_FALSE(view.content().modelHeader);
}

// A figure that gains a digit while the panel is open takes the width it now needs: the trailing
// count stays inside its row instead of losing its first digit off the left edge.
TEST(AIPanelView, ACountThatGrowsKeepsAllItsDigits) {
    const ViewEnvironment environment;
    QWidget window;
    auto* row = new AIProjectRowView(environment, &window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(row);
    // The row is first laid out for a shorter count, so the wider ones below have to make it ask
    // its layout for more room.
    row->setRow({QStringLiteral("kestrevane"), 40, QStringLiteral("99.99M")});
    window.resize(320, 60);
    window.show();
    QCoreApplication::processEvents();
    // The lengths go up, down and up again, so the row also has to widen after it has narrowed.
    for (const QString& tokens : {QStringLiteral("999.99M"), QStringLiteral("1.2B"), QStringLiteral("12,345.67M")}) {
        row->setRow({QStringLiteral("kestrevane"), 40, tokens});
        // A changed size hint reaches the layout through posted events; measuring before they are
        // handled would see the old geometry.
        QCoreApplication::processEvents();
        const auto texts = row->findChildren<AITextRow*>();
        ASSERT_EQ(texts.size(), 2);
        AITextRow* count = texts[1];
        // Confirms that the second text found is the count and already holds the new figure before
        // its rectangle is judged.
        ASSERT_EQ(count->pieces()[0].text, tokens);
        const QRectF piece = count->pieceRects()[0];
        const double natural =
            QFontMetricsF(count->pieces()[0].font.resolve(environment)).horizontalAdvance(tokens);
        // The count is aligned to the right, so a row too narrow for it would show up as a
        // negative left edge.
        EXPECT_GE(piece.left(), -0.5) << tokens.toStdString();
        EXPECT_GE(piece.width() + 0.5, natural) << tokens.toStdString();
        EXPECT_LE(count->geometry().right(), window.width()) << tokens.toStdString();
    }
}

// A long top model gives way to its label: "Top model, last 7 days" is drawn whole and the value
// keeps what is left, its share still at the end.
TEST(AIPanelView, AnInsightLabelStaysWholeBesideALongValue) {
    const ViewEnvironment environment;
    QWidget window;
    auto* row = new AIInsightRowView(environment, &window);
    auto* layout = new QVBoxLayout(&window);
    // Without margins the row gets the window's full width of 300, which is too little for both
    // texts.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(row);
    row->setRow({QStringLiteral("cpu"), QStringLiteral("Top model, last 7 days"),
                 QStringLiteral("gpt-5.1-codex-max-experimental-preview · 51%")});
    window.resize(300, 40);
    window.show();
    QCoreApplication::processEvents();
    AITextRow* texts = row->findChild<AITextRow*>();
    ASSERT_NE(texts, nullptr);
    const std::vector<QRectF> rects = texts->pieceRects();
    const double labelWidth =
        QFontMetricsF(texts->pieces()[0].font.resolve(environment)).horizontalAdvance(texts->pieces()[0].text);
    EXPECT_GE(rects[0].width() + 0.5, labelWidth);
    // The label ends before the value begins, so the room is taken from the value and the two are
    // not drawn over each other.
    EXPECT_LE(rects[0].right(), rects[1].left());
    EXPECT_LE(rects[1].right(), texts->width() + 0.5);
    // Giving way has a limit: the value may be shortened but must not vanish.
    EXPECT_GT(rects[1].width(), 0);
    EXPECT_TRUE(row->accessibleName().contains(QStringLiteral("Top model, last 7 days")));
}

// The text views keep what they measured; a new text, font or width is measured and drawn anew,
// exactly as a view made fresh for it would be.
TEST(AIPanelView, TextViewsMeasureAndDrawTheirLatestTextFontAndWidth) {
    registerBundledFonts();  // the expressive skin's faces, unlike the desktop's
    ViewEnvironment environment;
    ViewEnvironment other = environment;
    // Takes whichever skin the default environment does not use, so the two environments are sure
    // to differ in their fonts.
    other.fonts = Fonts{environment.fonts.skin == Skin::native ? Skin::expressive : Skin::native};
    // Sizes the view by its own measurement, then paints it on a transparent image, so two results
    // are equal only if measured height and drawn pixels both agree.
    const auto drawn = [](QWidget& view, int width) {
        const int height = view.hasHeightForWidth() ? view.heightForWidth(width) : view.sizeHint().height();
        view.resize(width, height);
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        view.render(&image);
        return image;
    };
    const QString shortText = QStringLiteral("Polled every 5s.");
    const QString longText = QStringLiteral("API-equivalent estimate in USD, based on this computer's local logs");

    AITextBlock block(AIFont::label(11), AIColor::text, environment, nullptr);
    block.setText(shortText);
    // Measuring, asking for the hint and drawing once here fill whatever the block keeps, so that
    // the steps below start from values that can go stale. The height also serves as the one-line
    // reference at the end.
    const int oneLine = block.heightForWidth(140);
    block.sizeHint();
    drawn(block, 140);
    // Each step changes one thing: the text, the width, the font.
    struct Step {
        QString text;
        const ViewEnvironment* environment;
        int width;
    };
    // The third step returns to a width measured before, after a narrower one, so a result kept
    // for 90 and reused at 140 would be noticed.
    for (const Step& step : {Step{longText, &environment, 140}, Step{longText, &environment, 90},
                             Step{longText, &environment, 140}, Step{longText, &other, 140},
                             Step{shortText, &other, 140}}) {
        // The setters are called only for what differs. Setting everything each time could hide a
        // setter that fails to drop the old measurements.
        if (step.text != block.text()) {
            block.setText(step.text);
        }
        if (!(step.environment->fonts == block.environment().fonts)) {
            block.setEnvironment(*step.environment);
        }
        // The reference has never held another text, font or width, so nothing old can be in it.
        AITextBlock fresh(AIFont::label(11), AIColor::text, *step.environment, nullptr);
        fresh.setText(step.text);
        EXPECT_EQ(block.heightForWidth(step.width), fresh.heightForWidth(step.width)) << step.width;
        EXPECT_EQ(block.sizeHint(), fresh.sizeHint()) << step.width;
        EXPECT_TRUE(drawn(block, step.width) == drawn(fresh, step.width)) << step.width;
    }
    block.setText(longText);
    block.setEnvironment(environment);
    // The block and its fresh twin could agree on a wrong height; this shows that the long text
    // really wraps to more than one line at 140.
    EXPECT_GT(block.heightForWidth(140), oneLine);

    AITextRow row(6, environment, nullptr);
    // The title fills and may be elided, while the amount trails at the right edge, so a longer
    // figure changes the room left for the title too.
    const auto pieces = [](const QString& figure) {
        AITextPiece title{QStringLiteral("MONTHLY BUDGET"), AIFont::label(9.5, QFont::DemiBold), AIColor::sub};
        title.fills = true;
        AITextPiece amount{figure, AIFont::figure(10.5, QFont::Medium), AIColor::sub};
        amount.trailing = true;
        return std::vector<AITextPiece>{title, amount};
    };
    row.setPieces(pieces(QStringLiteral("$4 / $80")));
    drawn(row, 200);
    // A new figure, then a new font, then the first figure again.
    struct RowStep {
        QString figure;
        const ViewEnvironment* environment;
    };
    for (const RowStep& step : {RowStep{QStringLiteral("$1,234 / $80"), &environment},
                                RowStep{QStringLiteral("$1,234 / $80"), &other},
                                RowStep{QStringLiteral("$4 / $80"), &other}}) {
        if (step.figure != row.pieces()[1].text) {
            row.setPieces(pieces(step.figure));
        }
        if (!(step.environment->fonts == row.environment().fonts)) {
            row.setEnvironment(*step.environment);
        }
        AITextRow fresh(6, *step.environment, nullptr);
        fresh.setPieces(pieces(step.figure));
        EXPECT_EQ(row.sizeHint(), fresh.sizeHint()) << step.figure.toStdString();
        // The narrow width is drawn after the wide one on the same row, so positions kept from 200
        // would show at 90.
        for (const int width : {200, 90}) {
            EXPECT_TRUE(drawn(row, width) == drawn(fresh, width)) << step.figure.toStdString() << " at " << width;
        }
    }
}

// The costs tab is built when first shown, after the panel sits in its window (beside the window's
// own controls after it): Tab from the switch still reaches the tab's project picker before those.
TEST(AIPanelView, ATabBuiltLateComesRightAfterTheSwitchInTabOrder) {
    Stores s;
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* panel = new AIPanel(ModuleID::cc, s.store, s.state, ViewEnvironment{}, {}, &window);
    auto* after = new QPushButton(QStringLiteral("Close"), &window);
    // The policy is set explicitly because nextStop counts only widgets whose policy includes the
    // Tab bit.
    after->setFocusPolicy(Qt::TabFocus);
    column->addWidget(panel);
    column->addWidget(after);
    window.show();
    // The keyboard chooses Costs from inside the switch.
    panel->tabSwitch()->segmentButton(0)->setFocus(Qt::TabFocusReason);
    panel->tabSwitch()->pressSegment(1);
    // The tab is created by the press, after the Close button. Qt adds a new widget at the end of
    // the window's focus chain, so unless the panel moves it, the picker would come after Close.
    ASSERT_NE(panel->costsTab(), nullptr);
    // Follows the focus chain to the next visible widget that accepts Tab. The chain is a ring, so
    // the walk ends back at from and returns it when there is no other stop.
    const auto nextStop = [&window](QWidget* from) {
        for (QWidget* w = from->nextInFocusChain(); w != from; w = w->nextInFocusChain()) {
            if ((w->focusPolicy() & Qt::TabFocus) != 0 && w->isVisibleTo(&window)) {
                return w;
            }
        }
        return from;
    };
    QWidget* picker = panel->costsTab()->findChild<AIProjectPicker*>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(nextStop(panel->tabSwitch()->segmentButton(1)), picker);
    // Together with the check before it, this leaves the picker as the only stop between the
    // selected segment and the window's button.
    EXPECT_EQ(nextStop(picker), after);
}
