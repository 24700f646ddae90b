#pragma once
// The first-run onboarding: four pages shown one at a time, step dots, Back and Continue; the last
// step's forward button reads "Open Kestrevane" and ends onboarding. It opens with the keyboard on
// the forward button; the theme's ring shows the button the keyboard is on.
#include "theme/ViewEnvironment.h"

#include <QWidget>

#include <functional>

class QStackedWidget;

namespace kestrevane {

class AppState;
class AllSetPage;
class AIUsagePage;
class OnboardingPage;
class PermissionsPage;
class FocusRing;
class PillButton;

struct OnboardingCallbacks {
    std::function<void()> onGrantCalendar;
    std::function<void()> onOpenSettings;
    // Ends onboarding; true when the Settings window is being opened.
    std::function<void(bool openedSettings)> onFinish;
};

class OnboardingView : public QWidget, public EnvironmentAware {
    Q_OBJECT
public:
    static constexpr QSize fixedSize{560, 460};

    OnboardingView(AppState& state, OnboardingCallbacks callbacks, int steps = 4, QWidget* parent = nullptr);

    void setEnvironment(const ViewEnvironment& environment) override;

    int step() const { return step_; }
    int steps() const { return steps_; }
    void setStep(int step);

    PillButton* backButton() const { return back_; }
    PillButton* forwardButton() const { return forward_; }
    PermissionsPage* permissionsPage() const { return permissions_; }
    AIUsagePage* aiUsagePage() const { return aiUsage_; }
    AllSetPage* allSetPage() const { return allSet_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // Return and Enter press the focused button, or the forward button when none is focused.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void goForward();
    void openSettingsFromFinalPage();
    void updateNavigation();

    AppState& state_;
    OnboardingCallbacks callbacks_;
    int steps_;
    int step_ = 0;
    ViewEnvironment environment_;
    QStackedWidget* pages_;
    PermissionsPage* permissions_;
    AIUsagePage* aiUsage_;
    AllSetPage* allSet_;
    QWidget* dots_;
    PillButton* back_;
    PillButton* forward_;
    FocusRing* focusRing_;
};

}  // namespace kestrevane
