#pragma once
// An ordinary window with the window manager's frame around one fixed-size content view (About,
// onboarding). The frame's close button is the view's "close"; the owner hears of it.
#include <QWidget>

#include <functional>

namespace kestrevane {

class DecoratedWindow : public QWidget {
    Q_OBJECT
public:
    DecoratedWindow(QWidget* content, const QString& title, QWidget* parent = nullptr);

    // Runs whenever the window closes (its close button, Alt+F4, or close()).
    std::function<void()> onClose;

    QWidget* content() const { return content_; }

    // Centres the window on the primary screen's available area.
    void centre();
    // Shows the window, raises it and asks for the focus.
    void present();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* content_;
};

}  // namespace kestrevane
