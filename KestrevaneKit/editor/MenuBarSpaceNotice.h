#pragma once
// The content of the notice window that tells the user the strip does not fit on the screen: the
// app's mark, a title, what to do about it, and two buttons. "Not Now" (also Escape) and "Menu Bar
// Settings" (also Return, the default button) only call back; the shell decides what they do.
// Theme and skin follow the state while the notice is open.
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace kestrevane {

class AppState;

class MenuBarSpaceNotice : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 420;
    // The notice window's content height when the texts need no more.
    static constexpr int minimumHeight = 220;

    MenuBarSpaceNotice(AppState& state, std::function<void()> onOpenSettings, std::function<void()> onClose,
                       QWidget* parent = nullptr);

    // The height the content needs at its fixed width.
    int contentHeight() const;

    QPushButton* notNowButton() const { return notNow_; }
    QPushButton* settingsButton() const { return settings_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void restyle();

    AppState& state_;
    std::function<void()> onOpenSettings_;
    std::function<void()> onClose_;
    QWidget* mark_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* explanation_ = nullptr;
    QLabel* hint_ = nullptr;
    QPushButton* notNow_ = nullptr;
    QPushButton* settings_ = nullptr;
};

}  // namespace kestrevane
