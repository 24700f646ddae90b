#include "shell/OnboardingController.h"

#include "core/AppState.h"
#include "shell/DecoratedWindow.h"
#include "shell/OnboardingView.h"
#include "shell/StateEnvironment.h"
#include "shell/WindowTexts.h"

#include <QTimer>

namespace kestrevane {

OnboardingController::OnboardingController(AppState& state, OnboardingHooks hooks, QObject* parent)
    : QObject(parent), state_(state), hooks_(std::move(hooks)) {
    if (!hooks_.after) {
        hooks_.after = [this](int delayMs, std::function<void()> work) {
            QTimer::singleShot(delayMs, this, std::move(work));
        };
    }
}

OnboardingController::~OnboardingController() {
    if (window_ != nullptr) {
        window_->onClose = nullptr;
        delete window_;
    }
}

OnboardingView* OnboardingController::view() const {
    return window_ != nullptr ? static_cast<OnboardingView*>(window_->content()) : nullptr;
}

bool OnboardingController::showIfNeeded() {
    if (state_.prefs().hasOnboarded) {
        return false;
    }
    if (window_ == nullptr) {
        OnboardingCallbacks callbacks{
            [this] { state_.requestCalendarAccess(); },
            [this] {
                if (hooks_.openSettings) {
                    hooks_.openSettings();
                }
            },
            [this](bool openedSettings) { finish(openedSettings); },
        };
        auto* view = new OnboardingView(state_, std::move(callbacks), 4);
        window_ = new DecoratedWindow(view, windowtexts::appName());
        window_->setObjectName(QStringLiteral("KestrevaneOnboarding"));
        followEnvironment(state_, view, [view](const ViewEnvironment& environment) { view->setEnvironment(environment); });
        window_->onClose = [this] { windowClosed(); };
        window_->centre();
    }
    window_->present();
    return true;
}

void OnboardingController::markDone() {
    if (state_.prefs().hasOnboarded) {
        return;
    }
    state_.modifyPrefs([](Prefs& prefs) { prefs.hasOnboarded = true; });
    state_.saveNow();
}

void OnboardingController::finish(bool openedSettings) {
    state_.modifyPrefs([](Prefs& prefs) { prefs.hasOnboarded = true; });
    state_.saveNow();
    if (window_ != nullptr) {
        window_->close();
    }
    hooks_.after(dashboardDelayMs, [this, openedSettings] {
        if (!openedSettings && !state_.statusItemHidden() && hooks_.openDashboard) {
            hooks_.openDashboard();
        }
    });
    if (hooks_.scheduleVisibilityCheck) {
        hooks_.scheduleVisibilityCheck(visibilityCheckDelayMs);
    }
}

void OnboardingController::windowClosed() {
    markDone();
    if (window_ != nullptr) {
        window_->onClose = nullptr;
        window_->hide();
        window_->deleteLater();
        window_ = nullptr;
    }
    if (hooks_.scheduleVisibilityCheck) {
        hooks_.scheduleVisibilityCheck(visibilityCheckDelayMs);
    }
}

}  // namespace kestrevane
