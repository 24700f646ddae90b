/*
 * Draws a palette tile with its live chip, name, description and add or remove button, and turns
 * mouse input on it into editor calls. The editor owns the truth: both widgets ask it whether the
 * module is in the bar and whether it is being dragged, and keep only the state of the current
 * press. A press becomes either a drag, once the pointer has moved far enough, or a tap on
 * release. After the bar changes, refresh must run to bring texts, tooltips and the button's size
 * up to date.
 */
#include "editor/PaletteTile.h"

#include "core/AppState.h"
#include "core/ColorOpacity.h"
#include "core/Luminance.h"
#include "core/ModuleMeta.h"
#include "editor/EditorSymbols.h"
#include "editor/EditorTexts.h"
#include "editor/MenuBarEditor.h"
#include "editor/StagePainting.h"
#include "strip/StripInk.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace kestrevane {

namespace {

constexpr double pad = 10;
// Comes to 44, the shared top of the name and the button; the description follows below the name.
constexpr double detailTop = pad + 26 + 8;


// The text wrapped at spaces into at most two lines of `width`, the second elided when more is left.
QStringList twoLines(const QString& text, const QFontMetricsF& metrics, double width) {
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList lines;
    QString line;
    int index = 0;
    for (; index < words.size(); ++index) {
        const QString candidate = line.isEmpty() ? words[index] : line + QLatin1Char(' ') + words[index];
        // The first word is taken even when it is too wide, so the loop always advances and the
        // elision below shortens it. On a break, index points at the first word that did not fit.
        if (!line.isEmpty() && metrics.horizontalAdvance(candidate) > width) {
            break;
        }
        line = candidate;
    }
    lines << metrics.elidedText(line, Qt::ElideRight, width);
    // All remaining words go into the second line, and the elision cuts what exceeds the width.
    // Empty text skips this and yields one empty line.
    if (index < words.size()) {
        lines << metrics.elidedText(QStringList(words.mid(index)).join(QLatin1Char(' ')), Qt::ElideRight, width);
    }
    return lines;
}

} // namespace

TileButton::TileButton(MenuBarEditor& editor, ModuleID module, QWidget* parent)
    : QAbstractButton(parent), editor_(editor), module_(module) {
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Membership is read at the moment of the click, so the action is right even if the bar
        // changed since the last refresh.
        if (editor_.inBar(module_)) {
            editor_.remove(module_);
        } else {
            editor_.addToEnd(module_);
        }
    });
    refresh();
}

void TileButton::refresh() {
    const bool in = editor_.inBar(module_);
    const QString name = meta(module_).name;
    // The text must be set before sizeHint is used further down, because the capsule's width is
    // measured from it.
    setText(QString::fromUtf8(in ? editortexts::added : editortexts::add));
    setToolTip(QString::fromUtf8(in ? editortexts::addedTooltip : editortexts::addTooltip));
    setAccessibleName(in ? QString::fromUtf8(editortexts::removePrefix) + name + QString::fromUtf8(editortexts::removeSuffix)
                         : QString::fromUtf8(editortexts::addPrefix) + name + QString::fromUtf8(editortexts::addSuffix));
    // The window's keyboard focus ring follows the capsule.
    setProperty("focusRingRadius", sizeHint().height() / 2);
    updateGeometry();
    update();
}

QSize TileButton::sizeHint() const {
    const QFontMetricsF metrics(editor_.environment().fonts.label(10.5, QFont::DemiBold));
    // Left margin 8, symbol 10, gap 4, text, right margin 8. The first three make the 22 where
    // paintEvent starts the text, so change them together. A text 20.3 wide needs 50.3 and rounds
    // up to 51, which avoids clipping.
    const double width = 8 + 10 + 4 + metrics.horizontalAdvance(text()) + 8;
    return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(metrics.height() + 6)));
}

void TileButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme& theme = editor_.environment().theme;
    const bool in = editor_.inBar(module_);
    const QColor fill = in ? withOpacity(theme.good, 0.14) : theme.accent;
    // Keeps the text readable on the accent: a luminance of 0.6 takes the theme's ink for accents,
    // 0.3 takes white.
    const QColor ink = in ? theme.good : (relativeLuminance(theme.accent) > 0.45 ? Theme::inkOnAccent() : QColor(Qt::white));
    const QRectF bounds = QRectF(rect());
    const std::optional<EditorDrag> drag = editor_.currentDrag();
    if (drag && drag->id == module_) {
        painter.setOpacity(0.4); // faded with its tile
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    paintEditorSymbol(painter, QRectF(8, 0, 10, bounds.height()), in ? EditorSymbol::checkmark : EditorSymbol::plus, 9,
                      ink);
    painter.setFont(editor_.environment().fonts.label(10.5, QFont::DemiBold));
    painter.setPen(ink);
    painter.drawText(QRectF(22, 0, bounds.width() - 22, bounds.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

PaletteTile::PaletteTile(MenuBarEditor& editor, ModuleID module, QWidget* parent)
    : QWidget(parent), editor_(editor), module_(module) {
    setFixedHeight(tileHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Has to exist before refresh, which updates, sizes and places it.
    button_ = new TileButton(editor_, module_, this);
    setAccessibleName(meta(module_).name);
    refresh();
}

void PaletteTile::refresh() {
    const QString name = meta(module_).name;
    const bool in = editor_.inBar(module_);
    setToolTip(in ? name + QString::fromUtf8(editortexts::tileInBarSuffix)
                  : QString::fromUtf8(editortexts::tileDragPrefix) + name + QString::fromUtf8(editortexts::tileDragSuffix));
    setAccessibleDescription(meta(module_).desc);
    // The button's texts change first, then its size, then its position. No layout manages it, so
    // without the move a new width would shift its right edge.
    button_->refresh();
    button_->resize(button_->sizeHint());
    button_->move(width() - static_cast<int>(pad) - button_->width(), static_cast<int>(detailTop));
    update();
}

void PaletteTile::refreshChip() {
    // Repaints just the chip's area, using the same origin and size as paintEvent. The aligned
    // rectangle rounds outwards, so partly covered edge pixels are included.
    update(QRectF(QPointF(pad, pad), chipSize(stage::widthOf(editor_.itemWidths(), module_))).toAlignedRect());
}

void PaletteTile::resizeEvent(QResizeEvent*) {
    button_->resize(button_->sizeHint());
    // Pins the button's right edge 10 px inside the tile: a tile 200 wide and a button 51 wide
    // give x = 139.
    button_->move(width() - static_cast<int>(pad) - button_->width(), static_cast<int>(detailTop));
}

void PaletteTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ViewEnvironment& env = editor_.environment();
    const std::optional<EditorDrag> drag = editor_.currentDrag();
    if (drag && drag->id == module_) {
        painter.setOpacity(0.4);
    }
    const QRectF bounds = QRectF(rect());
    QPainterPath shape;
    // The half-pixel inset centres the 1 px outline on whole pixels, so it stays sharp and is not
    // cut off at the widget's edge.
    shape.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(shape, withOpacity(env.theme.tile, editor_.inBar(module_) ? 0.3 : 0.62));
    painter.setPen(QPen(env.theme.hair, 1));
    painter.drawPath(shape);

    const QSizeF chip = chipSize(stage::widthOf(editor_.itemWidths(), module_));
    paintChip(painter, QRectF(QPointF(pad, pad), chip), module_, editor_.store(), editor_.state(), env.isDark(), 0.9);
    paintEditorSymbol(painter, QRectF(bounds.width() - pad - 12, pad, 12, chip.height()), EditorSymbol::handle, 10,
                      withOpacity(env.theme.sub, 0.6));

    // What the two margins, the button and a gap of 4 leave over: 200 - 20 - 51 - 4 = 125. A very
    // narrow tile gives 0 instead of a negative width.
    const double textWidth = std::max(0.0, bounds.width() - 2 * pad - button_->width() - 4);
    const QFont nameFont = env.fonts.label(12, QFont::DemiBold);
    const QFontMetricsF nameMetrics(nameFont);
    painter.setFont(nameFont);
    painter.setPen(env.theme.text);
    painter.drawText(QRectF(pad, detailTop, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignTop,
                     nameMetrics.elidedText(meta(module_).name, Qt::ElideRight, textWidth));
    const QFont descFont = env.fonts.label(10.5);
    const QFontMetricsF descMetrics(descFont);
    painter.setFont(descFont);
    painter.setPen(env.theme.sub);
    double y = detailTop + nameMetrics.height() + 1;
    for (const QString& line : twoLines(meta(module_).desc, descMetrics, textWidth)) {
        painter.drawText(QRectF(pad, y, textWidth, descMetrics.height()), Qt::AlignLeft | Qt::AlignTop, line);
        y += descMetrics.height();
    }
}

void PaletteTile::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A press only records where it began; whether it is a tap or a drag is settled by the later
    // move and release events.
    pressed_ = true;
    dragging_ = false;
    pressAt_ = event->position();
}

void PaletteTile::mouseMoveEvent(QMouseEvent* event) {
    if (pressed_ && (!(event->buttons() & Qt::LeftButton) || (dragging_ && !editor_.dragging()))) {
        // The release went elsewhere (the pointer's grab was lost), or the drag was ended under
        // the pointer (Escape, the editor hidden): this press is over.
        pressed_ = false;
        if (dragging_) {
            dragging_ = false;
            editor_.cancelDrag();
        }
    }
    if (!pressed_) {
        return;
    }
    const QPointF delta = event->position() - pressAt_;
    // Distance is measured in a straight line, so a move of 3 across and 4 down counts as 5. Once
    // dragging_ is set the threshold no longer applies, and going back to the starting point keeps
    // the drag alive.
    if (dragging_ || std::hypot(delta.x(), delta.y()) >= stage::dragThreshold) {
        dragging_ = true;
        // The editor receives the position in its own coordinates, not the tile's.
        editor_.trackDrag(mapTo(&editor_, event->position().toPoint()), module_, EditorDrag::Source::palette);
    }
}

void PaletteTile::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Cleared before the editor is called, so the press is already over when the drop or tap takes
    // effect.
    pressed_ = false;
    if (dragging_) {
        dragging_ = false;
        // A drag that the editor has already ended is not dropped, and it does not fall through to
        // a tap either.
        if (editor_.dragging()) {
            editor_.finishDrag();
        }
        return;
    }
    // Reached only when the press never became a drag; the editor is told whether the module is in
    // the bar at this moment.
    editor_.tapPaletteTile(module_, editor_.inBar(module_));
}

} // namespace kestrevane
