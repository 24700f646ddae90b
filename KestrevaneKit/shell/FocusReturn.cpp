#include "shell/FocusReturn.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace kestrevane {

namespace {

// Waits for the open popup to be hidden (or gone), then tries again once that hide is done.
class AfterPopup : public QObject {
public:
    AfterPopup(QWidget* popup, QWidget* control) : QObject(popup), control_(control) { popup->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide) {
            watched->removeEventFilter(this);
            // Qt leaves popup mode after the hide event: the next turn of the event loop sees it done.
            QMetaObject::invokeMethod(
                qApp, [control = control_] { returnKeyboardTo(control); }, Qt::QueuedConnection);
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWidget> control_;
};

} // namespace

void returnKeyboardTo(QWidget* control) {
    if (control == nullptr || !control->isVisible()) {
        return;
    }
    if (QWidget* popup = QApplication::activePopupWidget()) {
        new AfterPopup(popup, control);
        return;
    }
    QWidget* window = control->window();
    // In a window that is not active this only names the control the window gives the focus to
    // once it is.
    control->setFocus(Qt::OtherFocusReason);
    if (QApplication::activeWindow() == window) {
        return;
    }
    QWindow* handle = window->windowHandle();
    if (handle != nullptr && QGuiApplication::focusWindow() == handle) {
        // The window manager's focus is there already (it came while a popup was open): asking
        // for it again would change nothing the application hears of.
        QApplication::setActiveWindow(window);
    } else {
        window->activateWindow();
    }
}

} // namespace kestrevane
