#pragma once
// The onboarding window: made only while prefs.hasOnboarded is false, an ordinary decorated
// window around OnboardingView. Onboarding ends in one of three ways: the last step's "Open
// Kestrevane" and the final page's "Open Settings" call `finish` (the owner records it, saves,
// and closes the window), and closing the window (its frame's close button included) calls
// `closed` (the owner records it when `finish` has not).
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace kestrevane {

class AppState;
class DecoratedWindow;
class OnboardingView;

struct OnboardingHooks {
    std::function<void()> openSettings;
    std::function<void(bool openedSettings)> finish;
    std::function<void()> closed;
};

class OnboardingController : public QObject {
    Q_OBJECT
public:
    OnboardingController(AppState& state, OnboardingHooks hooks, QObject* parent = nullptr);
    ~OnboardingController() override;

    // Shows the window unless onboarding is done; true when it is on screen.
    bool showIfNeeded();
    // Closes the window and forgets it (the `closed` hook runs).
    void close();

    // Runs once on the window when it is made (the application adds its window commands).
    void setWindowSetup(std::function<void(QWidget*)> setup) { windowSetup_ = std::move(setup); }
    // The open window, null when none (a reopen request brings it forward).
    DecoratedWindow* window() const { return window_; }
    OnboardingView* view() const;

private:
    void windowClosed();

    AppState& state_;
    OnboardingHooks hooks_;
    std::function<void(QWidget*)> windowSetup_;
    QPointer<DecoratedWindow> window_;
};

}  // namespace kestrevane
