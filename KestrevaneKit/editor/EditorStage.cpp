/*
 * Draws the preview of the menu bar with its items and a hint below it, and turns mouse input on
 * the items into selection, hover, drags and removal in the editor. Target positions come from the
 * editor's bar slots; followTargets and a timer move the drawn positions towards them. shown()
 * takes a snapshot of the resulting frames, and repaintChanges compares it with the last one to
 * repaint only what differs. Painting copies cached pictures of the fixed layers and of each item,
 * so a move does not render them again. A child widget per visible item is kept on that item's
 * frame and carries its keyboard focus.
 */
#include "editor/EditorStage.h"

#include "core/AppState.h"
#include "core/ColorOpacity.h"
#include "core/ModuleMeta.h"
#include "editor/EditorSymbols.h"
#include "editor/EditorTexts.h"
#include "editor/MenuBarEditor.h"
#include "editor/StageItemStop.h"
#include "editor/StagePainting.h"
#include "strip/MenuBarItemPreview.h"
#include "strip/MenuText.h"
#include "strip/StripInk.h"
#include "theme/GlyphPainter.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace kestrevane {

namespace {

QString hintText(stage::StageHint hint) {
    switch (hint) {
    case stage::StageHint::empty: return QString::fromUtf8(editortexts::stageEmpty);
    case stage::StageHint::idle: return QString::fromUtf8(editortexts::stageIdle);
    case stage::StageHint::releaseToPlace: return QString::fromUtf8(editortexts::stageReleaseToPlace);
    case stage::StageHint::releaseToRemove: return QString::fromUtf8(editortexts::stageReleaseToRemove);
    case stage::StageHint::dropAbove: return QString::fromUtf8(editortexts::stageDropAbove);
    }
    return {};
}

// The default covers the empty, idle and drop-above hints, which share the upward arrow.
EditorSymbol hintSymbol(stage::StageHint hint) {
    switch (hint) {
    case stage::StageHint::releaseToPlace: return EditorSymbol::checkmarkCircleFill;
    case stage::StageHint::releaseToRemove: return EditorSymbol::minusCircle;
    default: return EditorSymbol::arrowUp;
    }
}

constexpr double cornerRadius = 12;
constexpr double appLeft = 3; // the app's item in the row, unscaled

// The squares at the stage's corners, the only places where its rounded shape covers a pixel in
// part (at a whole device pixel ratio).
QRegion cornerSquares(const QSize& size) {
    const int side = static_cast<int>(cornerRadius);
    QRegion corners;
    for (const QPoint& at : {QPoint(0, 0), QPoint(size.width() - side, 0), QPoint(0, size.height() - side),
                             QPoint(size.width() - side, size.height() - side)}) {
        corners += QRect(at, QSize(side, side));
    }
    return corners;
}

// Where the border (up to two points wide, along the rounded shape) is drawn.
QRegion borderBand(const QSize& size) {
    // The ring is three points deep: up to two for the border and one to spare for its antialiased
    // edge. The corner squares add the part of the curve that bends further inwards than the ring.
    const QRect all(QPoint(0, 0), size);
    return QRegion(all).subtracted(QRegion(all.adjusted(3, 3, -3, -3))) + cornerSquares(size);
}

QPainterPath stageShape(const QRectF& bounds) {
    QPainterPath shape;
    shape.addRoundedRect(bounds, cornerRadius, cornerRadius);
    return shape;
}

} // namespace

EditorStage::EditorStage(MenuBarEditor& editor, QWidget* parent) : QWidget(parent), editor_(editor) {
    // Without tracking, move events would arrive only while a button is held, and hovering would
    // not work.
    setMouseTracking(true);
    setFixedHeight(static_cast<int>(stage::stageHeight));
    // The factory comes first: naming the widget may already ask for its accessible interface.
    installEditorStageAccessibility();
    setAccessibleName(QString::fromUtf8(editortexts::stageName));
    animation_.setInterval(16);
    connect(&animation_, &QTimer::timeout, this, &EditorStage::animationTick);
}

// For changes in what the items show or which there are. The item and hint caches must be emptied
// here because their keys hold only sizes, not content, font or colour; the fixed picture stays,
// since its key covers its look. The order matters: followTargets settles the drawn positions that
// shown() reads, and syncStops places the stops from shown_.
void EditorStage::invalidateItems() {
    items_.clear();
    hint_.reset();
    followTargets();
    shown_ = shown();
    syncStops();
    update();
}

StageItemStop* EditorStage::itemStop(ModuleID module) const {
    const auto found = stops_.find(module);
    return found == stops_.end() ? nullptr : found->second;
}

// Matches the focus stops to the visible modules: removes those whose item has gone, handing on
// the focus, then creates the missing ones and places them all. stopOrder_ keeps the previous
// order until the end, because the search for an heir needs to know where the removed item stood.
void EditorStage::syncStops() {
    const std::vector<ModuleID> visible = editor_.state().visibleModules();
    const auto inBar = [&visible](ModuleID module) {
        return std::find(visible.begin(), visible.end(), module) != visible.end();
    };
    for (auto it = stops_.begin(); it != stops_.end();) {
        if (inBar(it->first)) {
            ++it;
            continue;
        }
        StageItemStop* gone = it->second;
        // Taken out of the map before the focus moves, so the search below cannot find the stop
        // that is going away.
        it = stops_.erase(it);
        if (gone->hasFocus()) {
            // The item that took its place, else the one before it; with none left, whatever
            // follows in the window's Tab order.
            const auto at = std::find(stopOrder_.begin(), stopOrder_.end(), gone->module());
            StageItemStop* heir = nullptr;
            // Searches to the right first, then to the left. With the old order A, B, C, removing
            // B gives the focus to C, and removing C gives it to B. A module without a stop yields
            // null and the search goes on. If the removed module is not in the old order, the
            // search runs backwards from the end.
            for (auto next = at == stopOrder_.end() ? at : std::next(at); next != stopOrder_.end() && heir == nullptr; ++next) {
                heir = inBar(*next) ? itemStop(*next) : nullptr;
            }
            for (auto before = at; before != stopOrder_.begin() && heir == nullptr;) {
                --before;
                heir = inBar(*before) ? itemStop(*before) : nullptr;
            }
            if (heir != nullptr) {
                heir->setFocus(Qt::OtherFocusReason);
            }
        }
        // The stop may be the receiver of the key that took its item out (Delete).
        gone->hide();
        gone->deleteLater();
    }
    for (const ModuleID module : visible) {
        if (stops_.count(module) == 0) {
            auto* stop = new StageItemStop(editor_, module, this);
            stops_[module] = stop;
            // A child created after its parent was shown stays hidden until it is shown
            // explicitly.
            stop->show();
        }
    }
    stopOrder_ = visible;
    placeStops();
}

// Reads shown_, so the snapshot must be current before this is called. Frames are rounded outwards
// to whole pixels, as widget geometry has no fractions.
void EditorStage::placeStops() {
    for (const auto& [module, stop] : stops_) {
        const auto drawn = shown_.items.find(module);
        // The item being dragged has no place on the stage: its stop stays where it was.
        if (drawn != shown_.items.end()) {
            stop->setGeometry(drawn->second.toAlignedRect());
        }
    }
}

// The lighter counterpart of invalidateItems, for when only positions, the gap or the hint change:
// cached pictures and the set of stops are kept. Targets are followed first so that the comparison
// sees the new positions.
void EditorStage::repaintDragChanges() {
    followTargets();
    repaintChanges();
}

// drawn_ holds offsets from the row's right end, so adding the row's width turns one back into a
// left edge: -50 in a row 200 wide is 150. A module without a drawn position uses its slot, and
// must then be in the layout, since at() throws otherwise.
double EditorStage::drawnLeft(ModuleID module, const stage::BarSlots& layout) const {
    const auto drawn = drawn_.find(module);
    return drawn == drawn_.end() ? layout.lefts.at(module) : drawn->second + layout.rowWidth;
}

QRectF EditorStage::hintArea() const {
    return QRectF(0, stage::barHeight, width(), height() - stage::barHeight);
}

// Computes where everything belongs now, in the stage's coordinates, without changing any state.
// Selection and hover are not recorded, so a change of either has to be repainted by other means.
EditorStage::Shown EditorStage::shown() const {
    Shown now;
    const stage::BarSlots layout = editor_.barSlots();
    const stage::ItemWidths& widths = editor_.itemWidths();
    const double s = editor_.previewScale();
    // The row's frame is in the editor's coordinates; subtracting the stage's origin there brings
    // it into the stage's own.
    const QRectF row = editor_.rowFrame().translated(-QPointF(mapTo(&editor_, QPoint(0, 0))));
    // Lefts and widths are in unscaled row units, while the row's own corner is already in stage
    // coordinates. With the row at 100 and a scale of 1.5, a left of 40 lands at 160.
    const auto frame = [&](double left, ModuleID module) {
        return QRectF(row.left() + left * s, row.top(), stage::widthOf(widths, module) * s, stage::rowHeight * s);
    };
    // The app's item sits at the row's left end, which moves when a gap opens or closes.
    now.app = frame(appLeft, ModuleID::app);
    for (const auto& [module, target] : layout.lefts) {
        (void)target;
        now.items[module] = frame(drawnLeft(module, layout), module);
    }
    const std::optional<EditorDrag> drag = editor_.currentDrag();
    const std::optional<int> drop = editor_.dropIndex();
    // The gap is as wide as the dragged item. With no open gap the frame stays empty, which
    // difference() counts as no pixels.
    if (drag && layout.gapOpen) {
        now.gap = frame(drawnGap_ ? *drawnGap_ + layout.rowWidth : layout.gapEdge, drag->id);
    }
    now.hint = stage::stageHint(drag, drop, !editor_.state().visibleModules().empty());
    now.dropping = drop.has_value();
    return now;
}

QRegion EditorStage::difference(const Shown& before, const Shown& after) const {
    // A frame's pixels, grown by one for the antialiased edges of the selection's frame and the
    // gap's. Frames are compared exactly: a move of less than a pixel samples the item anew.
    const auto pixels = [](const QRectF& frame) {
        // An empty frame must be caught before it is grown, or a missing gap would damage a small
        // square at the origin.
        return frame.isEmpty() ? QRect() : frame.toAlignedRect().adjusted(-1, -1, 1, 1);
    };
    QRegion damage;
    // Running both ways catches all three cases: an item that left is found in the first pass, one
    // that arrived in the second, and one that moved in both, which adds its old and its new
    // place.
    for (const Shown* one : {&before, &after}) {
        const Shown& other = one == &before ? after : before;
        for (const auto& [module, frame] : one->items) {
            const auto found = other.items.find(module);
            if (found == other.items.end() || found->second != frame) {
                damage += pixels(frame);
            }
        }
    }
    for (const auto& [was, is] : {std::pair(before.app, after.app), std::pair(before.gap, after.gap)}) {
        if (was != is) {
            damage += pixels(was);
            damage += pixels(is);
        }
    }
    if (before.hint != after.hint) {
        damage += hintArea().toAlignedRect();
    }
    // Starting or ending a drop changes the border's colour and width, but not what lies inside
    // it.
    if (before.dropping != after.dropping) {
        damage += borderBand(size());
    }
    return damage;
}

// The damage and the moved flag are taken before shown_ is replaced, as both compare against the
// old snapshot. placeStops comes after, as it reads the new one.
void EditorStage::repaintChanges() {
    Shown now = shown();
    const QRegion damage = difference(shown_, now);
    const bool moved = now.items != shown_.items;
    shown_ = std::move(now);
    if (moved) {
        placeStops();
    }
    if (!damage.isEmpty()) {
        update(damage);
    }
}

void EditorStage::paintFixed(QPainter& painter) const {
    const ViewEnvironment& env = editor_.environment();
    const bool dark = env.isDark();
    const QRectF bounds = rect();
    painter.fillRect(bounds, stageGradient(bounds, dark));
    // The bar: the app's mark and the controls glyph (the items are drawn over it).
    const QRectF bar(0, 0, bounds.width(), stage::barHeight);
    painter.fillRect(bar, stageBarColor(dark));
    const QColor primary = dark ? QColor(Qt::white) : QColor(Qt::black);
    paintAppGlyph(painter, QRectF(stage::markLeading - 2.5, (stage::barHeight - 19) / 2, 19, 19), env.theme.accent,
                  dark);
    const QRectF controls(bounds.width() - stage::controlsGlyphPadding - stage::controlsGlyphWidth, 0,
                          stage::controlsGlyphWidth, stage::barHeight);
    // Saved and restored so that the lower opacity does not carry over to the border, which is
    // drawn with the same painter.
    painter.save();
    painter.setOpacity(0.8);
    paintEditorSymbol(painter, controls, EditorSymbol::controls, 12, primary);
    painter.restore();
}

// Measures the hint once and keeps the result while the hint and the stage's width stay the same.
// Font and ink are not compared, so a change of look takes effect after hint_ is reset, as
// invalidateItems does. The returned reference holds until the next reset or new layout.
const EditorStage::HintLayout& EditorStage::hintLayout(stage::StageHint hint) {
    if (hint_ && hint_->hint == hint && hint_->width == width()) {
        return *hint_;
    }
    const ViewEnvironment& env = editor_.environment();
    const bool dragStyle = hint != stage::StageHint::empty && hint != stage::StageHint::idle;
    HintLayout placed;
    placed.hint = hint;
    placed.width = width();
    placed.font = env.fonts.label(dragStyle ? 11.5 : 11, dragStyle ? QFont::DemiBold : QFont::Medium);
    placed.ink = withOpacity(env.isDark() ? QColor(Qt::white) : QColor::fromRgbF(0.08f, 0.08f, 0.08f),
                             dragStyle ? 0.95 : 0.82);
    const double symbolSize = dragStyle ? 11.5 : 11;
    const double textWidth = QFontMetricsF(placed.font).horizontalAdvance(hintText(hint));
    const QRectF area = hintArea();
    // Centres symbol, space and text as one block. With the centre at 240, a symbol of 11 and a
    // text of 200, the block is 216 wide, starts at 132, and its text starts at 148.
    const double left = area.center().x() - (symbolSize + 5 + textWidth) / 2;
    placed.symbol = QRectF(left, area.top(), symbolSize, area.height());
    placed.text = QRectF(left + symbolSize + 5, area.top(), textWidth + 2, area.height());
    // Grown for antialiasing and the glyphs' overhang.
    placed.reach = (placed.symbol | placed.text).toAlignedRect().adjusted(-4, 0, 4, 0);
    hint_ = std::move(placed);
    return *hint_;
}

void EditorStage::paintBorder(QPainter& painter, bool dropping) const {
    const ViewEnvironment& env = editor_.environment();
    const double borderWidth = dropping ? 2 : 1;
    painter.setPen(QPen(dropping ? env.theme.accent : env.theme.hair, borderWidth));
    painter.setBrush(Qt::NoBrush);
    // A pen paints half its width on either side of the path, so the path moves in by that half to
    // keep the stroke inside the widget. The radius shrinks equally: a border 2 wide follows
    // radius 11 and its outer edge keeps 12.
    const double inset = borderWidth / 2;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), cornerRadius - inset,
                            cornerRadius - inset);
}

// Rebuilds the picture only when something in the key differs. Whatever paintFixed or paintBorder
// comes to depend on must also be in the key, or an outdated picture would be drawn.
const QPixmap& EditorStage::fixedPicture(double deviceRatio, bool dropping) {
    const ViewEnvironment& env = editor_.environment();
    const FixedKey key{size(), deviceRatio, env.isDark(), env.theme.accent.rgba(), env.theme.hair.rgba(), dropping};
    if (fixed_.isNull() || key != fixedKey_) {
        QPixmap picture(QSize(static_cast<int>(std::ceil(width() * deviceRatio)),
                              static_cast<int>(std::ceil(height() * deviceRatio))));
        picture.setDevicePixelRatio(deviceRatio);
        // A new pixmap has undefined content, and the corners outside the rounded shape must stay
        // transparent.
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipPath(stageShape(rect()));
        paintFixed(painter);
        // The border lies over the fixed layers only: the items and the hint keep clear of it.
        painter.setClipping(false);
        paintBorder(painter, dropping);
        // The painter has to let go of the pixmap before the pixmap is moved into the cache.
        painter.end();
        fixed_ = std::move(picture);
        fixedKey_ = key;
    }
    return fixed_;
}

// Width is in row units, so an item 40 wide at scale 1.5 and device ratio 2 gets 120 pixels. The
// key knows nothing of the module's reading or look; invalidateItems must empty the cache when
// these change.
const QImage& EditorStage::itemImage(ModuleID module, double width, double scale, double deviceRatio) {
    CachedItem& cached = items_[module];
    if (cached.image.isNull() || cached.width != width || cached.scale != scale || cached.deviceRatio != deviceRatio) {
        // Drawn exactly as the row draws it: the painter scaled by the row's scale on the device's ratio.
        const QSize pixels(std::max(1, static_cast<int>(std::ceil(width * scale * deviceRatio))),
                           std::max(1, static_cast<int>(std::ceil(stage::rowHeight * scale * deviceRatio))));
        cached.image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        cached.image.setDevicePixelRatio(deviceRatio);
        cached.image.fill(Qt::transparent);
        QPainter painter(&cached.image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        MenuBarItemPreview::paint(painter, QRectF(0, 0, width, stage::rowHeight), module, editor_.store(),
                                  editor_.state(), std::nullopt, std::nullopt, true);
        cached.width = width;
        cached.scale = scale;
        cached.deviceRatio = deviceRatio;
    }
    return cached.image;
}

// Brings the set of drawn positions in line with the current slots and decides whether the timer
// has to run. It does not move an item towards its goal unless it snaps; the gradual steps are
// animationTick's.
void EditorStage::followTargets() {
    // Positions are kept from the row's right end: the row is laid against the controls glyph, so
    // an item right of an opening gap stays where it is on screen.
    const stage::BarSlots target = editor_.barSlots();
    // If an opening gap widens the row from 200 to 240, an item right of it goes from left 150 to
    // 190, and its offset stays -50, so it does not move. One left of it at 60 goes from -140 to
    // -180 and slides 40 to the left.
    const auto fromEnd = [&target](double x) { return x - target.rowWidth; };
    const std::optional<double> gap =
        target.gapOpen ? std::optional<double>(fromEnd(target.gapEdge)) : std::nullopt;
    bool moving = false;
    std::map<ModuleID, double> next;
    for (const auto& [module, x] : target.lefts) {
        const auto found = drawn_.find(module);
        // A new item starts at its goal instead of sliding in, and one no longer in the row is
        // dropped, because the new map is built from the targets.
        next[module] = found == drawn_.end() ? fromEnd(x) : found->second;
        moving = moving || std::abs(next[module] - fromEnd(x)) > 0.25;
    }
    drawn_ = std::move(next);
    // A gap that has just opened appears at its goal, and one that closed vanishes at once. Only a
    // gap that was open before and still is keeps its drawn place and slides.
    if (!gap || !drawnGap_) {
        drawnGap_ = gap;
    }
    moving = moving || (gap && std::abs(*drawnGap_ - *gap) > 0.25);
    // With reduced motion or while hidden, everything jumps to its goal and the timer stops.
    if (editor_.environment().reduceMotion || !isVisible()) {
        for (auto& [module, x] : drawn_) {
            x = fromEnd(target.lefts.at(module));
        }
        drawnGap_ = gap;
        moving = false;
    }
    // The clock starts together with the timer. An animation already running is left alone, since
    // restarting it would discard the time since the last tick.
    if (moving && !animation_.isActive()) {
        animationClock_.start();
        animation_.start();
    } else if (!moving) {
        animation_.stop();
    }
}

// Moves each position part of the way to its goal and repaints. Stopping is left to followTargets,
// which the resulting paint event calls and which ends the timer once everything is within 0.25 of
// its goal.
void EditorStage::animationTick() {
    // A critically damped approach with a response of about 0.22 s.
    const double dt = std::min(animationClock_.restart() / 1000.0, 0.05);
    // The share of the distance that remains after this tick. At 16 ms it is about 0.75, so an
    // item 40 away is then about 30 away. Being exponential in time, the motion has the same speed
    // at uneven ticks.
    const double keep = std::exp(-dt / 0.055);
    const stage::BarSlots target = editor_.barSlots();
    for (auto& [module, x] : drawn_) {
        const auto found = target.lefts.find(module);
        // A module that has left the row since the last followTargets has no goal and stays put
        // until that call drops it.
        if (found != target.lefts.end()) {
            const double goal = found->second - target.rowWidth;
            x = goal + (x - goal) * keep;
        }
    }
    if (drawnGap_ && target.gapOpen) {
        const double goal = target.gapEdge - target.rowWidth;
        drawnGap_ = goal + (*drawnGap_ - goal) * keep;
    }
    repaintChanges();
}

QSize EditorStage::sizeHint() const { return QSize(480, static_cast<int>(stage::stageHeight)); }
QSize EditorStage::minimumSizeHint() const { return QSize(160, static_cast<int>(stage::stageHeight)); }

// The point is rounded to whole units before mapping, so drag locations sent from here have no
// fraction.
QPointF EditorStage::toEditor(const QPointF& point) const { return mapTo(&editor_, point.toPoint()); }

// The item's resting place from the slots, not its animated one: while items slide, hit testing
// already goes by where they will end up.
std::optional<QRectF> EditorStage::itemRect(ModuleID module) const {
    const stage::BarSlots bar = editor_.barSlots();
    const auto found = bar.lefts.find(module);
    if (found == bar.lefts.end()) {
        return std::nullopt;
    }
    const QRectF row = editor_.rowFrame().translated(-QPointF(mapTo(&editor_, QPoint(0, 0))));
    const double s = editor_.previewScale();
    return QRectF(row.left() + found->second * s, row.top(), stage::widthOf(editor_.itemWidths(), module) * s,
                  stage::rowHeight * s);
}

// Takes a point in the stage's coordinates and gives nothing for one beside the items, which the
// callers treat as empty space.
std::optional<ModuleID> EditorStage::itemAt(const QPointF& point) const {
    for (const auto& [module, slot] : editor_.barSlots().lefts) {
        (void)slot;
        const std::optional<QRectF> rect = itemRect(module);
        if (rect && rect->contains(point)) {
            return module;
        }
    }
    return std::nullopt;
}

void EditorStage::paintEvent(QPaintEvent* event) {
    // Positions catch up with a change that reached no repaint of its own (a resize during a drag).
    followTargets();
    // Damage found here is queued for a further paint event, so places outside the present region
    // catch up too. It also moves the stops to the new frames.
    if (shown() != shown_) {
        repaintChanges();
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ViewEnvironment& env = editor_.environment();
    const bool dark = env.isDark();
    const QRectF bounds = rect();
    const QRegion damage = event->region();
    const double deviceRatio = targetPixelRatio(painter);
    const QPainterPath shape = stageShape(bounds);

    // The fixed layers and the border, copied from their picture (its rounded edge composed with
    // what lies under the stage once, rather than layer by layer).
    const std::optional<int> drop = editor_.dropIndex();
    // Drawn before the clip is set because the picture already has its rounded, antialiased edge;
    // clipping would affect that edge a second time.
    painter.drawPixmap(QPointF(0, 0), fixedPicture(deviceRatio, drop.has_value()));
    painter.setClipPath(shape);

    // The items, and the gap a drag opens, where the damage reaches them.
    const QColor primary = dark ? QColor(Qt::white) : QColor(Qt::black);
    const std::optional<EditorDrag> drag = editor_.currentDrag();
    const stage::BarSlots layout = editor_.barSlots();
    const stage::ItemWidths& widths = editor_.itemWidths();
    const double s = editor_.previewScale();
    const QRectF row = editor_.rowFrame().translated(-QPointF(mapTo(&editor_, QPoint(0, 0))));
    painter.save();
    painter.translate(row.topLeft());
    painter.scale(s, s);
    const double appWidth = stage::widthOf(widths, ModuleID::app);
    // Maps an item from row units to stage pixels and grows it by one, the same margin as in
    // difference(), so that an item is redrawn wherever its damage was recorded.
    const auto damaged = [&](const QRectF& item) {
        return damage.intersects(
            QRectF(row.left() + item.left() * s, row.top() + item.top() * s, item.width() * s, item.height() * s)
                .toAlignedRect()
                .adjusted(-1, -1, 1, 1));
    };
    const QRectF app(appLeft, 0, appWidth, stage::rowHeight);
    if (damaged(app)) {
        painter.drawImage(app, itemImage(ModuleID::app, appWidth, s, deviceRatio));
    }
    for (const auto& [module, target] : layout.lefts) {
        (void)target;
        const QRectF item(drawnLeft(module, layout), 0, stage::widthOf(widths, module), stage::rowHeight);
        if (!damaged(item)) {
            continue;
        }
        const auto chrome = [&item] {
            QPainterPath path;
            path.addRoundedRect(item, 6, 6);
            return path;
        };
        // Selection takes precedence: a selected item under the pointer shows no hover tint.
        if (editor_.selected() == module) {
            painter.fillPath(chrome(), withOpacity(env.theme.accent, 0.28));
            painter.setPen(QPen(env.theme.accent, 1.5));
            painter.setBrush(Qt::NoBrush);
            // Inset by half of the 1.5 pen, with the radius reduced from 6 to 5.25, so the frame's
            // outer edge matches the filled shape.
            painter.drawRoundedRect(item.adjusted(0.75, 0.75, -0.75, -0.75), 5.25, 5.25);
        } else if (editor_.hovered() == module) {
            painter.fillPath(chrome(), withOpacity(primary, dark ? 0.14 : 0.1));
        }
        painter.drawImage(item, itemImage(module, item.width(), s, deviceRatio));
    }
    if (drag && layout.gapOpen) {
        const QRectF gap(drawnGap_ ? *drawnGap_ + layout.rowWidth : layout.gapEdge, 0, stage::widthOf(widths, drag->id), stage::rowHeight);
        if (damaged(gap)) {
            QPainterPath placeholder;
            placeholder.addRoundedRect(gap, 6, 6);
            painter.fillPath(placeholder, withOpacity(env.theme.accent, 0.22));
            QPen dashed(env.theme.accent, 1.5);
            // Dash lengths count in pen widths, so dividing by 1.5 gives dashes of 3 and spaces of
            // 2 in row units.
            dashed.setDashPattern({3 / 1.5, 2 / 1.5});
            painter.setPen(dashed);
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(gap.adjusted(0.75, 0.75, -0.75, -0.75), 5.25, 5.25);
        }
    }
    // Returns to unscaled stage coordinates for the hint; the rounded clip was set before the save
    // and stays in force.
    painter.restore();

    // The hint below the bar, where the damage reaches its symbol and text.
    const stage::StageHint hint = stage::stageHint(drag, drop, !editor_.state().visibleModules().empty());
    const HintLayout& placed = hintLayout(hint);
    if (damage.intersects(placed.reach)) {
        paintEditorSymbol(painter, placed.symbol, hintSymbol(hint), placed.symbol.width(), placed.ink);
        painter.setFont(placed.font);
        painter.setPen(placed.ink);
        painter.drawText(placed.text, Qt::AlignVCenter | Qt::AlignLeft, hintText(hint));
    }
}

// Only remembers the item and the place. Whether this is a click or a drag is decided by the later
// moves and the release.
void EditorStage::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressed_ = itemAt(event->position());
    pressAt_ = event->position();
    dragging_ = false;
}

void EditorStage::mouseMoveEvent(QMouseEvent* event) {
    if (pressed_ && (!(event->buttons() & Qt::LeftButton) || (dragging_ && !editor_.dragging()))) {
        // The release went elsewhere (the pointer's grab was lost), or the drag was ended under
        // the pointer (Escape, the editor hidden): this press is over.
        pressed_.reset();
        if (dragging_) {
            dragging_ = false;
            // Called even if the editor has already ended the drag itself; clearing dragging_
            // first means this press does so once.
            editor_.cancelDrag();
        }
    }
    if (pressed_ && (event->buttons() & Qt::LeftButton)) {
        const QPointF delta = event->position() - pressAt_;
        // Once the threshold is passed the drag goes on even if the pointer returns to its start.
        // The distance is measured in a straight line, so 3 across and 4 down count as 5.
        if (dragging_ || std::hypot(delta.x(), delta.y()) >= stage::dragThreshold) {
            dragging_ = true;
            editor_.trackDrag(toEditor(event->position()), *pressed_, EditorDrag::Source::bar);
        }
        // Hover is left unchanged while an item is held.
        return;
    }
    const std::optional<ModuleID> under = itemAt(event->position());
    // The old item's hover is taken back before the new one's is set, and also when the pointer is
    // over no item.
    if (editor_.hovered() && editor_.hovered() != under) {
        editor_.setHovered(*editor_.hovered(), false);
    }
    if (under) {
        editor_.setHovered(*under, true);
    }
}

// Ends the press as a drop or a click. A click goes to the item that was pressed, wherever the
// release falls, as long as the drag threshold was not reached.
void EditorStage::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const ModuleID module = *pressed_;
    pressed_.reset();
    if (dragging_) {
        dragging_ = false;
        // A drag the editor has ended meanwhile, as with Escape, is neither finished nor taken for
        // a click.
        if (editor_.dragging()) {
            editor_.finishDrag();
        }
        return;
    }
    editor_.toggleSelection(module);
}

void EditorStage::leaveEvent(QEvent*) {
    if (editor_.hovered()) {
        editor_.setHovered(*editor_.hovered(), false);
    }
}

// The menu belongs to the given parent. The stage is the context of both actions, so they are
// disconnected if it is destroyed before the menu.
QMenu* EditorStage::createContextMenu(ModuleID module, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->addAction(menuText(QString::fromUtf8(editortexts::changeLook)), this, [this, module] { editor_.select(module); });
    menu->addAction(menuText(QString::fromUtf8(editortexts::removeFromMenuBar)), this, [this, module] { editor_.remove(module); });
    return menu;
}

void EditorStage::contextMenuEvent(QContextMenuEvent* event) {
    const std::optional<ModuleID> module = itemAt(event->pos());
    if (!module) {
        return;
    }
    QMenu* menu = createContextMenu(*module, this);
    // popup() returns at once, so the menu deletes itself on closing; otherwise each one would
    // remain as a child of the stage.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

bool EditorStage::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (const std::optional<ModuleID> module = itemAt(help->pos())) {
            QToolTip::showText(help->globalPos(), meta(*module).name + QString::fromUtf8(editortexts::itemTooltipSuffix),
                               this);
        } else {
            QToolTip::hideText();
            // An ignored tooltip event passes on to the parent widget, which may then show a
            // tooltip of its own.
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

} // namespace kestrevane
