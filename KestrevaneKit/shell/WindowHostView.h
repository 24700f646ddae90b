#pragma once
// The frame of every utility window (Settings, Usage History): the rounded card, a title bar of
// its own with the three dots, a centred title, a drag area and a hairline, then the content.
#include "theme/ViewEnvironment.h"

#include <QPoint>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace kestrevane {

class ChromeFrame;
class FocusRing;

// The three dots: the first closes the window (Ctrl+W), the other two only show.
class TrafficLights : public QWidget {
    Q_OBJECT
public:
    explicit TrafficLights(std::function<void()> onClose, QWidget* parent = nullptr);
    QWidget* closeDot() const { return close_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* close_;
};

// The title bar, 38 high; pressing on it (outside the dots) moves the window.
class WindowTitleBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 38;

    WindowTitleBar(const QString& title, std::function<void()> onClose, QWidget* parent = nullptr);
    void setEnvironment(const ViewEnvironment& environment);
    TrafficLights* lights() const { return lights_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString title_;
    ViewEnvironment environment_;
    TrafficLights* lights_;
    // A press on the bar: the window's origin and the pointer's global position then. A move
    // starts only once the pointer went past the drag distance (a quick click never starts one);
    // `manual` once no window manager took it and the bar moves the window itself.
    struct Press {
        QPoint origin;
        QPoint pointer;
        bool manual = false;
    };
    std::optional<Press> press_;
};

class WindowHostView : public QWidget, public EnvironmentAware {
    Q_OBJECT
public:
    WindowHostView(const ViewEnvironment& environment, const QString& title, QSize size, std::function<void()> onClose,
                   QWidget* content, QWidget* parent = nullptr);

    void setEnvironment(const ViewEnvironment& environment) override;
    WindowTitleBar* titleBar() const { return titleBar_; }
    QWidget* content() const { return content_; }
    FocusRing* focusRing() const { return focusRing_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ChromeFrame* chrome_;
    WindowTitleBar* titleBar_;
    QWidget* content_;
    QWidget* grip_;
    FocusRing* focusRing_;
};

// The title's colour: the theme's secondary text, a little stronger.
QColor windowTitleColor(const Theme& theme);

}  // namespace kestrevane
