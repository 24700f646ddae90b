/*
 * Shows onboarding as a stack of pages above a bar with step dots, Back and a forward button. The
 * current step decides everything visible: the buttons and setStep change it, and updateNavigation
 * derives the page, the dots, the Back button and the forward caption from it. Onboarding ends
 * through the onFinish callback, reached from the forward button on the last step or from the
 * closing page's settings button. Theme changes come in through setEnvironment, which passes them
 * on to the pages, buttons and focus ring.
 */
#include "shell/OnboardingView.h"

#include "core/AppState.h"
#include "core/ColorOpacity.h"
#include "shell/DialogKeys.h"
#include "shell/OnboardingPages.h"
#include "shell/OnboardingRules.h"
#include "shell/WindowButtons.h"
#include "shell/StateEnvironment.h"
#include "shell/WindowLabels.h"
#include "shell/WindowTexts.h"
#include "theme/FocusRing.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrevane {

namespace {

// One dot per step; the current one in the accent.
class StepDots : public QWidget {
public:
    StepDots(int steps, QWidget* parent) : QWidget(parent), steps_(steps) {
        // Dots are 6 wide with gaps of 6: four steps take 4 * 6 + 3 * 6 = 42. Zero steps would
        // come to -6, which is raised to 0.
        setFixedSize(std::max(0, steps * 6 + (steps - 1) * 6), 6);
    }
    void setLook(int current, const QColor& on, const QColor& off) {
        current_ = current;
        on_ = on;
        off_ = off;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        for (int i = 0; i < steps_; ++i) {
            painter.setBrush(i == current_ ? on_ : off_);
            // A dot and its gap make 12, so the fourth dot starts at 36 and ends at 42, the
            // widget's right edge.
            painter.drawEllipse(QRectF(i * 12.0, 0, 6, 6));
        }
    }

private:
    int steps_;
    int current_ = 0;
    QColor on_;
    QColor off_;
};

}  // namespace

OnboardingView::OnboardingView(AppState& state, OnboardingCallbacks callbacks, int steps, QWidget* parent)
    : QWidget(parent), state_(state), callbacks_(std::move(callbacks)), steps_(std::max(0, steps)) {
    setFixedSize(fixedSize);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    pages_ = new QStackedWidget(this);
    pages_->setContentsMargins(40, 0, 40, 0);
    // Pages are added in the order of onboarding::Page, because updateNavigation uses the enum
    // value as the index in this stack.
    pages_->addWidget(new WelcomePage(pages_));
    permissions_ = new PermissionsPage(state_, [this] {
        if (callbacks_.onGrantCalendar) {
            callbacks_.onGrantCalendar();
        }
    }, pages_);
    pages_->addWidget(permissions_);
    aiUsage_ = new AIUsagePage(pages_);
    pages_->addWidget(aiUsage_);
    allSet_ = new AllSetPage(state_, [this] { openSettingsFromFinalPage(); }, pages_);
    pages_->addWidget(allSet_);
    column->addWidget(pages_, 1);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(28, 18, 28, 18);
    // The column holding the bar has no spacing; the buttons keep theirs.
    bar->setSpacing(10);
    dots_ = new StepDots(steps_, this);
    bar->addWidget(dots_, 0, Qt::AlignVCenter);
    bar->addStretch(1);
    back_ = new PillButton(windowtexts::back(), this);
    connect(back_, &QAbstractButton::clicked, this, [this] { setStep(step_ - 1); });
    bar->addWidget(back_, 0, Qt::AlignVCenter);
    forward_ = new PillButton(QString(), this);
    connect(forward_, &QAbstractButton::clicked, this, &OnboardingView::goForward);
    bar->addWidget(forward_, 0, Qt::AlignVCenter);
    column->addLayout(bar);

    focusRing_ = new FocusRing(this, environmentOf(state_));
    // Styles the pages, both buttons and the ring, so it must come after all of them are made.
    setEnvironment(environmentOf(state_));
    updateNavigation();
    forward_->setFocus(Qt::OtherFocusReason);
}

void OnboardingView::keyPressEvent(QKeyEvent* event) {
    // The window's focus may be on something outside this view or on no button; only an enabled,
    // visible button inside the view counts.
    auto* focused = qobject_cast<QAbstractButton*>(window()->focusWidget());
    const bool buttonFocused = focused != nullptr && isAncestorOf(focused) && focused->isEnabled() && focused->isVisible();
    switch (dialogKey(event->key(), event->modifiers(), event->isAutoRepeat(), buttonFocused, false)) {
    case DialogKey::pressFocused: focused->click(); break;
    case DialogKey::pressDefault: forward_->click(); break;
    case DialogKey::held: break;
    // A dismiss key is not acted on here: the base class gets it, and the event is not accepted
    // below.
    case DialogKey::dismiss:
    case DialogKey::none: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void OnboardingView::setEnvironment(const ViewEnvironment& environment) {
    environment_ = environment;
    for (int i = 0; i < pages_->count(); ++i) {
        static_cast<OnboardingPage*>(pages_->widget(i))->setEnvironment(environment);
    }
    back_->setStyle(onboardingButtonStyle(environment, false, false));
    forward_->setStyle(onboardingButtonStyle(environment, false, true));
    focusRing_->setEnvironment(environment);
    // The dots take their colours from the stored environment, so they are set again here; this
    // also refreshes the current page.
    updateNavigation();
    update();
}

void OnboardingView::setStep(int step) {
    // With four steps, -1 becomes 0 and 9 becomes 3; with zero steps the step stays 0.
    step_ = std::clamp(step, 0, std::max(0, steps_ - 1));
    updateNavigation();
}

void OnboardingView::goForward() {
    if (onboarding::isLastStep(step_, steps_)) {
        if (callbacks_.onFinish) {
            callbacks_.onFinish(false);
        }
        return;
    }
    setStep(step_ + 1);
}

void OnboardingView::openSettingsFromFinalPage() {
    // Requested before either callback, so the tab is already in the state when onOpenSettings
    // runs.
    state_.setRequestedSettingsTab(QStringLiteral("menuBar"));
    if (callbacks_.onFinish) {
        callbacks_.onFinish(true);
    }
    if (callbacks_.onOpenSettings) {
        callbacks_.onOpenSettings();
    }
}

void OnboardingView::updateNavigation() {
    // The step count need not match the pages: with six steps, 3 to 5 all show the closing page;
    // with two, onboarding ends on the permissions page.
    auto* page = static_cast<OnboardingPage*>(pages_->widget(static_cast<int>(onboarding::pageFor(step_))));
    // Refreshed before it is made current, so the page does not appear with what it found on an
    // earlier visit.
    page->refresh();
    pages_->setCurrentWidget(page);
    static_cast<StepDots*>(dots_)->setLook(step_, environment_.theme.accent, withOpacity(environment_.theme.sub, 0.35));
    back_->setVisible(onboarding::hasBackButton(step_));
    forward_->setText(onboarding::forwardTitle(step_, steps_));
    // The two captions differ in width, so the layout has to ask for the button's size again.
    forward_->updateGeometry();
}

void OnboardingView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintWindowBackdrop(painter, QRectF(rect()), environment_.theme);
}

}  // namespace kestrevane
