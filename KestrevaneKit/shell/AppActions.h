#pragma once
// The commands of the main menu as application-wide actions (there is no global menu bar):
// Ctrl+, Settings, Ctrl+Alt+H Usage History, Ctrl+Q Quit, Ctrl+W Close Window. They work while any
// window of ours is active; each window adds them with `addTo`.
#include <QKeySequence>
#include <QObject>

#include <functional>

class QAction;
class QWidget;

namespace kestrevane {

class AppActions : public QObject {
    Q_OBJECT
public:
    struct Handlers {
        std::function<void()> openSettings = [] {};
        std::function<void()> openHistory = [] {};
        std::function<void()> quit = [] {};
        // Closes (hides) the active window; the strip window is never closed.
        std::function<void()> closeWindow = [] {};
    };

    explicit AppActions(Handlers handlers, QObject* parent = nullptr);

    // Makes the actions work while `window` is active.
    void addTo(QWidget* window) const;
    // The keys of Close Window; a window that gets them while none of ours is active (a key sent to
    // it rather than through the focus) closes itself.
    static QKeySequence closeKeys();

    QAction* settings() const { return settings_; }
    QAction* history() const { return history_; }
    QAction* quit() const { return quit_; }
    QAction* close() const { return close_; }

private:
    QAction* settings_;
    QAction* history_;
    QAction* quit_;
    QAction* close_;
};

}  // namespace kestrevane
