/*
 * Creates the first-run window on demand and passes what happens in it to the owner's hooks.
 * showIfNeeded builds the window once and presents the same one on later calls; closing it leads
 * through onClose to windowClosed, which drops the window before telling the owner. The controller
 * never sets hasOnboarded itself, so showIfNeeded keeps offering the window until the owner does.
 */
#include "shell/OnboardingController.h"

#include "core/AppState.h"
#include "shell/DecoratedWindow.h"
#include "shell/OnboardingView.h"
#include "shell/StateEnvironment.h"
#include "shell/WindowTexts.h"

namespace kestrevane {

OnboardingController::OnboardingController(AppState& state, OnboardingHooks hooks, QObject* parent)
    : QObject(parent), state_(state), hooks_(std::move(hooks)) {}

OnboardingController::~OnboardingController() {
    if (window_ != nullptr) {
        // Cleared first so that nothing during the deletion can call back into a controller that
        // is being destroyed or run the closed hook.
        window_->onClose = nullptr;
        delete window_;
    }
}

OnboardingView* OnboardingController::view() const {
    // The cast holds because showIfNeeded makes the window around an OnboardingView.
    return window_ != nullptr ? static_cast<OnboardingView*>(window_->content()) : nullptr;
}

bool OnboardingController::showIfNeeded() {
    if (state_.prefs().hasOnboarded) {
        return false;
    }
    if (window_ == nullptr) {
        OnboardingCallbacks callbacks{
            // The calendar source installs the real request (a folder chooser) in AppState.
            [this] { state_.requestCalendarAccess(); },
            [this] {
                if (hooks_.openSettings) {
                    hooks_.openSettings();
                }
            },
            [this](bool openedSettings) {
                if (hooks_.finish) {
                    hooks_.finish(openedSettings);
                }
            },
        };
        auto* view = new OnboardingView(state_, std::move(callbacks), 4);
        window_ = new DecoratedWindow(view, windowtexts::appName());
        window_->setObjectName(QStringLiteral("KestrevaneOnboarding"));
        window_->setWindowRole(QStringLiteral("onboarding"));
        followEnvironment(state_, view, [view](const ViewEnvironment& environment) { view->setEnvironment(environment); });
        window_->onClose = [this] { windowClosed(); };
        // Runs only while the window is being built, so a setup given after that waits for the
        // next window.
        if (windowSetup_) {
            windowSetup_(window_);
        }
        window_->centre();
    }
    window_->present();
    return true;
}

void OnboardingController::close() {
    if (window_ != nullptr) {
        window_->close();
    }
}

void OnboardingController::windowClosed() {
    if (window_ != nullptr) {
        window_->onClose = nullptr;
        window_->hide();
        // This runs from the window's own onClose, so its code may still be on the stack and
        // deletion has to wait for the event loop. The pointer is cleared before the hook, so a
        // hook that calls close finds no window and does not come back here.
        window_->deleteLater();
        window_ = nullptr;
    }
    if (hooks_.closed) {
        hooks_.closed();
    }
}

}  // namespace kestrevane
