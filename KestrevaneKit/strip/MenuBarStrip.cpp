/*
 * Holds a model and a frame for each shown item and keeps them in step with the store and the app
 * state. Signals only mark modules or the layout as dirty; a zero timer then runs flushChanges(),
 * which rebuilds the marked models and repaints those that differ. relayout() takes over when the
 * item list, the settings or a width changed, and fills items_, models_ and frames_ together,
 * since painting, hit testing and animation look up one by the other. Chrome fades and animation
 * frames have timers of their own and ask for repaints of just the items or parts they touch.
 */
#include "strip/MenuBarStrip.h"

#include "core/AppState.h"
#include "core/MetricStore.h"
#include "core/ModuleMeta.h"
#include "strip/MenuText.h"
#include "strip/StripAccessible.h"
#include "strip/StripItemPainter.h"
#include "strip/StripLayout.h"
#include "strip/StripMetrics.h"
#include "strip/StripSpokenValue.h"
#include "strip/StripTexts.h"
#include "strip/StripWidth.h"

#include <QContextMenuEvent>
#include <QDateTime>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace kestrevane {

namespace sm = stripmetrics;

namespace {
// The sampling tick's period: the store's `now` moves on once a second.
constexpr int sampleTickMs = 1000;
} // namespace

// relayout() comes last because it uses the timers and the callbacks set up before it. It reports
// the first width, so onWidthChange can run before the constructor has returned.
MenuBarStrip::MenuBarStrip(MetricStore& store, AppState& state, StripLayout* layout, Callbacks callbacks,
                           QWidget* parent)
    : QWidget(parent), store_(store), state_(state), layout_(layout), callbacks_(std::move(callbacks)) {
    installStripAccessibility();
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover, false);
    // With an interval of zero the flush runs when the event loop comes round again, so signals
    // that arrive together share one flush.
    flushTimer_.setSingleShot(true);
    flushTimer_.setInterval(0);
    connect(&flushTimer_, &QTimer::timeout, this, [this] { flushChanges(); });
    animationTimer_.setSingleShot(true);
    connect(&animationTimer_, &QTimer::timeout, this, &MenuBarStrip::stepAnimation);
    fadeTimer_.setInterval(16);
    connect(&fadeTimer_, &QTimer::timeout, this, &MenuBarStrip::fadeTick);
    fadeClock_.start();
    connectInputs();
    relayout();
}

MenuBarStrip::~MenuBarStrip() = default;

qreal MenuBarStrip::estimatedWidth(const std::vector<ModuleID>& visible,
                                   const std::map<ModuleID, MenuBarDisplayMode>& modes, bool compact,
                                   const ClockSettings& clock, bool batteryRunningDown, std::optional<qreal> spacing) {
    return estimatedStripWidth(visible, modes, compact, clock, batteryRunningDown, spacing);
}

qreal MenuBarStrip::naturalWidth() const { return width_; }

// Rounded up, so a width of 100.2 asks for 101 and the last fraction is not cut off.
QSize MenuBarStrip::sizeHint() const {
    return QSize(static_cast<int>(std::ceil(width_)), static_cast<int>(sm::height));
}

// Only a change of reduced motion needs a repaint and a new look at the timer; the screen reader
// flag is read when a spoken value is asked for.
void MenuBarStrip::setDesktopSettings(const DesktopSettings& settings) {
    const bool motionChanged = reduceMotion_ != settings.reduceMotion;
    reduceMotion_ = settings.reduceMotion;
    screenReader_ = settings.screenReader;
    if (motionChanged) {
        update();
        updateAnimation();
    }
}

void MenuBarStrip::connectInputs() {
    using M = ModuleID;
    // The modules are copied into a vector because the array behind an initializer_list is gone by
    // the time the signal fires. Modules that are not shown may be marked too; flushChanges()
    // skips them.
    const auto feed = [this](auto* sender, auto signal, std::initializer_list<ModuleID> modules) {
        const std::vector<ModuleID> list(modules);
        connect(sender, signal, this, [this, list] {
            dirty_.insert(list.begin(), list.end());
            schedule();
        });
    };
    const auto on = [&](auto signal, std::initializer_list<ModuleID> modules) { feed(&store_, signal, modules); };
    const auto stateOn = [&](auto signal, std::initializer_list<ModuleID> modules) {
        feed(&state_, signal, modules);
    };
    on(&MetricStore::cpuChanged, {M::cpu});
    on(&MetricStore::gpuChanged, {M::gpu});
    on(&MetricStore::memChanged, {M::mem});
    on(&MetricStore::diskChanged, {M::dsk, M::diskIO});
    on(&MetricStore::netChanged, {M::net});
    on(&MetricStore::batteryChanged, {M::bat, M::power});
    on(&MetricStore::batteryDrainChanged, {M::bat});
    on(&MetricStore::sensorsChanged, {M::sen, M::fan, M::gpuTemp});
    on(&MetricStore::nowPlayingChanged, {M::mus});
    on(&MetricStore::claudeChanged, {M::cc});
    on(&MetricStore::codexChanged, {M::cx});
    on(&MetricStore::nowChanged, {M::clk, M::cx});
    connect(&store_, &MetricStore::nowChanged, this, &MenuBarStrip::animateWithTick);
    // A ring is read by at most one item (its chart, and for some its loading state or severity).
    connect(&store_, &MetricStore::ringChanged, this, [this](HistoryKey key) {
        if (const std::optional<ModuleID> module = stripModuleReading(key)) {
            dirty_.insert(*module);
            schedule();
        }
    });
    stateOn(&AppState::helperStatusChanged, {M::gpu, M::sen, M::fan, M::gpuTemp});
    stateOn(&AppState::claudeAccessErrorChanged, {M::cc});
    stateOn(&AppState::codexAccessErrorChanged, {M::cx});
    stateOn(&AppState::batteryHistoryChanged, {M::bat});  // the runtime estimate
    connect(&state_, &AppState::activeChanged, this, [this] {
        markAllDirty(); // the old and the new active item; the models tell which changed
    });
    for (auto signal : {&AppState::orderChanged, &AppState::hiddenChanged, &AppState::menuBarDisplayModesChanged,
                        &AppState::prefsChanged, &AppState::appearanceChanged, &AppState::skinChanged,
                        &AppState::accentChanged, &AppState::systemAppearanceChanged,
                        &AppState::increaseContrastChanged}) {
        // These concern the strip as a whole, so they ask for a new layout instead of marking
        // single modules.
        connect(&state_, signal, this, [this] {
            layoutDirty_ = true;
            schedule();
        });
    }
}

void MenuBarStrip::markAllDirty() {
    dirty_.insert(items_.begin(), items_.end());
    schedule();
}

// A timer already running is left alone: later changes join the flush that the first one asked
// for.
void MenuBarStrip::schedule() {
    if (!flushTimer_.isActive()) {
        flushTimer_.start();
    }
}

// Applies all that has been marked since the last flush and returns how many items were repainted;
// when the strip is laid out anew, that is all of them. Stopping the timer first keeps a direct
// call from being followed by a second, empty flush.
int MenuBarStrip::flushChanges() {
    flushTimer_.stop();
    lastRepaintRegion_ = QRegion();
    // The tick's frame is asked for with update() and not painted at once, because the models are
    // still the old ones at this point.
    const int framed = std::exchange(tickFrameDue_, false) ? animationFrame(false) : 0;
    if (layoutDirty_) {
        layoutDirty_ = false;
        // relayout() makes each model again, so the single marks have nothing left to say.
        dirty_.clear();
        relayout();
        return static_cast<int>(items_.size());
    }
    int repainted = framed;
    bool widthChanged = false;
    QRegion changed;
    // Taken out before the loop, so a module marked while it runs waits for the next flush. A
    // moved-from set has no promised content, hence the clear().
    const std::set<ModuleID> dirty = std::move(dirty_);
    dirty_.clear();
    for (const ModuleID module : dirty) {
        const auto found = models_.find(module);
        if (found == models_.end()) {
            continue; // not shown
        }
        StripItemModel next = makeStripItemModel(module, store_, state_);
        ++modelsMade_;
        // A new reading that leaves the model equal, for instance one that shows the same text,
        // costs no repaint.
        if (next == found->second) {
            continue;
        }
        // Must come before the model is replaced: the fade starts from the look on screen, which
        // is worked out from the old model's state and style.
        if (next.active != found->second.active) {
            fadeChrome(module, found->second.active, hovered_ == module);
        }
        widthChanged = widthChanged || next.width != found->second.width;
        found->second = std::move(next);
        if (const auto frame = itemFrame(module)) {
            changed += frame->toAlignedRect();
        }
        ++repainted;
    }
    // A new width shifts the items after it and the strip's own size, so repainting the changed
    // items alone would leave the others in the wrong place.
    if (widthChanged) {
        relayout();
        return static_cast<int>(items_.size());
    }
    if (!changed.isEmpty()) {
        // Painted here, once for every changed item, rather than asked for through the event
        // loop: the tick's changes are all in, and a posted request would cost another wake-up.
        lastRepaintRegion_ += changed;
        repaint(changed);
    }
    // A changed model may have begun or stopped animating, or may want another interval.
    if (repainted > 0) {
        updateAnimation();
    }
    return repainted;
}

// Makes the item list, the models and the frames from scratch, with the app item always first.
// Anything that reads frames_ or models_ by a module from items_ uses at() and relies on the three
// being filled here together.
void MenuBarStrip::relayout() {
    const std::vector<ModuleID> before = items_;
    items_.clear();
    items_.push_back(ModuleID::app);
    const std::vector<ModuleID> visible = state_.visibleModules();
    items_.insert(items_.end(), visible.begin(), visible.end());

    models_.clear();
    frames_.clear();
    double x = sm::stripPadding;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const ModuleID module = items_[i];
        StripItemModel model = makeStripItemModel(module, store_, state_);
        ++modelsMade_;
        if (i > 0) {
            x += sm::itemSpacing;
        }
        frames_[module] = QRectF(x, 0, model.width, sm::height);
        x += model.width;
        models_[module] = std::move(model);
    }
    // Padding stands at both ends and spacing only between items: widths of 30 and 40 give 30 + 40
    // + one spacing + two paddings.
    const qreal width = items_.empty() ? 2 * sm::stripPadding : x + sm::stripPadding;

    if (layout_ != nullptr) {
        // Frames of items that went away are removed only when the list has changed; otherwise the
        // loop below overwrites them all. erase() returns the next entry, which keeps the
        // iteration valid.
        if (laidOut_ && before != items_) {
            // Keep only the frames of the items still shown.
            for (auto it = layout_->frames.begin(); it != layout_->frames.end();) {
                it = frames_.count(it->first) > 0 ? std::next(it) : layout_->frames.erase(it);
            }
        }
        for (const auto& [module, frame] : frames_) {
            layout_->frames[module] = frame;
        }
    }
    // The hovered item may just have been hidden. Nothing is reported through onHover, which only
    // tells of items entered.
    if (hovered_ && frames_.count(*hovered_) == 0) {
        hovered_.reset();
    }
    // Told only after items_ and frames_ match again, so a query made in answer sees the new items
    // in their new places.
    if (before != items_) {
        stripAccessibilityItemsChanged(this);
    }
    const bool widthChanged = !laidOut_ || width != width_;
    // Stored before the callback, so that naturalWidth() already gives the new value inside it.
    width_ = width;
    laidOut_ = true;
    if (widthChanged) {
        updateGeometry();
        if (callbacks_.onWidthChange) {
            callbacks_.onWidthChange(width_);
        }
    }
    lastRepaintRegion_ = QRegion(0, 0, static_cast<int>(std::ceil(width_)), static_cast<int>(sm::height));
    update();
    updateAnimation();
}

void MenuBarStrip::repaintItem(ModuleID module, bool now) {
    const auto frame = frames_.find(module);
    if (frame == frames_.end()) {
        return;
    }
    repaintRect(frame->second.toAlignedRect(), now);
}

// Notes the area as well as repainting it. With `now` the painting is done before the call
// returns; otherwise Qt gathers it with other requests for the next paint event.
void MenuBarStrip::repaintRect(const QRect& rect, bool now) {
    lastRepaintRegion_ += rect;
    if (now) {
        repaint(rect);
    } else {
        update(rect);
    }
}

std::optional<QRectF> MenuBarStrip::itemFrame(ModuleID module) const {
    const auto it = frames_.find(module);
    return it == frames_.end() ? std::nullopt : std::optional<QRectF>(it->second);
}

const StripItemModel* MenuBarStrip::itemModel(ModuleID module) const {
    const auto it = models_.find(module);
    return it == models_.end() ? nullptr : &it->second;
}

// A point outside every frame gives none, which ends hovering and makes a click do nothing.
std::optional<ModuleID> MenuBarStrip::itemAt(const QPointF& point) const {
    for (const ModuleID module : items_) {
        if (frames_.at(module).contains(point)) {
            return module;
        }
    }
    return std::nullopt;
}

QString MenuBarStrip::accessibleName(ModuleID module) const {
    return module == ModuleID::app ? striptext::appMenu : meta(module).name;
}

QString MenuBarStrip::spokenValue(ModuleID module) const {
    if (module == ModuleID::app) {
        return {};
    }
    // The shown models carry no speech: the spoken value is made from the store when asked for.
    const StripPresentation p = StripPresentation::make(module, store_, state_);
    return stripSpokenValue(module, store_, state_, p, state_.displayMode(module), screenReader_);
}

// Asks the state's current list and not items_, which may lag behind it until the next flush.
bool MenuBarStrip::canMoveLeft(ModuleID module) const {
    const std::vector<ModuleID> visible = state_.visibleModules();
    const auto it = std::find(visible.begin(), visible.end(), module);
    return it != visible.end() && it != visible.begin();
}

bool MenuBarStrip::canMoveRight(ModuleID module) const {
    const std::vector<ModuleID> visible = state_.visibleModules();
    const auto it = std::find(visible.begin(), visible.end(), module);
    return it != visible.end() && std::next(it) != visible.end();
}

// The right-hand one of the two neighbours is named first, here and in moveRight(): in the order
// A, B, C, moving B left reports (B, A) and moving it right reports (C, B).
void MenuBarStrip::moveLeft(ModuleID module) {
    const std::vector<ModuleID> visible = state_.visibleModules();
    const auto it = std::find(visible.begin(), visible.end(), module);
    if (it == visible.end() || it == visible.begin() || !callbacks_.onReorder) {
        return;
    }
    callbacks_.onReorder(module, *std::prev(it));
}

void MenuBarStrip::moveRight(ModuleID module) {
    const std::vector<ModuleID> visible = state_.visibleModules();
    const auto it = std::find(visible.begin(), visible.end(), module);
    if (it == visible.end() || std::next(it) == visible.end() || !callbacks_.onReorder) {
        return;
    }
    callbacks_.onReorder(*std::next(it), module);
}

void MenuBarStrip::activate(ModuleID module) {
    if (module == ModuleID::app) {
        if (callbacks_.onAppTap) {
            callbacks_.onAppTap();
        }
    } else if (callbacks_.onTap) {
        callbacks_.onTap(module);
    }
}

// Gives null for the app item, so callers must check. The menu belongs to `parent`, and the
// actions hold the state through a QPointer because the menu may outlive it.
QMenu* MenuBarStrip::createContextMenu(ModuleID module, QWidget* parent) {
    if (module == ModuleID::app) {
        return nullptr;
    }
    auto* menu = new QMenu(parent);
    QPointer<AppState> state(&state_);
    menu->addAction(menuText(striptext::customiseMenuBar), menu, [state] {
        if (state) {
            state->openMenuBarCustomiser();
        }
    });
    menu->addAction(menuText(striptext::removePrefix + meta(module).name + striptext::removeSuffix), menu, [state, module] {
        // The module may have been hidden while the menu was open; toggling it then would show it
        // again.
        if (state && state->hidden().count(module) == 0) {
            state->toggleHidden(module);
        }
    });
    return menu;
}

// The alpha is forced to 255 because WA_OpaquePaintEvent promises Qt that the widget covers its
// pixels. Qt then stops clearing them, and a translucent fill would let the previous frame show
// through.
void MenuBarStrip::setBackground(const QColor& colour) {
    QColor opaque = colour;
    opaque.setAlpha(255);
    if (background_ == opaque) {
        return;
    }
    background_ = opaque;
    setAttribute(Qt::WA_OpaquePaintEvent);
    lastRepaintRegion_ = rect();
    update();
}

void MenuBarStrip::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (background_) {
        painter.fillRect(event->rect(), *background_); // clipped to the region being painted
    }
    StripPaintContext context;
    context.scale = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : devicePixelRatioF();
    context.reduceMotion = reduceMotion_;
    context.seconds = animationSeconds();
    const QRegion& dirty = event->region();
    for (const ModuleID module : items_) {
        const QRectF& frame = frames_.at(module);
        if (!dirty.intersects(frame.toAlignedRect())) {
            continue;
        }
        const StripItemModel& model = models_.at(module);
        context.hovering = hovered_ == module;
        // One context serves all the items, so the fade values of the item before must be cleared.
        context.backgroundOpacity.reset();
        context.markShare.reset();
        if (fades_.count(module) > 0) {
            const auto [background, mark] = chromeNow(module, model.active, context.hovering);
            context.backgroundOpacity = background;
            context.markShare = mark;
        }
        paintStripItem(painter, frame, model, context);
    }
}

// Fades the item left and the item entered, each from its former look: `true` and `false` say
// whether it was hovered until now, as hovered_ has already moved on. Leaving the strip fades the
// last item but calls no callback.
void MenuBarStrip::setHovered(std::optional<ModuleID> module) {
    if (hovered_ == module) {
        return;
    }
    const std::optional<ModuleID> previous = hovered_;
    hovered_ = module;
    if (previous) {
        if (const StripItemModel* model = itemModel(*previous)) {
            fadeChrome(*previous, model->active, true);
        }
        repaintItem(*previous);
    }
    if (module) {
        if (const StripItemModel* model = itemModel(*module)) {
            fadeChrome(*module, model->active, false);
        }
    }
    if (module) {
        repaintItem(*module);
        if (callbacks_.onHover) {
            callbacks_.onHover(*module);
        }
    }
}

void MenuBarStrip::mouseMoveEvent(QMouseEvent* event) { setHovered(itemAt(event->position())); }

void MenuBarStrip::leaveEvent(QEvent*) { setHovered(std::nullopt); }

// Pressing another button forgets a left press in progress, so its release no longer activates
// anything.
void MenuBarStrip::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton ? itemAt(event->position()) : std::nullopt;
}

// Activates only when press and release fall on the same item; dragging off it cancels. The press
// is cleared before any callback runs.
void MenuBarStrip::mouseReleaseEvent(QMouseEvent* event) {
    const std::optional<ModuleID> pressed = pressed_;
    pressed_.reset();
    if (event->button() != Qt::LeftButton || !pressed || itemAt(event->position()) != pressed) {
        return;
    }
    activate(*pressed);
}

void MenuBarStrip::contextMenuEvent(QContextMenuEvent* event) {
    const std::optional<ModuleID> module = itemAt(event->pos());
    if (!module || *module == ModuleID::app) {
        return;
    }
    QMenu* menu = createContextMenu(*module, this);
    // popup() returns at once, so the menu has to delete itself on closing or it would stay until
    // the strip goes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

namespace {
constexpr qint64 kChromeFadeMs = 80;
} // namespace

std::pair<double, double> MenuBarStrip::chromeNow(ModuleID module, bool active, bool hovered) const {
    const bool dark = models_.count(module) > 0 ? models_.at(module).style.dark : true;
    const double background = stripChromeOpacity(active, hovered, dark);
    const double mark = active ? 1.0 : 0.0;
    const auto fade = fades_.find(module);
    if (fade == fades_.end()) {
        return {background, mark};
    }
    const double t = std::clamp(static_cast<double>(fadeClock_.elapsed() - fade->second.startMs) / kChromeFadeMs,
                                0.0, 1.0);
    const double eased = 1 - (1 - t) * (1 - t);
    return {fade->second.fromBackground + (background - fade->second.fromBackground) * eased,
            fade->second.fromMark + (mark - fade->second.fromMark) * eased};
}

// Starts from what is showing now, even in the middle of another fade, so a pointer that leaves
// quickly causes no jump. The caller passes the state before the change. With reduced motion a
// running fade is dropped and the item goes straight to its final look.
void MenuBarStrip::fadeChrome(ModuleID module, bool wasActive, bool wasHovered) {
    if (reduceMotion_) {
        fades_.erase(module);
        return;
    }
    const auto [background, mark] = chromeNow(module, wasActive, wasHovered);
    fades_[module] = ChromeFade{background, mark, fadeClock_.elapsed()};
    if (!fadeTimer_.isActive()) {
        fadeTimer_.start();
    }
}

// An item is repainted on the tick that ends its fade too, so its final look gets drawn. The timer
// stops once no fade is left.
void MenuBarStrip::fadeTick() {
    for (auto it = fades_.begin(); it != fades_.end();) {
        repaintItem(it->first);
        it = fadeClock_.elapsed() - it->second.startMs >= kChromeFadeMs ? fades_.erase(it) : std::next(it);
    }
    if (fades_.empty()) {
        fadeTimer_.stop();
    }
}

// Turns Unix time into seconds since 2001-01-01, the scale the equaliser's frames are counted on:
// 978307201.5 becomes 1.5. A clock that has been set replaces the system's.
double MenuBarStrip::animationSeconds() const {
    if (animationClock_) {
        return animationClock_();
    }
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - 978307200.0;
}

// One timer serves all animated items at the shortest of their intervals. It is restarted only
// when that interval changes; restarting it on each flush would keep putting off the next frame. A
// frameIntervalMs_ of 0 means that nothing animates.
void MenuBarStrip::updateAnimation() {
    int interval = 0;
    for (const auto& [module, model] : models_) {
        if (stripItemAnimates(model, reduceMotion_)) {
            const int own = stripItemAnimationIntervalMs(model);
            interval = interval == 0 ? own : std::min(interval, own);
        }
    }
    if (interval == 0) {
        animationTimer_.stop();
        frameIntervalMs_ = 0;
    } else if (frameIntervalMs_ != interval) {
        frameIntervalMs_ = interval;
        animationFrame_ = 0;
        animationTimer_.start(interval);
    }
}

void MenuBarStrip::animateWithTick() {
    // The tick wakes the app anyway: its frame is painted with the tick's readings (see
    // flushChanges), and the timer's frames follow it.
    if (frameIntervalMs_ == 0) {
        return;
    }
    // Counting from 0 again makes the tick's frame one that every animated item takes part in.
    animationFrame_ = 0;
    tickFrameDue_ = true;
    schedule();
    animationTimer_.start(frameIntervalMs_);
}

// At 200 ms there are 5 frames to a tick. The tick draws the first and the timer the next four, at
// 200 to 800 ms; the count is then 5, so the timer waits 300 ms, until 1100, and the tick at 1000
// restarts it before it fires. The floor of 1 keeps the remainder from dividing by zero when an
// interval is longer than a tick.
int MenuBarStrip::stepAnimation() {
    lastRepaintRegion_ = QRegion();
    const int repainted = animationFrame(true);
    if (frameIntervalMs_ > 0) {
        // The frame that would fall on the next tick waits for it (half a frame longer, should the
        // tick be late), so the tick's own wakeup draws it.
        const auto perTick = static_cast<std::uint64_t>(std::max(sampleTickMs / frameIntervalMs_, 1));
        animationTimer_.start(animationFrame_ % perTick == 0 ? frameIntervalMs_ * 3 / 2 : frameIntervalMs_);
    }
    return repainted;
}

// Draws one step for the items due on it and returns how many there were. With a timer of 200 ms,
// an item of 400 ms takes frames 0, 2, 4 and so on. The division rounds down, so one of 500 ms
// also takes every second frame and runs at 400.
int MenuBarStrip::animationFrame(bool now) {
    if (frameIntervalMs_ == 0) {
        return 0;
    }
    // An item slower than the timer takes every n-th frame.
    const std::uint64_t frame = animationFrame_++;
    int repainted = 0;
    for (const auto& [module, model] : models_) {
        if (!stripItemAnimates(model, reduceMotion_)) {
            continue;
        }
        const auto every =
            static_cast<std::uint64_t>(std::max(stripItemAnimationIntervalMs(model) / frameIntervalMs_, 1));
        if (frame % every != 0) {
            continue;
        }
        // Only the part the frame changes: the equaliser's square is under half its item.
        repaintRect(stripItemAnimatedArea(frames_.at(module), model).toAlignedRect(), now);
        ++repainted;
    }
    return repainted;
}

} // namespace kestrevane
