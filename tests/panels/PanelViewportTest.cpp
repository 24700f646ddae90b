#include "panels/PanelViewport.h"
#include "support/ActiveWindow.h"

#include "theme/FocusRing.h"
#include "theme/ViewEnvironment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <map>
#include <vector>

using namespace kestrevane;

namespace {

QLabel* row(int index) {
    auto* label = new QLabel(QStringLiteral("Row %1").arg(index));
    label->setFixedHeight(20);
    return label;
}

} // namespace

// Rows that arrive after the panel opened (a process list read a moment later) make the content
// taller: it must take its new height and scroll, never squash its rows into the old height.
TEST(PanelViewport, ContentThatGrowsAfterOpeningIsRefittedAndScrolls) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int i = 0; i < 3; ++i) {
        column->addWidget(row(i));
    }
    PanelViewport viewport(content, ViewEnvironment{}, true, ViewportCallbacks{});
    viewport.resize(300, 200);
    viewport.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(content->height(), viewport.scrollArea()->viewport()->height());
    EXPECT_EQ(viewport.scrollArea()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    for (int i = 3; i < 20; ++i) {
        column->addWidget(row(i));
    }
    for (int turn = 0; turn < 5; ++turn) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(content->height(), 400);
    EXPECT_EQ(viewport.scrollArea()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_GT(viewport.scrollArea()->verticalScrollBar()->maximum(), 0);

    // Shrinking back fits again without a scroll bar.
    while (column->count() > 3) {
        QLayoutItem* item = column->takeAt(column->count() - 1);
        delete item->widget();
        delete item;
    }
    for (int turn = 0; turn < 5; ++turn) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(viewport.scrollArea()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(content->height(), viewport.scrollArea()->viewport()->height());
}

// The keyboard in a panel: it opens with no control focused (its content holds the focus, named
// by the panel's title, so a key presses nothing unseen and a screen reader names what it is on);
// Tab goes from control to control of the content, then "Reset size" and "Close", never to the
// scroll area, each drawn with the theme's ring; Space, Return and keypad Enter press the focused
// button; a panel whose one control already holds the focus still shows the ring on Tab.
TEST(PanelViewport, TabStopsAtEveryControlWithARingAndReturnPresses) {
    struct Case {
        const char* what;
        int buttons;
        bool controls; // the row with "Reset size" and "Close"
    };
    for (const Case c : {Case{"two buttons and the control row", 2, true}, Case{"one button, no control row", 1, false}}) {
        SCOPED_TRACE(c.what);
        // The buttons flush with the sides of a box inside the content (as the dashboard's cards
        // are with their grid's): their ring is drawn whole, above the box.
        auto* content = new QWidget;
        auto* box = new QWidget(content);
        (new QVBoxLayout(content))->addWidget(box);
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        std::vector<QPushButton*> buttons;
        for (int i = 0; i < c.buttons; ++i) {
            auto* button = new QPushButton(QStringLiteral("Button %1").arg(i));
            button->setFocusPolicy(Qt::StrongFocus);
            column->addWidget(button);
            buttons.push_back(button);
        }
        std::map<QString, int> presses;
        ViewportCallbacks callbacks;
        callbacks.onResetSize = [&presses] { ++presses[QStringLiteral("Reset size")]; };
        callbacks.onClose = [&presses] { ++presses[QStringLiteral("Close")]; };
        PanelViewport viewport(content, ViewEnvironment{}, c.controls, callbacks);
        for (QPushButton* button : buttons) {
            QObject::connect(button, &QPushButton::clicked, [&presses, button] { ++presses[button->text()]; });
        }
        std::vector<QPushButton*> stops = buttons;
        if (c.controls) {
            stops.push_back(viewport.resetButton());
            stops.push_back(viewport.closeButton());
        }
        viewport.resize(300, 200);
        ASSERT_TRUE(testsupport::showActive(viewport));
        EXPECT_EQ(viewport.scrollArea()->focusPolicy(), Qt::NoFocus);
        // Every stop of the window's focus chain is a button with a name.
        for (QWidget* w = viewport.nextInFocusChain(); w != &viewport; w = w->nextInFocusChain()) {
            if ((w->focusPolicy() & Qt::TabFocus) != 0 && w->isVisibleTo(&viewport)) {
                auto* button = qobject_cast<QPushButton*>(w);
                ASSERT_NE(button, nullptr) << w->metaObject()->className();
                EXPECT_FALSE(button->text().isEmpty());
            }
        }
        viewport.focusContent(QStringLiteral("CPU"));
        EXPECT_EQ(QApplication::focusWidget(), content);
        EXPECT_EQ(content->accessibleName(), QStringLiteral("CPU"));
        EXPECT_EQ(viewport.focusRing()->target(), nullptr);

        const auto press = [](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            QWidget* target = QApplication::focusWidget();
            const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QString();
            QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
            QApplication::sendEvent(target, &down);
            QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
            QApplication::sendEvent(target, &up);
        };
        const auto expectRingOn = [&viewport](QPushButton* button) {
            QCoreApplication::processEvents();
            ASSERT_EQ(QApplication::focusWidget(), button);
            EXPECT_EQ(viewport.focusRing()->target(), button);
            ASSERT_NE(viewport.focusRing()->ringView(), nullptr);
            EXPECT_TRUE(viewport.focusRing()->ringView()->isVisible());
            const QWidget* ringView = viewport.focusRing()->ringView();
            EXPECT_EQ(QRect(ringView->mapTo(&viewport, QPoint(0, 0)), ringView->size()),
                      QRect(button->mapTo(&viewport, QPoint(0, 0)), button->size())
                          .adjusted(-FocusRing::outset, -FocusRing::outset, FocusRing::outset, FocusRing::outset));
            EXPECT_TRUE(ringView->parentWidget()->rect().contains(ringView->geometry()));
        };
        // Each stop in turn, pressed with Space, Return and keypad Enter; then round to the first.
        for (std::size_t i = 0; i <= stops.size(); ++i) {
            SCOPED_TRACE(i);
            press(Qt::Key_Tab);
            QPushButton* stop = stops[i % stops.size()];
            expectRingOn(stop);
            if (i < stops.size()) {
                press(Qt::Key_Space);
                press(Qt::Key_Return);
                press(Qt::Key_Enter, Qt::KeypadModifier);
                EXPECT_EQ(presses[stop->text()], 3) << stop->text().toStdString();
            }
        }
        // A click on the focused button puts the ring away; Tab brings it back, on the next
        // button or, with one, on the same.
        QPushButton* clicked = stops[0];
        QMouseEvent click(QEvent::MouseButtonPress, QPointF(2, 2), clicked->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(clicked, &click);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(-5, -5), clicked->mapToGlobal(QPointF(-5, -5)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(clicked, &release);
        EXPECT_EQ(viewport.focusRing()->target(), nullptr);
        press(Qt::Key_Tab);
        expectRingOn(stops[1 % stops.size()]);
    }
}
