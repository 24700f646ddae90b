#pragma once
// The controller of a utility window (Settings, Usage History): it builds the frameless window on
// first use around its content, remembers where the user put it, fits it onto the screens that
// exist now, keeps it on screen, and hides rather than destroys it when it is closed (the close
// dot, Ctrl+W, or a close request), so the next show brings back the window in its place.
// While its window is built, the heap keeps what the window frees for its next pictures. A window
// left hidden for kReleaseDelay (by this controller, or withdrawn by another client, which Qt still
// counts shown) is freed with everything it built (widgets, pictures, backing store) and the free
// memory given back, on a thread of its own; the next show builds it again in no time and hands the
// new content what the old one kept of its state (KeepsViewState), so it comes back as the user
// left it. A window the window manager took off the screen and still holds (left on another
// workspace, minimised) is the user's and is never freed; without a window manager, a window the
// server no longer shows counts as withdrawn.
#include "core/MemoryRelease.h"
#include "platform/X11WmState.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <any>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace kestrevane {

class AppState;
class WindowHostView;

// The frameless window itself: a close request or Close Window's keys reaching it are handed to its
// controller, which hides it.
class KestrevaneUtilityWindow : public QWidget {
    Q_OBJECT
public:
    explicit KestrevaneUtilityWindow(QWidget* parent = nullptr);

signals:
    void moved(QPointF origin);
    void closeRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
};

class KestrevaneWindowController : public QObject {
    Q_OBJECT
public:
    using BodyBuilder = std::function<QWidget*()>;
    using ScreenFrames = std::function<std::vector<QRectF>()>;
    // What the X server says of a window (none without X11); the server's own answer by default.
    using HoldReader = std::function<std::optional<x11::WindowHold>(std::uint32_t window)>;

    KestrevaneWindowController(AppState& state, QSizeF size, QString title, BodyBuilder bodyBuilder,
                               std::function<std::optional<QPointF>()> getPos, std::function<void(QPointF)> setPos,
                               QObject* parent = nullptr);
    ~KestrevaneWindowController() override;

    // Builds the window when needed, fits and clamps it to the screens, and brings it forward; a
    // window another client unmapped (Qt still counts it shown) is mapped again.
    void show();
    // Builds the window (content, look, saved or centred origin) without showing it.
    void makeWindow();
    // Hides the window (the close dot and Ctrl+W).
    void close();
    // Frees the window when it is hidden, keeping its content's state for the next build.
    void releaseWindow();

    // How long a window stays built while hidden.
    static constexpr std::chrono::seconds kReleaseDelay{15};

    KestrevaneUtilityWindow* window() const { return window_; }
    WindowHostView* host() const { return host_; }
    QSizeF size() const { return size_; }
    const QString& title() const { return title_; }

    // The screens' available areas in Qt coordinates; the desktop's by default, tests give theirs.
    void setScreenFrames(ScreenFrames frames) { screenFrames_ = std::move(frames); }
    // Runs once on the window when it is made (the application adds its window commands).
    void setWindowSetup(std::function<void(QWidget*)> setup) { windowSetup_ = std::move(setup); }
    // The X11 window role the window is made with (tools find it by it); "utility" by default.
    void setRole(const QString& role) { role_ = role; }
    static std::vector<QRectF> desktopScreenFrames();
    // Where the controller asks whether a window that Qt counts shown is still on the screen or held
    // by the window manager; tests give recorded answers.
    void setHoldReader(HoldReader reader) { holdReader_ = std::move(reader); }

private:
    AppState& state_;
    QSizeF size_;
    QString title_;
    BodyBuilder bodyBuilder_;
    std::function<std::optional<QPointF>()> getPos_;
    std::function<void(QPointF)> setPos_;
    ScreenFrames screenFrames_;
    HoldReader holdReader_;
    QString role_ = QStringLiteral("utility");
    std::function<void(QWidget*)> windowSetup_;
    QPointer<KestrevaneUtilityWindow> window_;
    WindowHostView* host_ = nullptr;
    const QObject* watchedWindow_ = nullptr;  // the window whose hiding starts the release timer
    QPointer<QWindow> watchedHandle_;          // its QWindow, whose loss of exposure does the same
    QTimer releaseTimer_;
    std::any keptState_;  // the freed content's state, for the next build
    std::optional<KeepFreedMemoryForReuse> keepFreedMemory_;  // while the window is built

    bool eventFilter(QObject* watched, QEvent* event) override;
    // What the server says of the window; none without X11 or before the window has its X window.
    std::optional<x11::WindowHold> hold() const;
    // Shown for Qt and on the screen (a window minimised for Qt counts as on the screen).
    bool isOnScreen() const;
    // Shown for Qt and either on the screen or held off it by the window manager: not withdrawn.
    bool isHeld() const;
};

}  // namespace kestrevane
