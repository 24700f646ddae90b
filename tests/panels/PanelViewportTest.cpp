#include "panels/PanelViewport.h"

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

// The keyboard in a panel: it opens with no control focused (its content holds the focus, so a key
// presses nothing unseen); Tab goes from control to control of the content, never to the scroll
// area, each drawn with the theme's ring; Return and keypad Enter press the focused button; a
// panel whose one control already holds the focus still shows the ring on Tab.
TEST(PanelViewport, TabStopsAtTheContentsControlsWithARingAndReturnPresses) {
    struct Case {
        const char* what;
        int buttons;
    };
    for (const Case c : {Case{"two buttons", 2}, Case{"one button", 1}}) {
        SCOPED_TRACE(c.what);
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        std::vector<QPushButton*> buttons;
        std::vector<int> presses(static_cast<std::size_t>(c.buttons), 0);
        for (int i = 0; i < c.buttons; ++i) {
            auto* button = new QPushButton(QStringLiteral("Button %1").arg(i));
            button->setFocusPolicy(Qt::StrongFocus);
            QObject::connect(button, &QPushButton::clicked, [&presses, i] { ++presses[static_cast<std::size_t>(i)]; });
            column->addWidget(button);
            buttons.push_back(button);
        }
        PanelViewport viewport(content, ViewEnvironment{}, true, ViewportCallbacks{});
        viewport.resize(300, 200);
        viewport.show();
        viewport.activateWindow();
        const QDeadlineTimer deadline(5000);
        while (!viewport.isActiveWindow() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        ASSERT_TRUE(viewport.isActiveWindow());
        EXPECT_EQ(viewport.scrollArea()->focusPolicy(), Qt::NoFocus);
        // Every stop of the window's focus chain is one of the content's buttons.
        for (QWidget* w = viewport.nextInFocusChain(); w != &viewport; w = w->nextInFocusChain()) {
            if ((w->focusPolicy() & Qt::TabFocus) != 0 && w->isVisibleTo(&viewport)) {
                EXPECT_NE(qobject_cast<QPushButton*>(w), nullptr) << w->metaObject()->className();
            }
        }
        viewport.focusContent();
        EXPECT_EQ(QApplication::focusWidget(), content);
        EXPECT_EQ(viewport.focusRing()->target(), nullptr);

        const auto press = [](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            QWidget* target = QApplication::focusWidget();
            QKeyEvent down(QEvent::KeyPress, key, modifiers);
            QApplication::sendEvent(target, &down);
            QKeyEvent up(QEvent::KeyRelease, key, modifiers);
            QApplication::sendEvent(target, &up);
        };
        const auto expectRingOn = [&viewport](QPushButton* button) {
            QCoreApplication::processEvents();
            ASSERT_EQ(QApplication::focusWidget(), button);
            EXPECT_EQ(viewport.focusRing()->target(), button);
            ASSERT_NE(viewport.focusRing()->ringView(), nullptr);
            EXPECT_TRUE(viewport.focusRing()->ringView()->isVisible());
        };
        for (int i = 0; i < c.buttons + 1; ++i) {
            SCOPED_TRACE(i);
            press(Qt::Key_Tab);
            expectRingOn(buttons[static_cast<std::size_t>(i % c.buttons)]);
        }
        // A click on the focused button puts the ring away; Tab brings it back, on the next
        // button or, with one, on the same.
        QPushButton* clicked = buttons[static_cast<std::size_t>(c.buttons % c.buttons)];
        QMouseEvent click(QEvent::MouseButtonPress, QPointF(2, 2), clicked->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(clicked, &click);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(-5, -5), clicked->mapToGlobal(QPointF(-5, -5)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(clicked, &release);
        EXPECT_EQ(viewport.focusRing()->target(), nullptr);
        press(Qt::Key_Tab);
        const std::size_t focused = static_cast<std::size_t>((c.buttons + 1) % c.buttons);
        expectRingOn(buttons[focused]);
        press(Qt::Key_Return);
        press(Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_EQ(presses[focused], 2);
    }
}
