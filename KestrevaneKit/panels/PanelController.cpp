#include "panels/PanelController.h"

#include "core/AppState.h"
#include "core/CoreTexts.h"
#include "core/Log.h"
#include "core/MetricStore.h"
#include "core/ModuleMeta.h"
#include "panels/PanelHost.h"
#include "panels/PanelSizes.h"
#include "panels/PanelSizing.h"
#include "panels/PanelStep.h"
#include "panels/PanelTexts.h"
#include "panels/PanelViewport.h"
#include "panels/PanelWindow.h"
#include "platform/SessionSleepLockWatch.h"
#include "platform/X11RootPropertyWatch.h"
#include "platform/XInput2ButtonWatch.h"
#include "strip/StatusItemHost.h"
#include "strip/StripLayout.h"
#include "theme/ChoiceButton.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QAbstractSlider>
#include <QComboBox>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QWindow>

#include <cmath>

namespace kestrevane {

namespace {

// Whole pixels for a frame: the position rounded, the size rounded up.
QRect pixelFrame(const QRectF& frame) {
    return {qRound(frame.left()), qRound(frame.top()), static_cast<int>(std::ceil(frame.width() - 1e-6)),
            static_cast<int>(std::ceil(frame.height() - 1e-6))};
}

bool isTextEditor(const QWidget* widget) {
    if (widget == nullptr) {
        return false;
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
        return combo->isEditable();
    }
    return qobject_cast<const QLineEdit*>(widget) != nullptr || qobject_cast<const QTextEdit*>(widget) != nullptr ||
           qobject_cast<const QPlainTextEdit*>(widget) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(widget) != nullptr;
}

} // namespace

PanelController::PanelController(MetricStore& store, AppState& state, StripLayout& layout,
                                 StatusItemHost* statusItem, QObject* parent, std::shared_ptr<const Clock> clock)
    : QObject(parent), store_(store), state_(state), layout_(layout), statusItem_(statusItem),
      heights_(std::move(clock)) {
    quit = [] { QCoreApplication::quit(); };
    connect(&state_, &AppState::activeChanged, this, &PanelController::onActiveChanged);

    buttons_ = std::make_unique<XInput2ButtonWatch>();
    connect(buttons_.get(), &XInput2ButtonWatch::buttonPressed, this, &PanelController::handleDisplayButton);
    connect(buttons_.get(), &XInput2ButtonWatch::windowPressed, this, &PanelController::handleWindowPress);
    rootWatch_ = std::make_unique<X11RootPropertyWatch>();
    connect(rootWatch_.get(), &X11RootPropertyWatch::otherApplicationActivated, this,
            &PanelController::dismissForEnvironmentChange);
    connect(rootWatch_.get(), &X11RootPropertyWatch::currentDesktopChanged, this,
            &PanelController::dismissForEnvironmentChange);
    sleepWatch_ = std::make_unique<SessionSleepLockWatch>();
    connect(sleepWatch_.get(), &SessionSleepLockWatch::sleepingOrLocking, this,
            &PanelController::dismissForEnvironmentChange);

    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // Leaving the application closes the panel once the application has been active with the panel
        // open: it became active, or a window of ours took the focus (the panel's own activation may
        // move the focus from another window of ours and leave the application's state as it was).
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState appState) {
            if (!isOpen()) {
                return;
            }
            if (appState == Qt::ApplicationActive) {
                activatedWhileOpen_ = true;
            } else if (activatedWhileOpen_) {
                close();
            }
        });
        connect(app, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
            if (window != nullptr && isOpen()) {
                activatedWhileOpen_ = true;
            }
        });
        const auto watchScreen = [this](QScreen* screen) {
            connect(screen, &QScreen::availableGeometryChanged, this, &PanelController::onScreensChanged);
        };
        for (QScreen* screen : QGuiApplication::screens()) {
            watchScreen(screen);
        }
        connect(app, &QGuiApplication::screenAdded, this, [this, watchScreen](QScreen* screen) {
            watchScreen(screen);
            onScreensChanged();
        });
        connect(app, &QGuiApplication::screenRemoved, this, &PanelController::onScreensChanged);
        connect(app, &QGuiApplication::primaryScreenChanged, this, &PanelController::onScreensChanged);
    }
    const auto restyle = [this] {
        if (isOpen() && PanelAppearance::of(state_) != measuredAppearance_) {
            if (!present(*state_.active())) {
                close();
            }
        }
    };
    for (auto signal : {&AppState::appearanceChanged, &AppState::systemAppearanceChanged, &AppState::skinChanged,
                        &AppState::accentChanged, &AppState::increaseContrastChanged,
                        &AppState::reduceTransparencyChanged, &AppState::prefsChanged}) {
        connect(&state_, signal, this, restyle);
    }
}

PanelController::~PanelController() {
    removeMonitors();
}

bool PanelController::hasPanelWindow() const { return window_ != nullptr; }

bool PanelController::isOpen() const { return window_ && window_->isVisible() && state_.active().has_value(); }

QSizeF PanelController::panelSize() const { return window_ ? QSizeF(window_->size()) : QSizeF(); }

PanelHost* PanelController::host() const {
    if (!window_ || window_->viewport() == nullptr) {
        return nullptr;
    }
    return qobject_cast<PanelHost*>(window_->viewport()->content());
}

void PanelController::setReduceMotion(bool reduceMotion) {
    if (reduceMotion_ != reduceMotion) {
        reduceMotion_ = reduceMotion;
        hostedModule_.reset(); // the next opening builds views that know it
    }
}

ViewEnvironment PanelController::environment() const {
    ViewEnvironment environment;
    environment.theme = state_.theme();
    environment.fonts = Fonts{state_.skin()};
    environment.reduceMotion = reduceMotion_;
    environment.reduceTransparency = state_.reduceTransparency();
    return environment;
}

void PanelController::setPanelBodies(PanelBodies bodies) {
    bodies_ = std::move(bodies);
    // A module shown with its placeholder gets its body at the next presentation.
    hostedModule_.reset();
}

void PanelController::show(ModuleID module) {
    state_.setActive(module);
    if (onShowModule) {
        onShowModule(module);
    }
    if (!present(module)) {
        close();
    }
}

void PanelController::close() {
    if (pendingSize_ && state_.active()) {
        savePanelSize(state_, *state_.active(), *pendingSize_);
    }
    pendingSize_.reset();
    isLiveResizing_ = false;
    state_.setActive(std::nullopt);
    hidePanel();
}

void PanelController::hidePanel() {
    if (window_) {
        window_->hide();
    }
    keepFreedMemory_.reset();
    removeMonitors();
}

void PanelController::switchOnHover(ModuleID module) {
    const auto& active = state_.active();
    if (active && *active != module && !isLiveResizing_) {
        show(module);
    }
}

void PanelController::step(int step) {
    if (!state_.active()) {
        return;
    }
    state_.setActive(steppedPanel(state_.visibleModules(), *state_.active(), step));
    const auto next = state_.active();
    if (!next) {
        return;
    }
    if (onShowModule) {
        onShowModule(*next);
    }
    if (!present(*next)) {
        close();
    }
}

void PanelController::resetSize(ModuleID module) {
    removePanelSize(state_, module);
    if (!present(module)) {
        close();
    }
}

void PanelController::ensureWindow() {
    if (!window_) {
        window_ = std::make_unique<PanelWindow>();
        // A close request, the window manager iconifying the panel or another client unmapping it
        // closes the panel here, so the active module, the item's highlight and the watches go too.
        connect(window_.get(), &PanelWindow::dismissedOutside, this, &PanelController::close);
    }
}

void PanelController::refreshAppearanceCache() {
    const PanelAppearance current = PanelAppearance::of(state_);
    if (measuredAppearance_ != current) {
        measuredAppearance_ = current;
        heights_.clear();
        hostedModule_.reset();
    }
}

std::optional<QRectF> PanelController::screenArea() const {
    QScreen* screen = statusItem_ != nullptr ? statusItem_->screen() : nullptr;
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return std::nullopt;
    }
    return panelScreenArea(QRectF(screen->availableGeometry()),
                           statusItem_ != nullptr ? statusItem_->buttonWindowFrame() : std::nullopt);
}

namespace {

// A content action that calls the controller's action of the same name while both exist.
template <typename... Args>
std::function<void(Args...)> forwarded(QPointer<PanelController> self,
                                       std::function<void(Args...)> PanelController::*action) {
    return [self, action](Args... args) {
        if (self && ((*self).*action)) {
            ((*self).*action)(args...);
        }
    };
}

} // namespace

PanelCallbacks PanelController::contentCallbacks() {
    QPointer<PanelController> self(this);
    PanelCallbacks callbacks;
    callbacks.openSettings = [self] {
        if (self) {
            self->runAfterClose(self->openSettings);
        }
    };
    callbacks.openHistory = [self] {
        if (self) {
            self->runAfterClose(self->openHistory);
        }
    };
    callbacks.quit = forwarded(self, &PanelController::quit);
    callbacks.onClose = [self] {
        if (self) {
            self->close();
        }
    };
    callbacks.onNavigate = [self](ModuleID module) {
        if (self) {
            self->show(module);
        }
    };
    callbacks.onAbout = forwarded(self, &PanelController::onAbout);
    callbacks.onCheckUpdates = forwarded(self, &PanelController::onCheckUpdates);
    callbacks.onPlayPause = forwarded(self, &PanelController::onPlayPause);
    callbacks.onNext = forwarded(self, &PanelController::onNext);
    callbacks.onPrev = forwarded(self, &PanelController::onPrev);
    callbacks.onSetVolume = forwarded(self, &PanelController::onSetVolume);
    callbacks.onContentReshaped = [self] {
        if (self) {
            self->queueFitToContent();
        }
    };
    return callbacks;
}

ViewportCallbacks PanelController::viewportCallbacks(ModuleID module) {
    QPointer<PanelController> self(this);
    ViewportCallbacks callbacks;
    callbacks.onResetSize = [self, module] {
        if (self) {
            self->resetSize(module);
        }
    };
    callbacks.onClose = [self] {
        if (self) {
            self->close();
        }
    };
    callbacks.onResizeBegan = [self] {
        if (self) {
            self->isLiveResizing_ = true;
        }
    };
    callbacks.onResized = [self](QSizeF size) {
        if (self) {
            self->pendingSize_ = size;
        }
    };
    callbacks.onResizeEnded = [self] {
        if (!self) {
            return;
        }
        self->isLiveResizing_ = false;
        if (self->pendingSize_ && self->state_.active()) {
            savePanelSize(self->state_, *self->state_.active(), *self->pendingSize_);
        }
        self->pendingSize_.reset();
    };
    return callbacks;
}

void PanelController::runAfterClose(const std::function<void()>& action) {
    close();
    if (action) {
        action();
    }
}

bool PanelController::present(ModuleID module) {
    ensureWindow();
    refreshAppearanceCache();
    // Only a panel the user can resize has a size of the user's own.
    const auto saved = panelShowsControls(module) ? savedPanelSize(state_, module) : std::nullopt;
    const QSizeF available = panelAvailableArea(screenArea());
    const double width = panelSizing(module, saved, std::nullopt, available).width;
    const int contentWidth = static_cast<int>(std::ceil(width - 1e-6));

    // A panel that opens, or shows another module, starts with no control focused.
    bool freshFocus = !window_->isVisible();
    if (!hostedModule_ || *hostedModule_ != module || host() == nullptr) {
        freshFocus = true;
        const ViewEnvironment env = environment();
        const auto body = bodies_.find(module);
        auto* content = new PanelHost(module, store_, state_, env, contentCallbacks(), specBuilder_, nullptr,
                                      body != bodies_.end() ? body->second : PanelBodyFactory());
        window_->setViewport(new PanelViewport(content, env, panelShowsControls(module), viewportCallbacks(module)),
                             env);
        hostedModule_ = module;
        // The window's name says which panel it shows (screen readers, window lists, tests); the
        // app menu's window keeps the application's name.
        window_->setWindowTitle(module == ModuleID::app ? QString::fromUtf8(coretexts::appName) : meta(module).name);
    }
    // A panel kept from an earlier opening skipped the readings while it was hidden.
    host()->catchUp();
    std::optional<double> measured = heights_.cachedHeight(module, width);
    if (!measured) {
        measured = host()->heightForWidth(contentWidth) + panelControlsHeight(module);
        heights_.store(module, width, *measured);
    }
    const PanelSizing sizing = panelSizing(module, saved, measured, available);
    window_->setMinimumSize(QSizeF(sizing.minimumSize).toSize());
    window_->setMaximumSize(QSizeF(sizing.maximumSize).toSize().expandedTo(QSize(1, 1)));
    if (!position(module, QSizeF(sizing.width, sizing.height))) {
        return false;
    }
    if (!keepFreedMemory_) {
        keepFreedMemory_.emplace();
    }
    window_->present();
    if (freshFocus) {
        window_->viewport()->focusContent(window_->windowTitle());
    }
    installMonitors();
    return true;
}

void PanelController::queueGrowToFit() {
    if (growQueued_ || !isOpen()) {
        return;
    }
    growQueued_ = true;
    QPointer<PanelController> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self) {
                self->growQueued_ = false;
                self->growToFit();
            }
        },
        Qt::QueuedConnection);
}

std::optional<PanelSizing> PanelController::measuredSizing() {
    if (!isOpen() || isLiveResizing_ || pendingSize_ || !hostedModule_ || state_.active() != hostedModule_ ||
        host() == nullptr) {
        return std::nullopt;
    }
    const ModuleID module = *hostedModule_;
    const auto saved = panelShowsControls(module) ? savedPanelSize(state_, module) : std::nullopt;
    const QSizeF available = panelAvailableArea(screenArea());
    const double width = panelSizing(module, saved, std::nullopt, available).width;
    const double measured =
        host()->heightForWidth(static_cast<int>(std::ceil(width - 1e-6))) + panelControlsHeight(module);
    heights_.store(module, width, measured);
    return panelSizing(module, saved, measured, available);
}

void PanelController::growToFit() {
    // Content that grew after the panel opened (a list arriving with a later tick) makes the panel
    // as tall as a fresh opening would now, within the screen. A size of the user's own, a drag in
    // progress and shrinking content leave the panel as it is.
    const std::optional<PanelSizing> sizing = measuredSizing();
    if (!sizing || sizing->height <= window_->height() + 0.5) {
        return;
    }
    position(*hostedModule_, QSizeF(window_->width(), sizing->height));
}

void PanelController::queueFitToContent() {
    // Once the content has taken its new shape, the panel takes the height a fresh opening would
    // give it, taller or shorter (a size of the user's own stays).
    QPointer<PanelController> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self) {
                return;
            }
            const std::optional<PanelSizing> sizing = self->measuredSizing();
            if (sizing && std::abs(sizing->height - self->window_->height()) > 0.5) {
                self->position(*self->hostedModule_, QSizeF(self->window_->width(), sizing->height));
            }
        },
        Qt::QueuedConnection);
}

std::optional<QRectF> PanelController::frameFor(ModuleID module, QSizeF size) const {
    const std::optional<QRectF> strip = statusItem_ != nullptr ? statusItem_->buttonWindowFrame() : std::nullopt;
    if (!strip) {
        return std::nullopt;
    }
    const double anchor = panelAnchorX(module, layout_, state_.visibleModules(), strip->width());
    const QRectF screen = screenArea().value_or(*strip);
    return panelFrame(*strip, anchor, screen, size);
}

bool PanelController::position(ModuleID module, QSizeF size) {
    const auto frame = frameFor(module, size);
    if (!frame) {
        logLine(QString::fromUtf8(paneltexts::noItemWindowBefore) + rawValue(module) +
                QString::fromUtf8(paneltexts::noItemWindowAfter));
        return false;
    }
    if (!window_) {
        return true;
    }
    isPositioning_ = true;
    window_->setGeometry(pixelFrame(*frame));
    isPositioning_ = false;
    return true;
}

void PanelController::installMonitors() {
    if (monitorsInstalled_) {
        return;
    }
    monitorsInstalled_ = true;
    // The application's state now may be that of a window of ours that has just lost the focus (Qt
    // tells of a lost focus a moment late, in case it comes straight back): the panel opened by a
    // click right after Settings was hidden or Escape closed the panel must not close on that late
    // word. Only an activation that comes while the panel is open counts.
    activatedWhileOpen_ = false;
    qApp->installEventFilter(this);
    buttons_->start();
}

void PanelController::removeMonitors() {
    if (!monitorsInstalled_) {
        return;
    }
    monitorsInstalled_ = false;
    if (qApp != nullptr) {
        qApp->removeEventFilter(this);
    }
    if (buttons_) {
        buttons_->stop();
    }
}

void PanelController::onActiveChanged() {
    if (!state_.active() && window_ && window_->isVisible()) {
        // Cleared elsewhere (for example the module was hidden): no pending size is saved.
        pendingSize_.reset();
        isLiveResizing_ = false;
        hidePanel();
    }
}

void PanelController::onScreensChanged() {
    if (!isOpen()) {
        return;
    }
    if (statusItem_ == nullptr || statusItem_->screen() == nullptr || !present(*state_.active())) {
        close();
    }
}

void PanelController::dismissForEnvironmentChange() {
    if (isOpen()) {
        close();
    }
}

void PanelController::handleOutsideButton(int button, QPointF globalPosition) {
    if (!isOpen() || (button != 1 && button != 3)) {
        return;
    }
    if (QRectF(window_->geometry()).contains(globalPosition)) {
        return;
    }
    const auto strip = statusItem_ != nullptr ? statusItem_->buttonWindowFrame() : std::nullopt;
    if (strip && strip->contains(globalPosition)) {
        return; // the strip's own click handler opens, switches or closes
    }
    // A window of ours that the panel owns (a dialog it opened) is part of it.
    if (QWidget* under = QApplication::topLevelAt(globalPosition.toPoint())) {
        for (QWidget* w = under; w != nullptr; w = w->parentWidget()) {
            if (w == window_.get()) {
                return;
            }
        }
    }
    close();
}

void PanelController::handleDisplayButton(int button, quint32 time) {
    if (!isOpen()) {
        return;
    }
    // The display's word of a press comes just before the press of the window it went to, when
    // that is one of ours. On a busy machine both may be handled after the pointer moved on (a drag
    // of the panel's corner already out of the frame it started in), so where the pointer is now
    // can't tell whether the press was in the panel; the window's press, handled before this
    // queued check, can. A press of ours is judged where it arrived.
    QPointer<PanelController> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, button, time] {
            if (self && self->lastOwnPressTime_ != time) {
                self->handleOutsideButton(button, QCursor::pos());
            }
        },
        Qt::QueuedConnection);
}

PanelEvent PanelController::describe(QObject* watched, QEvent* event) const {
    PanelEvent described;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr) {
        return described;
    }
    QWidget* top = widget->window();
    described.inPanel = top == window_.get();
    for (QWidget* w = top != nullptr ? top->parentWidget() : nullptr; w != nullptr; w = w->parentWidget()) {
        if (w->window() == window_.get()) {
            described.related = true;
        }
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton && mouse->button() != Qt::RightButton) {
            return described;
        }
        described.kind = PanelEventKind::mouseDown;
        const auto strip = statusItem_ != nullptr ? statusItem_->buttonWindowFrame() : std::nullopt;
        described.inStatusItem = strip && strip->contains(mouse->globalPosition());
        break;
    }
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        described.kind = PanelEventKind::keyDown;
        described.key = key->key();
        described.modifiers = key->modifiers();
        described.editing = described.inPanel && isTextEditor(window_->focusWidget());
        if (described.inPanel && (described.key == Qt::Key_Left || described.key == Qt::Key_Right)) {
            described.choiceAhead = choiceLiesToward(window_->focusWidget(), described.key == Qt::Key_Right);
            described.slider = qobject_cast<const QAbstractSlider*>(window_->focusWidget()) != nullptr;
        }
        break;
    }
    default:
        break;
    }
    return described;
}

bool PanelController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::LayoutRequest) {
        // While the panel is open this filter sees every event, the content's change of shape too.
        if (watched == host()) {
            queueGrowToFit();
        }
        return false;
    }
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::KeyPress &&
        event->type() != QEvent::ShortcutOverride) {
        return false;
    }
    if (!isOpen() || !watched->isWidgetType()) {
        return false;
    }
    const PanelEventDecision decision = panelKeyAction(describe(watched, event));
    if (event->type() == QEvent::ShortcutOverride) {
        // The application-wide actions (Ctrl+, Ctrl+Alt+H Ctrl+Q Ctrl+W) would take a key before the
        // panel sees it. Claiming the override turns a key the panel consumes back into a key press,
        // which the rule then acts on below; nothing is done yet.
        if (!decision.delivered) {
            event->accept();
            return true;
        }
        return false;
    }
    switch (decision.action) {
    case PanelEventAction::pass:
        break;
    case PanelEventAction::dismiss:
    case PanelEventAction::close:
        close();
        break;
    case PanelEventAction::previous:
        step(-1);
        break;
    case PanelEventAction::next:
        step(+1);
        break;
    case PanelEventAction::settings:
        runAfterClose(openSettings);
        break;
    case PanelEventAction::history:
        runAfterClose(openHistory);
        break;
    case PanelEventAction::quit:
        runAfterClose(quit);
        break;
    }
    return !decision.delivered;
}

} // namespace kestrevane
