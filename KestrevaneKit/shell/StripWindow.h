#pragma once
// The strip's home: a frameless dock window of our own at the top-right corner of the primary
// screen less the other clients' reservations, on every desktop, above other windows, out of the
// task bar, never taking focus, reserving its rows of the top edge so maximised windows stay below it. Its width
// is the status item's length; its frame is the status item's button window frame.
#include "platform/X11ClientStruts.h"
#include "strip/StatusItemHost.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QScreen;

namespace kestrevane {

class X11RootPropertyWatch;

// Where the strip window goes in `area`, the part of its screen it may use: the area's top-right
// corner. A strip wider than the area starts at the area's left edge and is cut at its right end:
// the app item (About, Settings, Quit) and the dashboard lead the strip and stay on the screen.
QRectF stripWindowFrame(const QRectF& area, QSizeF size);

// The part of `screen` (logical pixels, `scale` physical pixels each) the strip may use: the
// screen less the edge reservations of every client but `ownWindow` (root physical pixels). The
// strip's own reservation never counts, so the strip neither walks down the screen nor stays low
// when a desktop panel above it goes away.
QRectF stripArea(const QRectF& screen, qreal scale, QSize root, const std::vector<x11::ClientStrut>& struts,
                 std::uint32_t ownWindow);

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
    // Creates the native window, makes it a dock and shows it. On X11 the window's first frame is
    // drawn first and handed to the X server as the window's background, so that frame shows with
    // the map itself, at the window's size and place, with its reservation already made.
    void present();
    // The window as its next paint will draw it, in physical pixels: the background and the content.
    QImage picture() const;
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchPrimaryScreen();
    void onScreensChanged();

    std::unique_ptr<QWidget> window_;
    QPointer<QWidget> content_;
    QPointer<QScreen> watchedScreen_;
    qreal length_ = 0;
    bool dockAvailable_ = false;
    // The first frame is the window's background until the window is first exposed (it has been
    // drawn by then); after that the window has none again, as Qt made it.
    bool pictureIsBackground_ = false;
    // The rows reserved last (physical pixels), so that re-placing in the same spot writes nothing.
    std::optional<QRect> reserved_;
    // Clients coming and going: a desktop panel's reservation can go without the work area
    // changing (the strip's own reservation still holds it).
    std::unique_ptr<X11RootPropertyWatch> clients_;
};

}  // namespace kestrevane
