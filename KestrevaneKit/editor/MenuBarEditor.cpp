/*
 * Lays out the menu bar editor (header, stage, spacing, options card and a scrolling palette) and
 * holds what these parts share: the selection, the hovered item, the drag in progress, and the
 * visible items with their widths. Edits are written to `AppState`, whose change signals lead back
 * to `refresh()`, where the cached items and widths are read again and the parts redrawn. A drag
 * goes through `trackDrag`, then `finishDrag` or `cancelDrag`; its drop slot is computed from the
 * geometry whenever it is asked for. New readings are gathered into one `refreshReadings()`, and a
 * change of look runs `restyle()`, which ends in a full refresh.
 */
#include "editor/MenuBarEditor.h"

#include "core/AppState.h"
#include "core/MetricStore.h"
#include "editor/AdaptiveGrid.h"
#include "editor/DragGhost.h"
#include "editor/EditorHeader.h"
#include "editor/EditorStage.h"
#include "editor/MenuBarEditing.h"
#include "editor/MenuBarItemOptions.h"
#include "editor/PaletteGroups.h"
#include "editor/PaletteTile.h"
#include "editor/SpaceRow.h"
#include "editor/SpaceSection.h"
#include "editor/StageItemStop.h"
#include "history/HistoryPaint.h"
#include "platform/PowerSupplyReader.h"
#include "strip/MenuBarItemPreview.h"
#include "theme/Chrome.h"
#include "theme/SectionHeader.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrevane {

namespace {

// Wraps a widget to give it margins; the layout makes `content` a child of the holder, which in
// turn belongs to `parent`.
QWidget* padded(QWidget* content, int left, int top, int right, int bottom, QWidget* parent) {
    auto* holder = new QWidget(parent);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(left, top, right, bottom);
    layout->setSpacing(0);
    layout->addWidget(content);
    return holder;
}

// The card around the selected item's options: tile at 0.55, radius 10, an accent border at 0.5.
class OptionsCard : public QWidget {
public:
    OptionsCard(MenuBarEditor& editor, QWidget* content, QWidget* parent) : QWidget(parent), editor_(editor) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(12, 12, 12, 12);
        layout->addWidget(content);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Theme& theme = editor_.environment().theme;
        QPainterPath shape;
        // Half a pixel in from each edge, so the border, one wide and centred on the path, stays
        // inside the widget.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        QColor fill = theme.tile;
        // Scales the opacity the theme already has instead of replacing it: a tile colour at 0.8
        // becomes 0.44.
        fill.setAlphaF(fill.alphaF() * 0.55f);
        QColor border = theme.accent;
        border.setAlphaF(border.alphaF() * 0.5f);
        painter.fillPath(shape, fill);
        painter.setPen(QPen(border, 1));
        painter.drawPath(shape);
    }

private:
    MenuBarEditor& editor_;
};

// The palette's page: painted in the window's page colour, so the tiles' washes sit on the same
// ground as the rest of the editor whatever the window behind leaves in its backing store.
class PalettePage : public QWidget {
public:
    // With this attribute Qt does not clear the widget before painting, so `paintEvent` must fill
    // the whole damaged area itself.
    PalettePage(MenuBarEditor& editor) : editor_(editor) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter(this).fillRect(event->rect(), chromeBackground(editor_.environment().theme));
    }

private:
    MenuBarEditor& editor_;
};

class Hairline : public QWidget {
public:
    Hairline(MenuBarEditor& editor, QWidget* parent) : QWidget(parent), editor_(editor) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), editor_.environment().theme.hair); }

private:
    MenuBarEditor& editor_;
};

} // namespace

MenuBarEditor::MenuBarEditor(MetricStore& store, AppState& state, QWidget* parent)
    : QWidget(parent), store_(store), state_(state), screens_([] { return connectedScreens(); }),
      hasInternalBattery_([] { return platform::hasInternalBattery(); }) {
    // The parts built below receive `*this` while it is still under construction, so the theme,
    // fonts, visible items and widths are filled in before any of them can ask.
    environment_.theme = state_.theme();
    environment_.fonts = Fonts{state_.skin()};
    visible_ = state_.visibleModules();
    measureItems();

    root_ = new QVBoxLayout(this);
    root_->setContentsMargins(0, 0, 0, 0);
    root_->setSpacing(0);
    header_ = new EditorHeader(*this, this);
    root_->addWidget(padded(header_, 18, 16, 18, 0, this));
    stage_ = new EditorStage(*this, this);
    root_->addWidget(padded(stage_, 18, 12, 18, 0, this));
    space_ = new SpaceSection(*this, this);
    root_->addWidget(padded(space_, 18, 8, 18, 0, this));
    cardHolder_ = new QWidget(this);
    auto* cardLayout = new QVBoxLayout(cardHolder_);
    cardLayout->setContentsMargins(18, 12, 18, 0);
    cardLayout->setSpacing(0);
    // The holder keeps its place in the layout but takes no room while hidden, so its top margin
    // leaves no gap when no options are open.
    cardHolder_->hide();
    root_->addWidget(cardHolder_);
    hairline_ = new Hairline(*this, this);
    root_->addSpacing(12);
    root_->addWidget(hairline_);

    scroll_ = new QScrollArea(this);
    // Tab goes to the palette's tiles; the scroll area itself draws nothing to focus on.
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* palette = new PalettePage(*this);
    auto* paletteLayout = new QVBoxLayout(palette);
    paletteLayout->setContentsMargins(18, 14, 18, 14);
    paletteLayout->setSpacing(16);
    for (const PaletteGroup& group : paletteGroups()) {
        auto* section = new QVBoxLayout;
        section->setSpacing(8);
        section->addWidget(new SectionHeader(group.title, 0, environment_, palette));
        auto* grid = new AdaptiveGrid(186, 272, 10, 10);
        for (const ModuleID module : group.modules) {
            auto* tile = new PaletteTile(*this, module, palette);
            tiles_[module] = tile;
            grid->addWidget(tile);
        }
        section->addLayout(grid);
        paletteLayout->addLayout(section);
    }
    paletteLayout->addStretch(1);
    scroll_->setWidget(palette);
    // The only part with a stretch factor, so spare height goes to the palette.
    root_->addWidget(scroll_, 1);

    ghost_ = new DragGhost(*this);
    ghost_->hide();
    ghost_->raise();

    refreshTimer_.setSingleShot(true);
    // An interval of zero fires once control is back in the event loop, so several readings
    // arriving together cause one refresh.
    refreshTimer_.setInterval(0);
    connect(&refreshTimer_, &QTimer::timeout, this, &MenuBarEditor::refreshReadings);
    connectInputs();
    // Does the first full refresh as well, so it has to come after all the parts, the ghost
    // included, exist.
    restyle();
}

// Takes the filter off the application in case a drag is still running; removing one that is not
// installed does nothing.
MenuBarEditor::~MenuBarEditor() { watchDrag(false); }

void MenuBarEditor::connectInputs() {
    for (auto signal : {&AppState::orderChanged, &AppState::hiddenChanged, &AppState::menuBarDisplayModesChanged,
                        &AppState::prefsChanged, &AppState::statusItemHiddenChanged}) {
        connect(&state_, signal, this, &MenuBarEditor::refresh);
    }
    for (auto signal : {&AppState::appearanceChanged, &AppState::systemAppearanceChanged, &AppState::skinChanged,
                        &AppState::accentChanged, &AppState::increaseContrastChanged, &AppState::activeChanged}) {
        connect(&state_, signal, this, &MenuBarEditor::restyle);
    }
    // The previews are live: a new reading redraws them once per event-loop turn.
    for (auto signal : {&MetricStore::nowChanged, &MetricStore::batteryChanged, &MetricStore::batteryDrainChanged,
                        &MetricStore::ringsChanged, &MetricStore::cpuChanged, &MetricStore::nowPlayingChanged,
                        &MetricStore::claudeChanged, &MetricStore::codexChanged}) {
        connect(&store_, signal, this, &MenuBarEditor::scheduleRefresh);
    }
}

// Takes over only the two accessibility settings. Theme and fonts come from `AppState` in
// `restyle()`, so those in the argument are ignored.
void MenuBarEditor::setEnvironment(const ViewEnvironment& environment) {
    environment_.reduceMotion = environment.reduceMotion;
    environment_.reduceTransparency = environment.reduceTransparency;
    restyle();
}

void MenuBarEditor::setSystemSources(std::function<std::vector<ScreenDescription>()> screens,
                                     std::function<bool()> hasInternalBattery) {
    screens_ = std::move(screens);
    hasInternalBattery_ = std::move(hasInternalBattery);
}

void MenuBarEditor::setPreviewDrag(std::optional<std::pair<ModuleID, QPointF>> drag) {
    previewDrag_ = std::move(drag);
    dragMoved();
}

std::optional<EditorDrag> MenuBarEditor::currentDrag() const {
    // A preview drag takes precedence over a live one and is reported as coming from the palette,
    // so finishing it outside the bar removes nothing.
    if (previewDrag_) {
        return EditorDrag{previewDrag_->first, EditorDrag::Source::palette, previewDrag_->second};
    }
    return liveDrag_;
}

QRectF MenuBarEditor::stageFrame() const {
    // In the editor's coordinates, the same ones a drag's location is given in; the two are
    // compared when looking for the drop slot.
    return QRectF(QPointF(stage_->mapTo(this, QPoint(0, 0))), QSizeF(stage_->size()));
}

// Leaves the drag out, so the preview scale does not change as a gap opens or an item is lifted
// from the row.
double MenuBarEditor::naturalBarWidth() const { return stage::naturalBarWidth(visible_, widths_); }

double MenuBarEditor::previewScale() const { return stage::previewScale(stageFrame().width(), naturalBarWidth()); }

// Cannot use `rowFrame()`: that needs `barSlots()`, which needs the drop index again, and the
// calls would never end. A row width of 0 breaks the circle.
std::optional<int> MenuBarEditor::dropIndex() const {
    const double scale = previewScale();
    // Only the row's right edge matters, and it does not move with the row's width.
    return stage::dropIndex(visible_, widths_, currentDrag(), stageFrame(), stage::rowFrame(stageFrame(), 0, scale),
                            scale);
}

stage::BarSlots MenuBarEditor::barSlots() const {
    return stage::barSlots(visible_, widths_, currentDrag(), dropIndex());
}

QRectF MenuBarEditor::rowFrame() const {
    return stage::rowFrame(stageFrame(), barSlots().rowWidth, previewScale());
}

bool MenuBarEditor::inBar(ModuleID module) const {
    // Looks at the cached `visible_`, which is as recent as the last `refresh()`.
    return std::find(visible_.begin(), visible_.end(), module) != visible_.end();
}

PaletteTile* MenuBarEditor::paletteTile(ModuleID module) const {
    const auto found = tiles_.find(module);
    return found == tiles_.end() ? nullptr : found->second;
}

// --- operations

void MenuBarEditor::trackDrag(const QPointF& location, ModuleID module, EditorDrag::Source source) {
    // Called for every move of the pointer; the application-wide filter is installed on the first
    // one only and stays until the drag ends.
    if (!liveDrag_) {
        watchDrag(true);
    }
    liveDrag_ = EditorDrag{module, source, location};
    dragMoved();
}

void MenuBarEditor::cancelDrag() {
    // Makes the call harmless without a live drag, so the handlers for Escape, focus loss and
    // hiding need not check. The order and the hidden set are left as they were.
    if (!liveDrag_) {
        return;
    }
    liveDrag_.reset();
    watchDrag(false);
    dragMoved();
}

void MenuBarEditor::watchDrag(bool on) {
    // Escape and the loss of the window's focus reach the application, whichever widget has the focus.
    if (on) {
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
    }
}

bool MenuBarEditor::eventFilter(QObject* watched, QEvent* event) {
    if (liveDrag_) {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                cancelDrag();
                // Swallows the key, so the Escape that cancels a drag does not reach
                // `keyPressEvent` and close the options too.
                return true;
            }
            break;
        case QEvent::ApplicationDeactivate:
        case QEvent::WindowDeactivate:
            // The filter sees events for every object in the application; only the editor's own
            // window or the application itself ends the drag. The event is then passed on.
            if (watched == window() || watched == qApp) {
                cancelDrag();
            }
            break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MenuBarEditor::keyPressEvent(QKeyEvent* event) {
    // The keypad flag is masked out, so it does not count as a modifier; Escape together with
    // Shift or Ctrl goes to the base class.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (event->key() == Qt::Key_Escape && plain && selected_) {
        event->accept();
        // Repeats are accepted but ignored. If Escape is still held after cancelling a drag, its
        // repeats arrive here and would otherwise close the options as well.
        if (!event->isAutoRepeat()) {
            setSelected(std::nullopt);
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

void MenuBarEditor::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    cancelDrag();
}

void MenuBarEditor::finishDrag() {
    const std::optional<EditorDrag> drag = currentDrag();
    if (!drag) {
        return;
    }
    // The slot depends on the current drag, so it must be read before the drag is cleared. With a
    // slot the item is placed and selected; without one an item from the bar is removed, and one
    // from the palette changes nothing.
    if (const std::optional<int> index = dropIndex()) {
        place(state_, drag->id, *index);
        setSelected(drag->id);
    } else if (drag->source == EditorDrag::Source::bar) {
        remove(drag->id);
    }
    // Only a live drag has a filter to take off. A preview drag stays until `setPreviewDrag`
    // clears it.
    if (liveDrag_) {
        liveDrag_.reset();
        watchDrag(false);
    }
    dragMoved();
}

void MenuBarEditor::remove(ModuleID module) {
    if (selected_ == module) {
        setSelected(std::nullopt);
    }
    // `toggleHidden` works both ways, so without this check removing an item that is already
    // hidden would bring it back.
    if (state_.hidden().count(module) == 0) {
        state_.toggleHidden(module);
    }
}

void MenuBarEditor::moveItem(ModuleID module, int step) {
    // Works on the state's current order, not the cached one. No target, as for a module that
    // cannot move that way, means no change.
    if (const std::optional<int> target = stage::moveTarget(state_.visibleModules(), module, step)) {
        place(state_, module, *target);
    }
}

void MenuBarEditor::select(ModuleID module) { setSelected(module); }

void MenuBarEditor::toggleSelection(ModuleID module) {
    setSelected(selected_ == module ? std::nullopt : std::optional<ModuleID>(module));
}

void MenuBarEditor::clearSelection() { setSelected(std::nullopt); }

void MenuBarEditor::setHovered(ModuleID module, bool inside) {
    const std::optional<ModuleID> before = hovered_;
    if (inside) {
        hovered_ = module;
    } else if (hovered_ == module) {
        // Only the item that is still recorded can clear the hover. If the pointer enters B before
        // the leave from A is reported, the late leave does not wipe out B.
        hovered_.reset();
    }
    if (hovered_ != before) {
        stage_->update();
    }
}

void MenuBarEditor::addToEnd(ModuleID module) {
    std::vector<ModuleID> others = state_.visibleModules();
    others.erase(std::remove(others.begin(), others.end(), module), others.end());
    // The count of the other items is one past their last index, which `place()` treats as the
    // end: with three others the index is 3, and the module goes right after the third, ahead of
    // hidden ones that follow it.
    place(state_, module, static_cast<int>(others.size()));
    setSelected(module);
}

void MenuBarEditor::tapPaletteTile(ModuleID module, bool inBar) {
    // A tap on a tile whose item is not in the bar does nothing; adding goes through `addToEnd`.
    if (inBar) {
        setSelected(module);
    }
}

void MenuBarEditor::resetMenuBar() {
    setSelected(std::nullopt);
    // The qualified name is needed because the member function of the same name hides the free
    // one. If no screen source is set, an empty list is passed and the default hidden set applies.
    kestrevane::resetMenuBar(state_, screens_ ? screens_() : std::vector<ScreenDescription>{}, hasInternalBattery_);
}

void MenuBarEditor::setSpacing(double value) {
    const std::optional<double> stored = space::spacingToStore(value);
    // No value to store means the preferences are not touched, so no change is announced.
    if (!stored) {
        return;
    }
    state_.modifyPrefs([&](Prefs& prefs) { prefs.menuBarSpacing = *stored; });
}

void MenuBarEditor::resetSpacing() {
    // Clears the stored value instead of writing the standard number, so the preference counts as
    // unset.
    state_.modifyPrefs([](Prefs& prefs) { prefs.menuBarSpacing.reset(); });
}

void MenuBarEditor::setEveryChartStyle(MenuBarChartStyle style) {
    state_.modifyPrefs([style](Prefs& prefs) {
        prefs.menuBarChartStyle = style;
        prefs.menuBarChartStyles.reset();
    });
}

// --- drawing

void MenuBarEditor::setSelected(std::optional<ModuleID> module) {
    // Selecting what is already selected neither rebuilds the card nor emits the signal, so
    // callers need not compare first.
    if (selected_ == module) {
        return;
    }
    selected_ = module;
    // Reads `selected_`, so it follows the assignment; the signal comes last, when the card
    // already matches the selection.
    rebuildCard();
    stage_->update();
    emit selectionChanged();
}

void MenuBarEditor::dragMoved() {
    repaintDrag();
    emit dragChanged();
}

void MenuBarEditor::repaintDrag() {
    // Only what a move changes is painted again: the ghost's old and new areas, the stage when the
    // drop slot or the hint changes, and a tile when its module starts or stops being dragged.
    const std::optional<EditorDrag> drag = currentDrag();
    const QRect ghost = ghost_->ghostArea();
    if (ghost != ghostArea_) {
        // Moving the overlay repaints what lay under its old and new areas.
        ghost_->setGeometry(ghost);
        ghost_->setVisible(!ghost.isEmpty());
        ghostArea_ = ghost;
    }
    if (drag) {
        ghost_->update();
    }
    // Deliberately leaves out the pointer's position: a move that stays within one drop slot gives
    // an equal look, and the stage is not repainted.
    const DragLook look{drag ? std::optional<ModuleID>(drag->id) : std::nullopt,
                        drag ? std::optional<EditorDrag::Source>(drag->source) : std::nullopt, dropIndex()};
    if (look != dragLook_) {
        stage_->repaintDragChanges();
        // A tile fades while its module is dragged, whatever the drop slot.
        if (look.module != dragLook_.module) {
            // Covers the module that was dragged before and the one dragged now. When a drag
            // starts the first is empty and gives no tile, and when it ends the second is.
            for (const std::optional<ModuleID>& faded : {dragLook_.module, look.module}) {
                if (PaletteTile* tile = faded ? paletteTile(*faded) : nullptr) {
                    tile->update();
                    tile->button()->update();
                }
            }
        }
        dragLook_ = look;
    }
}

void MenuBarEditor::scheduleRefresh() {
    // While hidden, readings only set a flag; `showEvent` then does one full refresh for all that
    // were missed.
    if (!isVisible()) {
        readingsStale_ = true; // caught up when shown
        return;
    }
    if (!refreshTimer_.isActive()) {
        refreshTimer_.start();
    }
}

bool MenuBarEditor::measureItems() {
    const stage::ItemWidths before = widths_;
    // Measures hidden modules too, because one dragged in from the palette needs its width before
    // it is in the bar.
    for (const ModuleID module : allModuleIDs()) {
        widths_[static_cast<std::size_t>(ordinal(module))] = MenuBarItemPreview::itemWidth(module, store_, state_);
    }
    return widths_ != before;
}

void MenuBarEditor::refreshReadings() {
    // A new reading changes the live previews: the stage's items, the tiles' chips, the options'
    // looks and the width estimate. Anything else repaints only when the bar or its sizes change.
    if (measureItems()) {
        refresh();
        return;
    }
    space_->refresh();
    for (const auto& [module, tile] : tiles_) {
        (void)module;
        tile->refreshChip();
    }
    if (card_ != nullptr) {
        // Used without a null check: `rebuildCard()` puts a `MenuBarItemOptions` into every card
        // it makes, and this has to stay so.
        card_->findChild<MenuBarItemOptions*>()->refresh();
    }
    stage_->invalidateItems();
    ghost_->invalidate();
}

void MenuBarEditor::refresh() {
    // This refresh covers whatever the pending timer would have done, so both the timer and the
    // stale flag are reset.
    refreshTimer_.stop();
    readingsStale_ = false;
    // The cached items and widths come first, since the geometry, the card and the drag below are
    // worked out from them.
    visible_ = state_.visibleModules();
    measureItems();
    space_->refresh();
    for (const auto& [module, tile] : tiles_) {
        (void)module;
        tile->refresh();
    }
    rebuildCard();
    stage_->invalidateItems();
    orderTabs();
    ghost_->invalidate();
    // A change to the bar during a drag can shift the drop slot with the pointer at rest, so the
    // drag's look is compared again.
    repaintDrag();
}

void MenuBarEditor::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (readingsStale_) {
        refresh();
    }
}

void MenuBarEditor::restyle() {
    environment_.theme = state_.theme();
    environment_.fonts = Fonts{state_.skin()};
    // The search goes through all levels, so it reaches the section headers inside the scrolling
    // palette.
    for (SectionHeader* header : findChildren<SectionHeader*>()) {
        header->setEnvironment(environment_);
    }
    header_->update();
    space_->restyle();
    styleHistoryScrollArea(scroll_, environment_.theme);
    scroll_->widget()->update();
    // The options card takes its fonts and colours when built.
    cardStale_ = true;
    // Comes after the card is marked stale, so that `rebuildCard()` makes a new one even though
    // the selected item is the same.
    refresh();
    update();
}

void MenuBarEditor::rebuildCard() {
    // A selected item that is no longer in the bar closes the card but stays selected, so the card
    // opens again if the item returns.
    const std::optional<ModuleID> wanted = selected_ && inBar(*selected_) ? selected_ : std::nullopt;
    if (wanted == cardModule_ && !cardStale_) {
        if (card_ != nullptr) {
            // Same item and same look: the card is updated in place, which keeps its controls and
            // the keyboard focus.
            card_->findChild<MenuBarItemOptions*>()->refresh();
        }
        return;
    }
    cardStale_ = false;
    if (card_ != nullptr) {
        // The keyboard in the card goes back to the card's item as the card closes.
        QWidget* focused = QApplication::focusWidget();
        StageItemStop* item = cardModule_ ? stage_->itemStop(*cardModule_) : nullptr;
        // Focus moves only when it is inside the closing card and the item's stop still exists and
        // is visible; after a removal there may be none.
        if (focused != nullptr && card_->isAncestorOf(focused) && item != nullptr && item->isVisible()) {
            item->setFocus(Qt::OtherFocusReason);
        }
        // The card may be the sender of what removed it (its own "Remove" or close button).
        card_->hide();
        card_->deleteLater();
        // Cleared at once, although the widget lives until the event loop deletes it, so the code
        // below and later calls treat the card as gone.
        card_ = nullptr;
        cardStops_.clear();
    }
    cardModule_ = wanted;
    if (wanted) {
        const ModuleID module = *wanted;
        auto* options = new MenuBarItemOptions(*this, module, [this, module] { remove(module); },
                                               [this] { clearSelection(); });
        card_ = new OptionsCard(*this, options, cardHolder_);
        cardHolder_->layout()->addWidget(card_);
        card_->show();
        // Read once, while the card's controls still stand together in the window's chain.
        for (QWidget* w = card_->nextInFocusChain(); w != card_; w = w->nextInFocusChain()) {
            // The focus chain is a ring through the whole window, so the walk ends when it is back
            // at the card. Only controls inside the card that accept Tab are kept.
            if (card_->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) != 0) {
                cardStops_.emplace_back(w);
            }
        }
    }
    cardHolder_->setVisible(card_ != nullptr);
    orderTabs();
}

void MenuBarEditor::orderTabs() {
    // The wanted order, with the open card's controls right after their item: for items A, B, C
    // with B's options open it is A, B, B's controls, C.
    std::vector<QWidget*> chain;
    for (const ModuleID module : state_.visibleModules()) {
        if (StageItemStop* stop = stage_->itemStop(module)) {
            chain.push_back(stop);
            if (card_ != nullptr && cardModule_ == module) {
                for (const QPointer<QWidget>& control : cardStops_) {
                    // The stops are guarded pointers, so a control deleted in the meantime reads
                    // as null and is skipped.
                    if (control != nullptr) {
                        chain.push_back(control);
                    }
                }
            }
        }
    }
    if (chain.empty()) {
        return;
    }
    // The stage stands before the controls under it in the window's chain: the items follow it.
    // Qt orders only widgets that take the focus, so it does for as long as this takes.
    stage_->setFocusPolicy(Qt::TabFocus);
    QWidget* previous = stage_;
    for (QWidget* next : chain) {
        // Sets the order pair by pair, each widget after the one before it, so `previous` has to
        // advance on every round.
        QWidget::setTabOrder(previous, next);
        previous = next;
    }
    // Back to no focus, so the stage does not become a Tab stop itself; the keyboard goes to the
    // items laid over it.
    stage_->setFocusPolicy(Qt::NoFocus);
}

void MenuBarEditor::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Keeps the ghost above the other parts after a resize.
    ghost_->raise();
}

} // namespace kestrevane
