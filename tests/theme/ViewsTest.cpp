#include "RenderSupport.h"
#include "support/ActiveWindow.h"

#include "theme/Chrome.h"
#include "theme/Glyphs.h"
#include "theme/MeterBar.h"
#include "theme/SegmentedControl.h"
#include "theme/Sparkline.h"
#include "theme/Chip.h"
#include "theme/ChoiceButton.h"
#include "theme/Dot.h"
#include "theme/FocusRing.h"
#include "theme/DialogPalette.h"
#include "core/Luminance.h"
#include "theme/SectionHeader.h"
#include "theme/StatTile.h"
#include "theme/ToggleSwitch.h"

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

#include <limits>

using namespace kestrevane;
using themetest::near;
using themetest::pixel;
using themetest::render;

namespace {

const QColor kFill(220, 30, 30);
const QColor kTrack(30, 30, 220);

ViewEnvironment environment(Appearance appearance = Appearance::dark, Skin skin = Skin::native,
                            bool reduceMotion = false) {
    ViewEnvironment env;
    env.theme = Theme::make(appearance, skin, AccentChoice::blue);
    env.fonts = Fonts{skin};
    env.reduceMotion = reduceMotion;
    return env;
}

} // namespace

TEST(MeterBar, FillFollowsThePercentage) {
    struct Case {
        double pct;
        double filledUpTo; // share of the width that shows the fill colour
    };
    const Case cases[] = {{0, 0}, {-5, 0}, {37, 0.37}, {100, 1}, {250, 1},
                          {std::numeric_limits<double>::quiet_NaN(), 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pct);
        MeterBar bar(8, environment(), nullptr);
        bar.setColors(kFill, kTrack);
        bar.setAnimated(false);
        bar.setPct(c.pct);
        const QImage image = render(bar, QSize(200, 8), Qt::white);
        // Probe the middle row, away from the rounded ends.
        for (double x : {6.0, 50.0, 72.0, 80.0, 150.0, 193.0}) {
            const bool inFill = x < 200 * c.filledUpTo - 4;
            const bool inTrack = x > 200 * c.filledUpTo + 4;
            if (inFill) {
                EXPECT_TRUE(near(pixel(image, x, 4), kFill)) << x;
            } else if (inTrack) {
                EXPECT_TRUE(near(pixel(image, x, 4), kTrack)) << x;
            }
        }
    }
}

TEST(MeterBar, AnimatesOnlyWhenAskedAndMotionIsAllowed) {
    MeterBar animated(6, environment(), nullptr);
    animated.show();
    animated.setPct(10);
    animated.setPct(80);
    EXPECT_TRUE(animated.isAnimating());

    MeterBar reduced(6, environment(Appearance::dark, Skin::native, true), nullptr);
    reduced.show();
    reduced.setPct(10);
    reduced.setPct(80);
    EXPECT_FALSE(reduced.isAnimating());
    EXPECT_DOUBLE_EQ(reduced.shownFraction(), 0.8);
    // A bar that is not on screen takes its first value at once.
    MeterBar hidden(6, environment(), nullptr);
    hidden.setPct(55);
    EXPECT_FALSE(hidden.isAnimating());
    EXPECT_DOUBLE_EQ(hidden.shownFraction(), 0.55);

    VBar bar(3, environment(Appearance::dark, Skin::native, true), nullptr);
    bar.setColors(kFill, kTrack);
    bar.setPct(25);
    const QImage image = render(bar, QSize(10, 100), Qt::white);
    EXPECT_TRUE(near(pixel(image, 5, 90), kFill));  // fill grows from the bottom
    EXPECT_TRUE(near(pixel(image, 5, 40), kTrack));
}

TEST(Sparkline, EndDotSitsOnTheLastPointAndBadInputDrawsGridOnly) {
    Sparkline line;
    SparklineSpec spec;
    spec.samples = {10, 30, 20, 60, 90};
    spec.scale = SparklineScale{100, 0, std::nullopt};
    spec.stroke = kFill;
    spec.lineWidth = 1.5;
    spec.showFill = true;
    spec.fillOpacity = 0.2;
    spec.gridLines = 2;
    spec.gridColor = kTrack;
    spec.showsEndDot = true;
    line.setSpec(spec);
    const QImage image = render(line, QSize(103, 24), Qt::white);
    // Last sample at x = 100 (the plot is 3 narrower), y = 22 - 20 * 0.9 = 4.
    EXPECT_TRUE(near(pixel(image, 100, 4), kFill));
    // The halo around the dot is a faint tint, not white and not the full colour.
    const QColor halo = pixel(image, 100, 8.5);
    EXPECT_FALSE(near(halo, Qt::white, 2));
    EXPECT_FALSE(near(halo, kFill, 20));
    // Below the line the gradient fill tints the background.
    EXPECT_FALSE(near(pixel(image, 60, 21), Qt::white, 2));

    // Degenerate range or a NaN sample: grid lines only (no stroke colour anywhere).
    for (const SparklineSpec& bad : [&] {
             SparklineSpec flat = spec;
             flat.scale = SparklineScale{5, 5, std::nullopt};
             SparklineSpec nan = spec;
             nan.samples = {std::numeric_limits<double>::quiet_NaN()};
             return std::vector<SparklineSpec>{flat, nan};
         }()) {
        line.setSpec(bad);
        const QImage img = render(line, QSize(103, 24), Qt::white);
        bool sawStroke = false;
        bool sawGrid = false;
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                sawStroke |= c.red() > c.blue() + 20;
                sawGrid |= c.blue() > c.red() + 20;
            }
        }
        EXPECT_FALSE(sawStroke);
        EXPECT_TRUE(sawGrid);
    }
}

TEST(ToggleSwitch, ColoursFlipAndMotion) {
    const ViewEnvironment env = environment();
    ToggleSwitch toggle(true, std::nullopt, QString(), env, nullptr);
    EXPECT_EQ(toggle.trackColor(), env.theme.good); // not the accent
    QImage image = render(toggle, QSize(34, 20), Qt::black);
    EXPECT_TRUE(near(pixel(image, 6, 10), env.theme.good));  // track left of the knob
    EXPECT_TRUE(near(pixel(image, 24, 10), Qt::white));      // knob at the trailing edge

    toggle.show();
    int toggled = 0;
    QObject::connect(&toggle, &QAbstractButton::toggled, [&] { ++toggled; });
    toggle.click();
    EXPECT_FALSE(toggle.isOn());
    EXPECT_EQ(toggled, 1);
    EXPECT_TRUE(toggle.isAnimating());
    EXPECT_EQ(toggle.accessibleDescription(), QStringLiteral("off"));

    ToggleSwitch reduced(false, QColor(Qt::magenta), QStringLiteral("Launch at login"),
                         environment(Appearance::light, Skin::native, true), nullptr);
    reduced.show();
    reduced.click();
    EXPECT_TRUE(reduced.isOn());
    EXPECT_FALSE(reduced.isAnimating());
    EXPECT_EQ(reduced.knobPosition(), 1);
    EXPECT_EQ(reduced.trackColor(), QColor(Qt::magenta));
    EXPECT_EQ(reduced.accessibleName(), QStringLiteral("Launch at login"));
    reduced.setOn(false);
    EXPECT_EQ(reduced.knobPosition(), 0);
    image = render(reduced, QSize(34, 20), Qt::white);
    // Off in the light theme: black at 0.16 over white.
    EXPECT_TRUE(near(pixel(image, 28, 10), QColor(214, 214, 214), 4));
}

TEST(SegmentedControl, SelectionFollowsTheBinding) {
    std::vector<SegmentOption> options{{QStringLiteral("c"), QStringLiteral("Celsius")},
                                       {QStringLiteral("f"), QStringLiteral("Fahrenheit")},
                                       {QStringLiteral("c"), QStringLiteral("Also Celsius")}};
    SegmentedControl control(options, QStringLiteral("k"), 8, 3, environment(), nullptr);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(control.isSegmentSelected(i)) << i;
    }
    QVariantList emitted;
    QObject::connect(&control, &SegmentedControl::selectionChanged, [&](const QVariant& v) { emitted.append(v); });
    control.segmentButton(0)->click();
    ASSERT_EQ(emitted.size(), 1);
    EXPECT_EQ(emitted.at(0).toString(), QStringLiteral("c"));
    EXPECT_TRUE(control.isSegmentSelected(0));
    EXPECT_TRUE(control.isSegmentSelected(2)); // same value, also selected
    EXPECT_FALSE(control.isSegmentSelected(1));
    EXPECT_TRUE(control.segmentButton(2)->isChecked());
    EXPECT_EQ(control.segmentButton(1)->accessibleName(), QStringLiteral("Fahrenheit"));
    control.setSelection(QStringLiteral("f"));
    EXPECT_TRUE(control.isSegmentSelected(1));
    EXPECT_EQ(emitted.size(), 1); // setting the binding from outside does not echo

    // The control keeps its natural width.
    EXPECT_EQ(control.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    const QImage image = render(control, control.sizeHint(), Qt::black);
    const QRect selected = control.segmentButton(1)->geometry();
    // Some pixel of the selected segment shows the accent.
    bool sawAccent = false;
    for (int x = selected.left(); x <= selected.right(); ++x) {
        sawAccent |= near(image.pixelColor(x, selected.top() + 2), environment().theme.accent, 8);
    }
    EXPECT_TRUE(sawAccent);
}

TEST(SegmentedControl, AScreenReadersActionSelectsTheSegmentAsAClickDoes) {
    std::vector<SegmentOption> options{{QStringLiteral("1h"), QStringLiteral("1h")},
                                       {QStringLiteral("24h"), QStringLiteral("24h")},
                                       {QStringLiteral("7d"), QStringLiteral("7d")}};
    // Every action a segment offers a screen reader (Qt offers "Toggle" on a radio button). A
    // segment is one choice of several: a radio button, not a check box.
    SegmentedControl probe(options, QStringLiteral("1h"), 8, 3, environment(), nullptr);
    QAccessibleInterface* probeSegment = QAccessible::queryAccessibleInterface(probe.segmentButton(1));
    ASSERT_NE(probeSegment, nullptr);
    EXPECT_EQ(probeSegment->role(), QAccessible::RadioButton);
    ASSERT_NE(probeSegment->actionInterface(), nullptr);
    const QStringList actions = probeSegment->actionInterface()->actionNames();
    ASSERT_TRUE(actions.contains(QAccessibleActionInterface::toggleAction())) << actions.join(u',').toStdString();
    for (const QString& action : {QAccessibleActionInterface::toggleAction(), QAccessibleActionInterface::pressAction()}) {
        SegmentedControl control(options, QStringLiteral("1h"), 8, 3, environment(), nullptr);
        QVariantList emitted;
        QObject::connect(&control, &SegmentedControl::selectionChanged,
                         [&](const QVariant& v) { emitted.append(v); });
        const auto act = [&](int index) {
            QAccessibleInterface* segment = QAccessible::queryAccessibleInterface(control.segmentButton(index));
            ASSERT_NE(segment, nullptr);
            const qsizetype before = emitted.size();
            segment->actionInterface()->doAction(action);
            // A press runs as an animated click, finished by a timer.
            const QDeadlineTimer deadline(2000);
            while (emitted.size() == before && !deadline.hasExpired()) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            }
        };
        const auto selectedIndexes = [&] {
            QList<int> selected;
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(control.segmentButton(i)->isChecked(), control.isSegmentSelected(i)) << i;
                if (control.isSegmentSelected(i)) {
                    selected.append(i);
                }
            }
            return selected;
        };
        act(1);
        EXPECT_EQ(emitted, QVariantList{QStringLiteral("24h")}) << action.toStdString();
        EXPECT_EQ(selectedIndexes(), QList<int>{1}) << action.toStdString();
        // The selected segment stays selected: a press reports its value again, as a click on it
        // does; a toggle can't turn the chosen radio button off and says nothing.
        const bool press = action == QAccessibleActionInterface::pressAction();
        act(1);
        EXPECT_EQ(emitted.size(), press ? 2 : 1) << action.toStdString();
        EXPECT_EQ(selectedIndexes(), QList<int>{1}) << action.toStdString();
        // Setting the binding from outside stays silent; a value no segment has selects none.
        const qsizetype reported = emitted.size();
        control.setSelection(QStringLiteral("7d"));
        EXPECT_EQ(emitted.size(), reported) << action.toStdString();
        EXPECT_EQ(selectedIndexes(), QList<int>{2}) << action.toStdString();
        control.setSelection(QStringLiteral("30d"));
        EXPECT_EQ(selectedIndexes(), QList<int>{}) << action.toStdString();
    }
}

TEST(StatTile, FiguresLineUpWhateverTheCaption) {
    const ViewEnvironment env = environment();
    StatTile shortTile(QStringLiteral("Load"), QStringLiteral("42 %"), std::nullopt, 18, env);
    StatTile longTile(QStringLiteral("Average processor load over five minutes"), QStringLiteral("1.25"),
                      QStringLiteral("   "), 18, env);
    shortTile.resize(90, 80);
    longTile.resize(90, 80);
    EXPECT_EQ(shortTile.figureTop(), longTile.figureTop());
    EXPECT_EQ(longTile.accessibleDescription(), QStringLiteral("1.25"));
    EXPECT_EQ(longTile.accessibleName(), QStringLiteral("Average processor load over five minutes"));

    StatTile narrow(QStringLiteral("Bytes"), QStringLiteral("123456789012345 GB"), std::nullopt, 20, env);
    narrow.resize(60, 60);
    EXPECT_DOUBLE_EQ(narrow.shownFigureSize(), 13);
}

TEST(Glyphs, BatteryLevelAndEqualiserTimer) {
    BatteryGlyph empty(0, kFill, 24, 12);
    BatteryGlyph full(150, kFill, 24, 12);
    const QImage emptyImage = render(empty, QSize(24, 12), Qt::white);
    const QImage fullImage = render(full, QSize(24, 12), Qt::white);
    EXPECT_TRUE(near(pixel(emptyImage, 10, 6), Qt::white));
    EXPECT_TRUE(near(pixel(fullImage, 10, 6), kFill));
    EXPECT_TRUE(near(pixel(fullImage, 18.5, 6), kFill));

    EQGlyph paused(kFill, false, environment(), nullptr, [] { return 0.0; });
    EXPECT_FALSE(paused.isTicking());
    EXPECT_EQ(paused.barHeights(), (std::array<double, 3>{4, 8, 5}));
    EQGlyph playing(kFill, true, environment(), nullptr, [] { return 0.0; });
    EXPECT_TRUE(playing.isTicking());
    EQGlyph still(kFill, true, environment(Appearance::dark, Skin::native, true), nullptr);
    EXPECT_FALSE(still.isTicking());
    EXPECT_EQ(still.barHeights(), (std::array<double, 3>{7, 11, 8}));
    playing.setPlaying(false);
    EXPECT_FALSE(playing.isTicking());
}

TEST(Glyphs, AppGlowIsStrongerInTheDark) {
    const QColor accent(40, 200, 90);
    AppGlyph dark(accent, environment(Appearance::dark));
    AppGlyph light(accent, environment(Appearance::light));
    const QImage darkImage = render(dark, QSize(19, 19));
    const QImage lightImage = render(light, QSize(19, 19));
    // Just outside the tile's edge only the glow paints.
    EXPECT_GT(pixel(darkImage, 9.5, 1.2).alpha(), pixel(lightImage, 9.5, 1.2).alpha());
    EXPECT_GT(pixel(darkImage, 9.5, 1.2).alpha(), 0);
}

TEST(Chrome, OpaqueCardRadiiAndShadows) {
    const ViewEnvironment dark = environment(Appearance::dark, Skin::native);
    PanelChrome noShadow(dark, false);
    EXPECT_EQ(noShadow.shadowMargins(), QMargins());
    QImage image = render(noShadow, QSize(120, 80));
    EXPECT_TRUE(near(pixel(image, 60, 40), QColor(0x1c, 0x1c, 0x21)));
    EXPECT_EQ(pixel(image, 0.5, 0.5).alpha(), 0); // rounded corner, nothing behind it

    PanelChrome withShadow(dark, true);
    const QMargins m = withShadow.shadowMargins();
    EXPECT_GT(m.bottom(), m.top()); // the panel shadow falls downwards
    image = render(withShadow, QSize(120, 80) + QSize(m.left() + m.right(), m.top() + m.bottom()));
    EXPECT_GT(pixel(image, m.left() + 60, m.top() + 80 + 6).alpha(), 0);

    ViewEnvironment light = environment(Appearance::light, Skin::expressive);
    PanelChrome lightPanel(light, false);
    image = render(lightPanel, QSize(120, 80));
    EXPECT_TRUE(near(pixel(image, 60, 40), QColor(0xf2, 0xf2, 0xf5)));

    const Theme native = Theme::make(Appearance::dark, Skin::native, AccentChoice::blue);
    const Theme expressive = Theme::make(Appearance::dark, Skin::expressive, AccentChoice::blue);
    EXPECT_EQ(chromeRadius(ChromeKind::panel, native), 12);
    EXPECT_EQ(chromeRadius(ChromeKind::panel, expressive), 16);
    EXPECT_EQ(chromeRadius(ChromeKind::window, native), 13);
    EXPECT_EQ(chromeRadius(ChromeKind::window, expressive), 13);
    EXPECT_TRUE(chromeShadow(ChromeKind::panel, native, false).empty());
    EXPECT_EQ(chromeShadow(ChromeKind::window, native, false), native.windowShadow);
}

TEST(ViewEnvironment, PropagatesToEveryAwareDescendant) {
    QWidget root;
    auto* middle = new QWidget(&root);
    auto* toggle = new ToggleSwitch(false, std::nullopt, QString(), environment(), middle);
    auto* chrome = new PanelChrome(environment(), false, &root);
    const ViewEnvironment light = environment(Appearance::light, Skin::expressive);
    propagateEnvironment(&root, light);
    EXPECT_EQ(toggle->trackColor(), light.theme.switchTrackOff());
    const QImage image = render(*chrome, QSize(100, 60));
    EXPECT_TRUE(near(pixel(image, 50, 30), QColor(0xf2, 0xf2, 0xf5)));
}

TEST(SegmentedControl, SelectedLabelInkFollowsTheAccentLuminance) {
    struct Case {
        AccentChoice accent;
        QColor ink;
    };
    const Case cases[] = {{AccentChoice::green, QColor(0x10, 0x10, 0x14)},
                          {AccentChoice::orange, QColor(0x10, 0x10, 0x14)},
                          {AccentChoice::blue, QColor(Qt::white)}};
    for (const Case& c : cases) {
        ViewEnvironment env = environment();
        env.theme = Theme::make(Appearance::dark, Skin::native, c.accent);
        SegmentedControl control({{1, QStringLiteral("Week")}, {2, QStringLiteral("Month")}}, 1, 10, 4, env, nullptr);
        const QImage image = render(control, control.sizeHint(), Qt::black);
        // Inside the pill only: its rounded corners show the control's tile.
        const QRect selected = control.segmentButton(0)->geometry().adjusted(4, 4, -4, -4);
        bool sawInk = false;
        for (int y = selected.top(); y <= selected.bottom(); ++y) {
            for (int x = selected.left(); x <= selected.right(); ++x) {
                sawInk |= near(image.pixelColor(x, y), c.ink, 12);
            }
        }
        EXPECT_TRUE(sawInk) << rawValue(c.accent).toStdString();
    }
}

// Tab draws the theme's ring around the focused control; the segments are one stop, whose arrow
// keys choose as a radio group's do; Return and Space both press a focused switch; a click puts
// the ring away.
TEST(FocusRing, FollowsTheKeyboardAndReturnPresses) {
    const ViewEnvironment env = environment(Appearance::light);
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(12, 12, 12, 12);
    auto* control = new SegmentedControl({{QVariant(1), QStringLiteral("One")}, {QVariant(2), QStringLiteral("Two")}},
                                         QVariant(1), 8, 4, env, &window);
    auto* toggle = new ToggleSwitch(false, std::nullopt, QStringLiteral("Switch"), env, &window);
    column->addWidget(control, 0, Qt::AlignLeft);
    column->addWidget(toggle, 0, Qt::AlignLeft);
    auto* ring = new FocusRing(&window, env);
    window.resize(220, 110);
    ASSERT_TRUE(testsupport::showActive(window));
    // The window gave its first control the focus when it was activated: start from none.
    if (QApplication::focusWidget() != nullptr) {
        QApplication::focusWidget()->clearFocus();
    }
    const auto press = [&window](int key) {
        QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &window;
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QString());
        QApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QString());
        QApplication::sendEvent(target, &up);
    };
    const auto ringPixel = [&] {
        const QImage image = render(window, window.size(), Qt::white);
        const QRect around = ring->ringView()->geometry();
        const QPoint left = ring->ringView()->parentWidget()->mapTo(&window, QPoint(around.left() + 1, around.center().y()));
        return pixel(image, left.x(), left.y());
    };
    const QColor ringOnWhite = [&] {
        // The first segment is the selected one: the ring stands out from its accent fill.
        const QColor c = focusRingColor(env.theme, env.theme.accent);
        const double a = c.alphaF();
        return QColor::fromRgbF(static_cast<float>(c.redF() * a + (1 - a)), static_cast<float>(c.greenF() * a + (1 - a)),
                                static_cast<float>(c.blueF() * a + (1 - a)));
    }();

    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), control->segmentButton(0));
    EXPECT_EQ(ring->target(), control->segmentButton(0));
    ASSERT_NE(ring->ringView(), nullptr);
    EXPECT_TRUE(ring->ringView()->isVisible());
    // In the window: the segments lie 2 inside their control, less than the ring's outset outside a
    // segment, so the ring is drawn above the control, whole.
    const auto inWindow = [&window](const QWidget* widget) {
        return QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size());
    };
    EXPECT_EQ(inWindow(ring->ringView()), inWindow(control->segmentButton(0))
                                              .adjusted(-FocusRing::outset, -FocusRing::outset, FocusRing::outset,
                                                        FocusRing::outset));
    EXPECT_TRUE(ring->ringView()->parentWidget()->rect().contains(ring->ringView()->geometry()));
    EXPECT_TRUE(near(ringPixel(), ringOnWhite, 30)) << ringPixel().name().toStdString();

    press(Qt::Key_Right);
    EXPECT_EQ(ring->target(), control->segmentButton(1));
    EXPECT_TRUE(control->isSegmentSelected(1));
    press(Qt::Key_Return);
    EXPECT_TRUE(control->isSegmentSelected(1));
    press(Qt::Key_Left);
    EXPECT_TRUE(control->isSegmentSelected(0));
    press(Qt::Key_Tab);
    ASSERT_EQ(ring->target(), toggle);
    press(Qt::Key_Enter);
    EXPECT_TRUE(toggle->isChecked());
    press(Qt::Key_Space);
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(inWindow(ring->ringView()),
              inWindow(toggle).adjusted(-FocusRing::outset, -FocusRing::outset, FocusRing::outset, FocusRing::outset));

    // A click puts the ring away.
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), toggle->mapToGlobal(QPointF(2, 2)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(toggle, &click);
    EXPECT_EQ(ring->target(), nullptr);
    EXPECT_FALSE(ring->ringView()->isVisible());
    EXPECT_TRUE(near(ringPixel(), Qt::white, 6));
}

// The keyboard enters a group of choices on its checked one, from either side, however the choice
// was made: chosen by the owner before the keyboard ever came, with the arrow keys, or by the owner
// while the keyboard was elsewhere.
TEST(ChoiceGroup, TabEntersOnTheCheckedChoice) {
    const ViewEnvironment env = environment();
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* before = new QPushButton(QStringLiteral("Before"), &window);
    auto* control = new SegmentedControl({{QVariant(0), QStringLiteral("Auto")}, {QVariant(1), QStringLiteral("Light")},
                                          {QVariant(2), QStringLiteral("Dark")}},
                                         QVariant(2), 8, 4, env, &window);
    auto* after = new QPushButton(QStringLiteral("After"), &window);
    for (QWidget* widget : {static_cast<QWidget*>(before), static_cast<QWidget*>(control), static_cast<QWidget*>(after)}) {
        column->addWidget(widget, 0, Qt::AlignLeft);
    }
    before->setFocusPolicy(Qt::StrongFocus);
    after->setFocusPolicy(Qt::StrongFocus);
    ASSERT_TRUE(testsupport::showActive(window));
    const auto press = [](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        QKeyEvent down(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(target, &up);
    };
    const auto name = [] {
        auto* focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        return focused != nullptr ? focused->text().toStdString() : std::string("no button");
    };
    struct Step {
        const char* what;
        QPushButton* from; // the focus starts here; none: where the last step left it
        int key;
        Qt::KeyboardModifiers modifiers;
        int selectFirst; // the owner's selection before the key (-1: unchanged)
        const char* lands;
    };
    const Step steps[] = {
        {"Tab from before", before, Qt::Key_Tab, Qt::NoModifier, -1, "Dark"},
        {"Shift+Tab from after", after, Qt::Key_Backtab, Qt::ShiftModifier, -1, "Dark"},
        {"Left chooses Light", nullptr, Qt::Key_Left, Qt::NoModifier, -1, "Light"},
        {"Tab out", nullptr, Qt::Key_Tab, Qt::NoModifier, -1, "After"},
        {"Shift+Tab back", nullptr, Qt::Key_Backtab, Qt::ShiftModifier, -1, "Light"},
        {"Tab from before after Auto was chosen elsewhere", before, Qt::Key_Tab, Qt::NoModifier, 0, "Auto"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.from != nullptr) {
            step.from->setFocus(Qt::OtherFocusReason);
        }
        if (step.selectFirst >= 0) {
            control->setSelection(QVariant(step.selectFirst));
        }
        press(step.key, step.modifiers);
        EXPECT_EQ(name(), step.lands);
    }
    EXPECT_TRUE(control->isSegmentSelected(0));
}

// A group whose focused choice goes with its parent (a panel replaced while the keyboard is on one
// of its choices): the choice hears its FocusOut while it is being destroyed and must leave it be.
// Whichever choice holds the focus, first or last among the parent's children.
TEST(ChoiceGroup, DeletingTheParentOfTheFocusedChoice) {
    for (const int focused : {0, 1}) {
        SCOPED_TRACE(focused);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* parent = new QWidget(&window);
        auto* row = new QHBoxLayout(parent);
        QAbstractButton* choices[2] = {new QPushButton(QStringLiteral("Limits"), parent),
                                       new QPushButton(QStringLiteral("Costs"), parent)};
        for (QAbstractButton* choice : choices) {
            makeChoiceButton(choice);
            choice->setFocusPolicy(Qt::TabFocus);
            row->addWidget(choice);
        }
        setChoiceChecked(choices[focused], true);
        auto* after = new QPushButton(QStringLiteral("After"), &window);
        column->addWidget(parent);
        column->addWidget(after);
        ASSERT_TRUE(testsupport::showActive(window));
        choices[focused]->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), choices[focused]);
        delete parent;
        EXPECT_EQ(QApplication::focusWidget(), nullptr);
        // The window's keyboard goes on: Tab reaches what is left.
        after->setFocusPolicy(Qt::StrongFocus);
        after->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(QApplication::focusWidget(), after);
    }
}

// The ring around a focused control stands out: from the window by at least 3:1 in every
// appearance, skin and accent (the accent where it does, drawn toward the text colour where it
// doesn't); around a control filled with the accent itself (a selected segment), from that fill as
// well as the text colour would.
TEST(FocusRing, ColourContrastsWithTheWindowAndTheFocusedControlsFill) {
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        for (const Skin skin : allSkins) {
            for (const AccentChoice accent : allAccentChoices) {
                const Theme theme = Theme::make(appearance, skin, accent);
                const std::string name =
                    (rawValue(appearance) + u' ' + rawValue(skin) + u' ' + rawValue(accent)).toStdString();
                const QColor ring = focusRingColor(theme);
                EXPECT_EQ(ring.alpha(), 255) << name;
                EXPECT_GE(contrastRatio(ring, theme.panel), 3.0) << name << " " << ring.name().toStdString();
                EXPECT_GE(contrastRatio(ring, chromeBackground(theme)), 3.0) << name;
                if (contrastRatio(theme.accent, theme.panel) >= 3.0 &&
                    contrastRatio(theme.accent, chromeBackground(theme)) >= 3.0) {
                    EXPECT_EQ(ring, theme.accent.toRgb()) << name;
                }
                EXPECT_EQ(focusRingColor(theme, theme.tile), ring) << name;
                const QColor onAccent = focusRingColor(theme, theme.accent);
                EXPECT_GE(contrastRatio(onAccent, theme.accent),
                          std::min(3.0, std::max(contrastRatio(ring, theme.accent), contrastRatio(theme.text, theme.accent))))
                    << name;
                if (accent == AccentChoice::blue && skin == Skin::native) {
                    // The selected "7d" or "Dark" segment, focused: the ring reads against the
                    // segment and against the window.
                    EXPECT_GE(contrastRatio(onAccent, theme.accent), 3.0) << name << " " << onAccent.name().toStdString();
                    EXPECT_GE(contrastRatio(onAccent, theme.panel), 3.0) << name;
                }
            }
        }
    }
}

// The file dialogs' palette follows the appearance: a dark window with light text in dark, the
// reverse in light, every text readable on the window, the fields and the buttons.
TEST(DialogPalette, FollowsTheAppearanceWithReadableText) {
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        const Theme theme = Theme::make(appearance, Skin::native, AccentChoice::blue);
        const QPalette palette = dialogPalette(theme);
        const std::string name = rawValue(appearance).toStdString();
        const double window = relativeLuminance(palette.color(QPalette::Window));
        EXPECT_EQ(window > 0.5, appearance == Appearance::light) << name;
        EXPECT_EQ(palette.color(QPalette::Window).alpha(), 255) << name;
        const std::pair<QPalette::ColorRole, QPalette::ColorRole> pairs[] = {
            {QPalette::WindowText, QPalette::Window}, {QPalette::Text, QPalette::Base},
            {QPalette::ButtonText, QPalette::Button}, {QPalette::HighlightedText, QPalette::Highlight}};
        for (const auto& [ink, ground] : pairs) {
            // Selected rows use the application's ink on the accent, as its own selected segments do.
            const double least = ink == QPalette::HighlightedText ? 3.0 : 4.5;
            EXPECT_GE(contrastRatio(palette.color(ink), palette.color(ground)), least) << name << " " << ink;
        }
        EXPECT_GE(contrastRatio(palette.color(QPalette::Disabled, QPalette::Text), palette.color(QPalette::Window)),
                  2.0) << name;
    }
}
