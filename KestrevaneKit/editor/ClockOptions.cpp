/*
 * Builds the clock settings panel: selectable layout cells that paint a sample of the clock, and
 * checkboxes for its details. A click or toggle writes the preferences through the editor's state,
 * and refresh reads that state back into the controls. ClockOptions::refresh passes on to each
 * cell, which caches its texts and width for paintEvent. After the constructors, refresh has to be
 * called again for a change to show fully.
 */
#include "editor/ClockOptions.h"

#include "core/AppState.h"
#include "core/ClockFormatter.h"
#include "core/ColorOpacity.h"
#include "core/MetricStore.h"
#include "editor/AdaptiveGrid.h"
#include "editor/EditorTexts.h"
#include "editor/MenuBarEditor.h"
#include "editor/StagePainting.h"
#include "strip/ClockFonts.h"
#include "strip/ClockText.h"
#include "strip/ClockWidth.h"
#include "strip/StripInk.h"
#include "theme/ChoiceButton.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

namespace kestrevane {

namespace {


// Draws `text` in `font`, shrunk to at most 0.75 of its size when it does not fit `width`.
void drawFitted(QPainter& painter, const QRectF& rect, const QFont& font, const QString& text, Qt::Alignment align) {
    QFont fitted = font;
    const double natural = QFontMetricsF(font).horizontalAdvance(text);
    if (natural > rect.width() && natural > 0) {
        // With 100 available, a text 110 wide is scaled by 0.91, while one 200 wide stops at 0.75
        // and still does not fit.
        const double factor = std::max(0.75, rect.width() / natural);
        // A QFont holds its size either in points or in pixels and reports -1 for the other, so
        // only the one in use is scaled. The pixel size is cut to a whole number: 13 at a factor
        // of 0.9 becomes 11.
        if (font.pointSizeF() > 0) {
            fitted.setPointSizeF(font.pointSizeF() * factor);
        } else if (font.pixelSize() > 0) {
            fitted.setPixelSize(std::max(1, static_cast<int>(font.pixelSize() * factor)));
        }
    }
    painter.setFont(fitted);
    painter.drawText(rect, align, text);
}

} // namespace

ClockLayoutCell::ClockLayoutCell(MenuBarEditor& editor, ClockLayout layout, QWidget* parent)
    : QAbstractButton(parent), editor_(editor), layout_(layout) {
    makeChoiceButton(this); // one of the layouts, checked while it is the current one
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(54);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The layout is copied out first, so the change handed to modifyPrefs holds no pointer to
        // this cell.
        const ClockLayout chosen = layout_;
        editor_.state().modifyPrefs([chosen](Prefs& prefs) { prefs.clockLayout = chosen; });
    });
    refresh();
}

bool ClockLayoutCell::isCurrent() const { return editor_.state().clockSettings().layout == layout_; }

void ClockLayoutCell::refresh() {
    // Only the layout is replaced in this copy, so the sample and its width follow the other
    // settings as they are now.
    ClockSettings settings = editor_.state().clockSettings();
    settings.layout = layout_;
    const ClockParts parts = clockTextParts(editor_.store().now(), settings);
    const ClockLines lines = composeClockText(layout_, parts.time, parts.date);
    line1_ = lines.line1;
    line2_ = lines.line2;
    width_ = static_cast<int>(std::lround(clockWidth(settings)));
    // The sample lines are painted by hand, so the accessible name is what carries them to a
    // screen reader.
    QString spoken = title(layout_) + QStringLiteral(", ") + line1_;
    if (line2_) {
        spoken += QStringLiteral(", ") + *line2_;
    }
    setAccessibleName(spoken);
    setText(title(layout_));
    setChoiceChecked(this, isCurrent());
    update();
}

void ClockLayoutCell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ViewEnvironment& env = editor_.environment();
    // The highlight is read from the state at each paint, while the texts and width are those
    // cached by the last refresh.
    const bool current = isCurrent();
    const QRectF bounds = QRectF(rect());
    paintCell(painter, bounds, 8, current ? withOpacity(env.theme.accent, 0.13) : withOpacity(env.theme.tile, 0.6),
              QPen(current ? withOpacity(env.theme.accent, 0.7) : env.theme.hair, 1));

    // Of the fixed height of 54, the margins leave 40: 22 for the preview, a gap of 5 and 13 for
    // the caption.
    const QRectF content = bounds.adjusted(9, 7, -9, -7);
    const QRectF preview(content.left(), content.top(), content.width(), 22);
    painter.setPen(env.theme.text);
    if (line2_) {
        const double timeHeight = QFontMetricsF(clockStackedTimeFont()).height();
        const double dateHeight = QFontMetricsF(clockStackedDateFont()).height();
        // The date line is drawn 1 higher than the end of the time line, so the pair is one less
        // than the sum of their heights, and it is centred in the preview as a block.
        const double top = preview.center().y() - (timeHeight + dateHeight - 1) / 2;
        // Both lines share the right edge of the wider one, left-aligned in the cell.
        const double wide = std::max(clockTextWidth(clockStackedTimeFont(), line1_),
                                     clockTextWidth(clockStackedDateFont(), *line2_));
        // When the wider line needs more room than the preview has, the column stops at the
        // preview's width and drawFitted shrinks whichever line does not fit.
        const QRectF column(preview.left(), top, std::min(wide + 1, preview.width()), timeHeight + dateHeight);
        drawFitted(painter, QRectF(column.left(), column.top(), column.width(), timeHeight), clockStackedTimeFont(),
                   line1_, Qt::AlignRight | Qt::AlignVCenter);
        // Saving and restoring confines the lower opacity to the date line; the caption below is
        // painted after it at full opacity.
        painter.save();
        painter.setOpacity(0.78);
        drawFitted(painter, QRectF(column.left(), column.top() + timeHeight - 1, column.width(), dateHeight),
                   clockStackedDateFont(), *line2_, Qt::AlignRight | Qt::AlignVCenter);
        painter.restore();
    } else {
        drawFitted(painter, preview, clockFont(), line1_, Qt::AlignLeft | Qt::AlignVCenter);
    }

    const QColor captionInk = current ? env.theme.accent : env.theme.sub;
    const QRectF caption(content.left(), preview.bottom() + 5, content.width(), content.bottom() - preview.bottom() - 5);
    const QFont figure = env.fonts.figure(9.5, QFont::Medium);
    const QString widthText = QString::number(width_) + QString::fromUtf8(editortexts::pixelSuffix);
    const double widthWidth = QFontMetricsF(figure).horizontalAdvance(widthText);
    painter.setPen(captionInk);
    painter.setFont(figure);
    painter.drawText(caption, Qt::AlignRight | Qt::AlignVCenter, widthText);
    const QFont label = env.fonts.label(10);
    painter.setFont(label);
    // The width figure keeps its full size and the title gets what is left, less a gap of 2, and
    // is elided to fit. The lower bound keeps the rectangle from getting a negative width.
    const double titleWidth = std::max(0.0, caption.width() - widthWidth - 2);
    painter.drawText(QRectF(caption.left(), caption.top(), titleWidth, caption.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(label).elidedText(title(layout_), Qt::ElideRight, titleWidth));
}

// Creates the controls once and leaves their values to refresh. The toggles are already connected
// by then, which is why refresh blocks their signals.
ClockOptions::ClockOptions(MenuBarEditor& editor, QWidget* parent) : QWidget(parent), editor_(editor) {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(10);
    // The grid starts without a parent and belongs to the root layout once addLayout takes it.
    // Having no maximum column width, the cells stretch to share the whole row.
    auto* grid = new AdaptiveGrid(148, std::nullopt, 8, 8);
    for (const ClockLayout layout : allClockLayouts) {
        auto* cell = new ClockLayoutCell(editor_, layout, this);
        cells_[layout] = cell;
        grid->addWidget(cell);
    }
    root->addLayout(grid);

    auto* toggles = new QHBoxLayout;
    toggles->setSpacing(18);
    seconds_ = new QCheckBox(QString::fromUtf8(editortexts::seconds), this);
    seconds_->setFont(editor_.environment().fonts.label(11.5));
    toggles->addWidget(seconds_);
    connect(seconds_, &QCheckBox::toggled, this,
            [this](bool on) { editor_.state().modifyPrefs([on](Prefs& prefs) { prefs.showSeconds = on; }); });
    // Decided only at construction: a later change of locale neither adds nor removes the box, and
    // ampm_ stays null without it.
    if (uses12HourClock(currentClockLocale())) {
        ampm_ = new QCheckBox(QString::fromUtf8(editortexts::ampm), this);
        ampm_->setFont(editor_.environment().fonts.label(11.5));
        toggles->addWidget(ampm_);
        connect(ampm_, &QCheckBox::toggled, this,
                [this](bool on) { editor_.state().modifyPrefs([on](Prefs& prefs) { prefs.clockShowsAMPM = on; }); });
    }
    toggles->addStretch(1);
    root->addLayout(toggles);
    refresh();
}

void ClockOptions::refresh() {
    const AppState& state = editor_.state();
    const bool dateOnly = state.clockSettings().layout == ClockLayout::dateOnly;
    // The label colours come from the theme at this moment, so a theme change also needs a
    // refresh.
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, editor_.environment().theme.text);
    palette.setColor(QPalette::Text, editor_.environment().theme.text);
    for (QCheckBox* box : {seconds_, ampm_}) {
        if (box == nullptr) {
            continue;
        }
        box->setPalette(palette);
        box->setEnabled(!dateOnly);
    }
    {
        // setChecked emits toggled when the value changes, and the handler writes the preference;
        // blocking the signal keeps a refresh from writing back what it has just read.
        const QSignalBlocker block(seconds_);
        seconds_->setChecked(state.prefs().showSeconds);
    }
    if (ampm_ != nullptr) {
        const QSignalBlocker block(ampm_);
        // An unset preference is shown as on. Without the blocker, showing that default could
        // store it as an explicit choice.
        ampm_->setChecked(state.prefs().clockShowsAMPM.value_or(true));
    }
    for (const auto& [layout, cell] : cells_) {
        (void)layout;
        cell->refresh();
    }
}

} // namespace kestrevane
