// The utility windows' title bar moves its window only once the pointer went past the drag
// distance: a quick click (a few pixels of jitter) leaves the window where it is.
#include "core/AppState.h"
#include "shell/StateEnvironment.h"
#include "shell/WindowHostView.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <gtest/gtest.h>

using namespace kestrevane;

namespace {

void send(QWidget* target, QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
    const QPointF local = target->mapFromGlobal(QPointF(global));
    QMouseEvent event(type, local, QPointF(global), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

}  // namespace

TEST(WindowTitleBar, MovesOnlyPastTheDragDistance) {
    AppState state(false);
    WindowHostView host(environmentOf(state), QStringLiteral("Settings"), QSize(420, 260), {},
                        new QLabel(QStringLiteral("body")));
    host.move(200, 150);
    host.show();
    const QPoint origin = host.pos();
    WindowTitleBar* bar = host.titleBar();
    const QPoint press = bar->mapToGlobal(QPoint(200, 20));
    const int distance = QApplication::startDragDistance();

    struct Step {
        const char* what;
        QPoint offset;
        QPoint expected;
    };
    // One press, then pointer positions relative to it, in order.
    const std::vector<Step> steps = {
        {"jitter of a click", QPoint(1, 1), origin},
        {"just short of the drag distance", QPoint(distance - 1, 0), origin},
        {"past the drag distance", QPoint(distance + 20, 5), origin + QPoint(distance + 20, 5)},
        {"back again", QPoint(-30, 0), origin + QPoint(-30, 0)},
    };
    send(bar, QEvent::MouseButtonPress, press, Qt::LeftButton);
    for (const Step& step : steps) {
        send(bar, QEvent::MouseMove, press + step.offset, Qt::LeftButton);
        EXPECT_EQ(host.pos(), step.expected) << step.what;
    }
    send(bar, QEvent::MouseButtonRelease, press + QPoint(-30, 0), Qt::NoButton);
    // After the release the pointer moves on its own.
    send(bar, QEvent::MouseMove, press + QPoint(60, 60), Qt::NoButton);
    EXPECT_EQ(host.pos(), origin + QPoint(-30, 0));

    // A quick click: press and release in place never moves the window.
    const QPoint before = host.pos();
    const QPoint again = bar->mapToGlobal(QPoint(200, 20));
    send(bar, QEvent::MouseButtonPress, again, Qt::LeftButton);
    send(bar, QEvent::MouseButtonRelease, again, Qt::NoButton);
    send(bar, QEvent::MouseMove, again + QPoint(40, 40), Qt::NoButton);
    EXPECT_EQ(host.pos(), before);
}

// The three dots: a screen reader meets one button, the named close dot; the other two are only
// drawn, all three whole, 12 wide and 7 apart.
TEST(WindowTitleBar, OnlyTheCloseDotIsAControlAndAllThreeShow) {
    AppState state(false);
    WindowHostView host(environmentOf(state), QStringLiteral("Settings"), QSize(420, 260), {},
                        new QLabel(QStringLiteral("body")));
    host.show();
    TrafficLights* lights = host.titleBar()->lights();
    QAccessibleInterface* row = QAccessible::queryAccessibleInterface(lights);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->childCount(), 1);
    EXPECT_EQ(row->child(0)->role(), QAccessible::Button);
    EXPECT_FALSE(row->child(0)->text(QAccessible::Name).isEmpty());
    EXPECT_EQ(lights->width(), 3 * 12 + 2 * 7);
    const QImage image = lights->grab().toImage();
    const QColor green = image.pixelColor(lights->width() - 6, lights->height() / 2);
    EXPECT_GT(green.green(), 150) << green.name().toStdString();
    EXPECT_LT(green.red(), 100) << green.name().toStdString();
}
