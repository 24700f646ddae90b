/*
 * Builds the options panel for one menu-bar item and keeps it in step with the app state. The
 * panel stacks a header, a group of look cells that draw live previews, a row of segmented
 * controls, a note and the clock's settings, leaving out the parts that do not apply to its
 * module. Data goes round in a loop: a click or a new selection writes to the state, and refresh()
 * reads the state back into the controls. Cells and controls hold no setting of their own, so a
 * change made elsewhere shows up once refresh() runs.
 */
#include "editor/MenuBarItemOptions.h"

#include "core/AppState.h"
#include "core/ColorOpacity.h"
#include "core/ModuleMeta.h"
#include "core/NetworkLabelStyle.h"
#include "editor/AdaptiveGrid.h"
#include "editor/ClockOptions.h"
#include "editor/EditorSymbols.h"
#include "editor/EditorTexts.h"
#include "editor/MenuBarEditor.h"
#include "editor/StagePainting.h"
#include "strip/MenuBarItemPreview.h"
#include "strip/StripInk.h"
#include "strip/StripMetrics.h"
#include "theme/Dot.h"
#include "theme/SegmentedControl.h"
#include "theme/ChoiceButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrevane {

// The module and look are fixed for the cell's lifetime, and what varies is whether the state
// currently holds this look. The button's text is not drawn by the base class: paintEvent() draws
// it, and it doubles as the accessible name.
LookCell::LookCell(MenuBarEditor& editor, ModuleID module, MenuBarLook look, QWidget* parent)
    : QAbstractButton(parent), editor_(editor), module_(module), look_(look) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(61);
    setText(lookLabel(module_, look_));
    setAccessibleName(text());
    // One of the looks, checked while it is the current one, so a screen reader says which is chosen.
    makeChoiceButton(this);
    // This is just the starting value. A choice made later, here or elsewhere, reaches the checked
    // flag through MenuBarItemOptions::refresh().
    setChoiceChecked(this, isCurrent());
    connect(this, &QAbstractButton::clicked, this, [this] { selectLook(editor_.state(), module_, look_); });
}

// Asks the state on each call instead of caching, so painting and the checked flag follow the same
// source.
bool LookCell::isCurrent() const { return currentLook(editor_.state(), module_) == look_; }

// The highlight comes from isCurrent(), not from the button's checked flag. The theme and fonts
// are read from the editor on each paint, so a repaint is enough for the cell to pick up new ones.
void LookCell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ViewEnvironment& env = editor_.environment();
    const bool current = isCurrent();
    const QRectF bounds = QRectF(rect());
    paintCell(painter, bounds, 9, current ? withOpacity(env.theme.accent, 0.14) : withOpacity(env.theme.tile, 0.7),
              current ? QPen(env.theme.accent, 1.5) : QPen(env.theme.hair, 1));

    // Measured with this cell's own mode, not the one in use, so each cell previews the look it
    // offers. The backing is 8 wider than the item and centred: in a cell 112 wide, an item of 40
    // gives a backing of 48 starting at x = 32.
    const double itemWidth = MenuBarItemPreview::itemWidth(module_, editor_.store(), editor_.state(), look_.mode);
    const QRectF preview(bounds.center().x() - (itemWidth + 8) / 2, 8, itemWidth + 8, stripmetrics::height + 4);
    QPainterPath previewShape;
    previewShape.addRoundedRect(preview, 6, 6);
    painter.fillPath(previewShape,
                     env.isDark() ? QColor::fromRgbF(0, 0, 0, 0.35f) : QColor::fromRgbF(1, 1, 1, 0.7f));
    MenuBarItemPreview::paint(painter, preview, module_, editor_.store(), editor_.state(), look_.mode, look_.chart,
                              true);
    const QFont font = env.fonts.label(10.5, current ? QFont::DemiBold : QFont::Medium);
    painter.setFont(font);
    painter.setPen(current ? env.theme.accent : env.theme.sub);
    // The label takes what the fixed height leaves: 61 less the backing's bottom (8 + strip height
    // + 4), a gap of 6 and a bottom margin of 8, which is 35 minus the strip height. A taller
    // strip therefore needs a larger fixed height in the constructor, or the label is squeezed.
    const QRectF label(4, preview.bottom() + 6, bounds.width() - 8, bounds.height() - preview.bottom() - 6 - 8);
    painter.drawText(label, Qt::AlignHCenter | Qt::AlignVCenter,
                     QFontMetricsF(font).elidedText(text(), Qt::ElideRight, label.width()));
}

// Both callbacks must be set, because the buttons call them unchecked and an empty std::function
// throws. Fonts and inks are taken from the environment once, here, and refresh() does not renew
// them, so a new theme or font needs a new panel.
MenuBarItemOptions::MenuBarItemOptions(MenuBarEditor& editor, ModuleID module, std::function<void()> onRemove,
                                       std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), editor_(editor), module_(module), onRemove_(std::move(onRemove)), onClose_(std::move(onClose)) {
    const ViewEnvironment& env = editor_.environment();
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new Dot(accentColor(module_), 7, this), 0, Qt::AlignVCenter);
    auto* name = new QLabel(meta(module_).name, this);
    name->setFont(env.fonts.label(13, QFont::DemiBold));
    setInk(name, env.theme.text);
    header->addWidget(name);
    auto* desc = new QLabel(meta(module_).desc, this);
    desc->setFont(env.fonts.label(11));
    desc->setMinimumWidth(0);
    // With its size hint ignored, a long description cannot widen the panel. It takes the width
    // left over by the other header widgets, and its stretch of 1 pushes the two buttons to the
    // far edge.
    desc->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setInk(desc, env.theme.sub);
    header->addWidget(desc, 1);
    header->addSpacing(8);
    remove_ = new QPushButton(QString::fromUtf8(editortexts::remove), this);
    remove_->setFlat(true);
    remove_->setFont(env.fonts.label(11, QFont::Medium));
    setInk(remove_, env.theme.bad);
    connect(remove_, &QPushButton::clicked, this, [this] { onRemove_(); });
    header->addWidget(remove_);
    close_ = new QToolButton(this);
    close_->setAutoRaise(true);
    close_->setToolTip(QString::fromUtf8(editortexts::close));
    close_->setAccessibleName(QString::fromUtf8(editortexts::closeOptions));
    {
        // 32 by 32 pixels at a ratio of 2 make a 16 by 16 icon in logical units. The ratio has to
        // be set before the painter opens, since the symbol is drawn in logical coordinates.
        QPixmap pixmap(QSize(32, 32));
        pixmap.setDevicePixelRatio(2);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paintEditorSymbol(painter, QRectF(0, 0, 16, 16), EditorSymbol::xmarkCircleFill, 14, env.theme.sub);
        // Painting must end before the pixmap is copied into the icon, as a pixmap should not be
        // shared while a painter is active on it.
        painter.end();
        close_->setIcon(QIcon(pixmap));
    }
    connect(close_, &QToolButton::clicked, this, [this] { onClose_(); });
    header->addWidget(close_);
    root->addLayout(header);

    const std::vector<MenuBarLook> looks = lookOptions(module_);
    if (!looks.empty()) {
        // The looks are one group of choices on a widget of their own: a group is every choice
        // under one parent, and the rows below (Shows, Labels, the clock's) hold choices too,
        // which would otherwise join it (one Tab stop for them all, the arrows crossing from one
        // setting into the next).
        auto* looksGroup = new QWidget(this);
        auto* grid = new AdaptiveGrid(112, std::nullopt, 8, 8, looksGroup);
        grid->setContentsMargins(0, 0, 0, 0);
        for (const MenuBarLook& look : looks) {
            auto* cell = new LookCell(editor_, module_, look, looksGroup);
            // Kept for refresh(); the cells themselves belong to looksGroup through Qt's parent
            // ownership.
            cells_.push_back(cell);
            grid->addWidget(cell);
        }
        root->addWidget(looksGroup);
    }

    const std::vector<MenuBarReadout> readouts = readoutChoices(module_);
    // The net module gets this row even when it has no readouts to choose from, because its label
    // style sits here too.
    if (!readouts.empty() || module_ == ModuleID::net) {
        auto* row = new QHBoxLayout;
        row->setSpacing(14);
        const auto caption = [&](const char* text) {
            auto* label = new QLabel(QString::fromUtf8(text), this);
            label->setFont(env.fonts.label(11, QFont::Medium));
            setInk(label, env.theme.sub);
            return label;
        };
        if (!readouts.empty()) {
            std::vector<SegmentOption> options;
            for (const MenuBarReadout readout : readouts) {
                // Enum values travel through the control as ints inside a QVariant. The initial
                // selection, the handler's cast and refresh() must all use the same conversion for
                // an option to be matched.
                options.push_back({QVariant(static_cast<int>(readout)), readoutTitle(readout, module_)});
            }
            readouts_ = new SegmentedControl(options, QVariant(static_cast<int>(editor_.state().readout(module_))), 8, 3,
                                             env, this);
            readouts_->setAccessibleName(QString::fromUtf8(editortexts::shows));
            connect(readouts_, &SegmentedControl::selectionChanged, this, [this](const QVariant& value) {
                editor_.state().setReadout(static_cast<MenuBarReadout>(value.toInt()), module_);
            });
            auto* group = new QHBoxLayout;
            group->setSpacing(6);
            group->addWidget(caption(editortexts::shows));
            group->addWidget(readouts_);
            row->addLayout(group);
        }
        if (module_ == ModuleID::net) {
            std::vector<SegmentOption> options{
                {QVariant(static_cast<int>(NetworkLabelStyle::arrows)), QString::fromUtf8(editortexts::labelsArrows)},
                {QVariant(static_cast<int>(NetworkLabelStyle::letters)), QString::fromUtf8(editortexts::labelsLetters)}};
            // An unset preference is displayed as arrows without being written; it is stored once
            // the user picks a style. refresh() repeats this fallback, and the two must agree or
            // the selection would jump on the first refresh.
            const NetworkLabelStyle style = editor_.state().prefs().networkLabelStyle.value_or(NetworkLabelStyle::arrows);
            labels_ = new SegmentedControl(options, QVariant(static_cast<int>(style)), 8, 3, env, this);
            labels_->setAccessibleName(QString::fromUtf8(editortexts::labels));
            connect(labels_, &SegmentedControl::selectionChanged, this, [this](const QVariant& value) {
                const auto chosen = static_cast<NetworkLabelStyle>(value.toInt());
                editor_.state().modifyPrefs([chosen](Prefs& prefs) { prefs.networkLabelStyle = chosen; });
            });
            auto* group = new QHBoxLayout;
            group->setSpacing(6);
            group->addWidget(caption(editortexts::labels));
            group->addWidget(labels_);
            row->addLayout(group);
        }
        // Takes up the spare width so the groups stay together at the leading edge instead of
        // spreading out.
        row->addStretch(1);
        root->addLayout(row);
    }

    if (const std::optional<QString> note = itemNote(module_)) {
        note_ = new QLabel(*note, this);
        note_->setWordWrap(true);
        // Without this, QLabel guesses the format and could treat characters in the note as
        // markup.
        note_->setTextFormat(Qt::PlainText);
        note_->setFont(env.fonts.label(10.5));
        setInk(note_, env.theme.sub);
        root->addWidget(note_);
    }

    if (module_ == ModuleID::clk) {
        clock_ = new ClockOptions(editor_, this);
        root->addWidget(clock_);
    }
}

// Pulls the current state into the existing widgets without rebuilding them, so the panel's layout
// stays as it was. The header and the note depend on the module alone and are left untouched.
void MenuBarItemOptions::refresh() {
    for (LookCell* cell : cells_) {
        setChoiceChecked(cell, cell->isCurrent());
        // The explicit repaint is needed even if the checked flag did not change, because the
        // preview may have new readings to draw.
        cell->update();
    }
    // The pointer checks here and below cover modules for which the constructor did not create
    // that control.
    if (readouts_ != nullptr) {
        readouts_->setSelection(QVariant(static_cast<int>(editor_.state().readout(module_))));
    }
    if (labels_ != nullptr) {
        const NetworkLabelStyle style = editor_.state().prefs().networkLabelStyle.value_or(NetworkLabelStyle::arrows);
        labels_->setSelection(QVariant(static_cast<int>(style)));
    }
    if (clock_ != nullptr) {
        clock_->refresh();
    }
}

} // namespace kestrevane
