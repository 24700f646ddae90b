// The machine's floor for an animated strip item: a bare Qt Widgets window, one opaque 24 pt high
// child, a timer that repaints a 14 × 14 square of it five times a second (a 2 pt bar of moving
// height on the strip's dark fill) and nothing else. strip_cost.py runs it beside the application
// so a window's figures carry what five repaints a second cost on that machine at that load,
// whatever the application draws. `idle` keeps the timer but paints nothing (the wake-ups alone).
#include <QApplication>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstring>

namespace {

class FloorStrip : public QWidget {
public:
    FloorStrip() {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFixedSize(400, 24);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.fillRect(event->rect(), QColor(30, 30, 30));
        painter.fillRect(QRect(20, 5, 2, 4 + (frame_++ % 8)), Qt::white);
    }

private:
    int frame_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool idle = argc > 1 && std::strcmp(argv[1], "idle") == 0;
    QWidget window;
    window.setWindowRole(QStringLiteral("strip"));
    auto* layout = new QHBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* strip = new FloorStrip;
    layout->addWidget(strip);
    window.show();
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, strip, [strip, idle] {
        if (!idle) {
            strip->repaint(QRect(14, 5, 14, 14));
        }
    });
    timer.start(200);
    return QApplication::exec();
}
