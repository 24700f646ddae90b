#pragma once
// The strip's home: a frameless dock window of our own at the top-right corner of the primary
// screen's available area, on every desktop, above other windows, out of the task bar, never
// taking focus, reserving its rows of the top edge so maximised windows stay below it. Its width
// is the status item's length; its frame is the status item's button window frame.
#include "strip/StatusItemHost.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <memory>
#include <optional>

class QScreen;

namespace kestrevane {

// Where the strip window goes: the top-right corner of `available` (the primary screen's
// available area). When the window manager already took the window's own reservation out of
// that area (the area starts right at the bottom of `ownReservation`), the window stays at the
// top of its reservation instead of walking down the screen. A strip wider than the area sticks
// out on the left, which is what the fit check reports.
QRectF stripWindowFrame(const QRectF& available, const std::optional<QRectF>& ownReservation, QSizeF size);

class StripWindow : public QObject, public StatusItemHost {
    Q_OBJECT
public:
    explicit StripWindow(QObject* parent = nullptr);
    ~StripWindow() override;

    // The widget shown inside, filling the window (the strip). Set once, before `present`.
    void setContent(QWidget* content);
    // The window's width (the item's length), re-placing the window.
    void setLength(qreal width);
    qreal length() const { return length_; }
    // Creates the native window, makes it a dock and shows it.
    void present();
    // Places the window again for the current screens.
    void place();
    // The background drawn behind the strip.
    void setBackground(const QColor& colour);

    // Whether the X11 dock properties could be applied (false under offscreen or Wayland).
    bool dockAvailable() const { return dockAvailable_; }
    QWidget* window() const { return window_.get(); }

    std::optional<QRectF> buttonWindowFrame() const override;
    QScreen* screen() const override;

signals:
    // A press on the window outside the strip's items.
    void pressed();
    // A screen was added or removed, the primary screen changed, or its geometry changed.
    void screensChanged();

private:
    void watchPrimaryScreen();
    void onScreensChanged();

    std::unique_ptr<QWidget> window_;
    QPointer<QWidget> content_;
    QPointer<QScreen> watchedScreen_;
    qreal length_ = 0;
    bool dockAvailable_ = false;
    std::optional<QRectF> reservation_;
};

}  // namespace kestrevane
