#pragma once
// The onboarding window from first showing to completion. It opens only while prefs.hasOnboarded
// is false and ends in one of three ways, each of which records and saves hasOnboarded at once:
// the last step's "Open Kestrevane" (the dashboard opens 0.35 s later unless the strip is
// hidden), the final page's "Open Settings" (the Settings window opens at its Menu Bar tab), or
// closing the window (nothing else opens).
#include <QObject>
#include <QPointer>

#include <functional>

namespace kestrevane {

class AppState;
class DecoratedWindow;
class OnboardingView;

struct OnboardingHooks {
    std::function<void()> openSettings;
    std::function<void()> openDashboard;
    // The strip's visibility check, after the given delay in milliseconds.
    std::function<void(int delayMs)> scheduleVisibilityCheck;
    // Runs `work` once after `delayMs` on the main thread; tests run it by hand.
    std::function<void(int delayMs, std::function<void()> work)> after;
};

class OnboardingController : public QObject {
    Q_OBJECT
public:
    static constexpr int dashboardDelayMs = 350;
    static constexpr int visibilityCheckDelayMs = 1500;

    OnboardingController(AppState& state, OnboardingHooks hooks, QObject* parent = nullptr);
    ~OnboardingController() override;

    // Shows the window unless onboarding is done; true when it was shown.
    bool showIfNeeded();
    // Ends onboarding from the view.
    void finish(bool openedSettings);

    // The open window, null when none (the reopen request brings it forward).
    DecoratedWindow* window() const { return window_; }
    OnboardingView* view() const;

private:
    void markDone();
    void windowClosed();

    AppState& state_;
    OnboardingHooks hooks_;
    QPointer<DecoratedWindow> window_;
};

}  // namespace kestrevane
