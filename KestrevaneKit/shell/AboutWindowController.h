#pragma once
// The About window: made on the first request, hidden (never destroyed) when closed, and shown
// again as the same window with its state on later requests.
#include <QObject>
#include <QWidget>

#include <functional>
#include <QPointer>

namespace kestrevane {

class AddressOpener;
class AppState;
class AboutView;
class DecoratedWindow;

class AboutWindowController : public QObject {
    Q_OBJECT
public:
    AboutWindowController(AppState& state, AddressOpener& opener, QObject* parent = nullptr);
    ~AboutWindowController() override;

    void show();
    // Runs once on the window when it is made (the application adds its window commands).
    void setWindowSetup(std::function<void(QWidget*)> setup) { windowSetup_ = std::move(setup); }
    DecoratedWindow* window() const { return window_; }
    AboutView* view() const;

private:
    AppState& state_;
    AddressOpener& opener_;
    std::function<void(QWidget*)> windowSetup_;
    QPointer<DecoratedWindow> window_;
};

}  // namespace kestrevane
