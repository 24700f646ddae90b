/*
 * Builds the About window on the first request and brings the same one back on later requests,
 * with the keyboard on OK each time.
 */
#include "shell/AboutWindowController.h"

#include "shell/AboutView.h"
#include "shell/DecoratedWindow.h"
#include "shell/StateEnvironment.h"
#include "shell/WindowTexts.h"

namespace kestrevane {

AboutWindowController::AboutWindowController(AppState& state, AddressOpener& opener, QObject* parent)
    : QObject(parent), state_(state), opener_(opener) {}

// No parent is passed to the window, so it is deleted here; the pointer reads null if it has
// already gone.
AboutWindowController::~AboutWindowController() { delete window_; }

AboutView* AboutWindowController::view() const {
    return window_ != nullptr ? static_cast<AboutView*>(window_->content()) : nullptr;
}

void AboutWindowController::show() {
    if (window_ == nullptr) {
        auto* view = new AboutView(environmentOf(state_), opener_, [this] {
            if (window_ != nullptr) {
                window_->close();
            }
        });
        window_ = new DecoratedWindow(view, windowtexts::aboutWindowTitle());
        window_->setObjectName(QStringLiteral("KestrevaneAbout"));
        window_->setWindowRole(QStringLiteral("about"));
        followEnvironment(state_, view, [view](const ViewEnvironment& environment) { view->setEnvironment(environment); });
        // Runs only as the window is made, so a setup given later does not reach a window that
        // already exists.
        if (windowSetup_) {
            windowSetup_(window_);
        }
        window_->centre();
    }
    view()->focusDefault();
    window_->present();
}

}  // namespace kestrevane
