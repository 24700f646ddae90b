/*
 * Builds the two rows under the stage and keeps them in step with the editor's state. The controls
 * hold no settings of their own: an edit goes through a handler to the editor or the app state,
 * and refresh copies the state back into the widgets. No handler calls refresh itself, so it has
 * to be called after a change for the rows to follow. restyle applies fonts, colours and icons and
 * then refreshes, because two of the colours depend on the current reading.
 */
#include "editor/SpaceSection.h"

#include "core/AppState.h"
#include "core/Utf8Text.h"
#include "editor/EditorSymbols.h"
#include "editor/EditorTexts.h"
#include "editor/MenuBarEditing.h"
#include "editor/MenuBarEditor.h"
#include "editor/MenuButton.h"
#include "editor/StagePainting.h"
#include "editor/SpaceRow.h"
#include "strip/MenuText.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrevane {

namespace {


// Draws 28 × 28 pixels at ratio 2, which makes an icon of 14 × 14 points. The colour is baked into
// the pixels, so a new theme needs a new icon. The painter is ended before the icon takes the
// pixmap.
QIcon symbolIcon(EditorSymbol symbol, const QColor& color) {
    QPixmap pixmap(QSize(28, 28));
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintEditorSymbol(painter, QRectF(0, 0, 14, 14), symbol, 11, color);
    painter.end();
    return QIcon(pixmap);
}

} // namespace

SpaceSection::SpaceSection(MenuBarEditor& editor, QWidget* parent) : QWidget(parent), editor_(editor) {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(8);

    auto* spaceRow = new QHBoxLayout;
    spaceRow->setSpacing(10);
    estimate_ = new QLabel(this);
    message_ = new QLabel(this);
    message_->setTextFormat(Qt::PlainText);
    menu_ = new QMenu(this);
    menu_->addSection(menuText(text(editortexts::presetsSection)));
    for (const MenuBarPreset preset : allMenuBarPresets) {
        // The preset is captured by value because the action runs long after the loop variable is
        // gone.
        menu_->addAction(menuText(title(preset)), this, [this, preset] { applyPreset(editor_.state(), preset); });
    }
    menu_->addSection(menuText(text(editortexts::everyChartSection)));
    menu_->addAction(menuText(text(editortexts::showEveryChartAs) + text(editortexts::chartGraph)), this,
                     [this] { editor_.setEveryChartStyle(MenuBarChartStyle::line); });
    menu_->addAction(menuText(text(editortexts::showEveryChartAs) + text(editortexts::chartBars)), this,
                     [this] { editor_.setEveryChartStyle(MenuBarChartStyle::bars); });
    menu_->addSeparator();
    menu_->addAction(menuText(text(editortexts::resetMenuBar)), this, [this] { editor_.resetMenuBar(); });
    moreMenuButton_ = new MenuButton(text(editortexts::more), menu_, this);
    moreMenuButton_->setAutoRaise(true);
    spaceRow->addWidget(estimate_);
    // The stretch gives the message all spare width, which keeps the menu button at the right end.
    spaceRow->addWidget(message_, 1);
    spaceRow->addSpacing(8);
    spaceRow->addWidget(moreMenuButton_);
    root->addLayout(spaceRow);

    auto* optionsRow = new QHBoxLayout;
    optionsRow->setSpacing(18);
    auto* spacing = new QHBoxLayout;
    spacing->setSpacing(6);
    spacingLabel_ = new QLabel(text(editortexts::spacing), this);
    less_ = new QToolButton(this);
    less_->setAutoRaise(true);
    less_->setToolTip(text(editortexts::lessSpace));
    less_->setAccessibleName(text(editortexts::lessSpace));
    slider_ = new QSlider(Qt::Horizontal, this);
    // A new slider stands at 0, so this range moves it to 1 and emits valueChanged. The handler is
    // connected further down, after this move; connected earlier, it would store a spacing of 1
    // just by building the row.
    slider_->setRange(static_cast<int>(space::minimumSpacing), static_cast<int>(space::maximumSpacing));
    slider_->setSingleStep(1);
    // The default page step of 10 would cross the whole range at once.
    slider_->setPageStep(1);
    slider_->setFixedWidth(96);
    slider_->setAccessibleName(text(editortexts::spaceSlider));
    more_ = new QToolButton(this);
    more_->setAutoRaise(true);
    more_->setToolTip(text(editortexts::moreSpace));
    more_->setAccessibleName(text(editortexts::moreSpace));
    standard_ = new QPushButton(text(editortexts::standard), this);
    standard_->setFlat(true);
    standard_->setToolTip(text(editortexts::standardTooltip));
    spacing->addWidget(spacingLabel_);
    spacing->addWidget(less_);
    spacing->addWidget(slider_);
    spacing->addWidget(more_);
    spacing->addWidget(standard_);
    optionsRow->addLayout(spacing);
    compact_ = new QCheckBox(text(editortexts::compactCharts), this);
    compact_->setToolTip(text(editortexts::compactTooltip));
    optionsRow->addWidget(compact_);
    optionsRow->addStretch(1);
    root->addLayout(optionsRow);

    // Steps from the shown spacing, not the stored one, so the first press works with nothing
    // stored: from the standard 5 it asks for 4, or from 3 for 2 with compact charts. refresh
    // disables the buttons at 1 and 10, so a step stays in range.
    connect(less_, &QToolButton::clicked, this,
            [this] { editor_.setSpacing(space::shownSpacing(editor_.state().prefs()) - 1); });
    connect(more_, &QToolButton::clicked, this,
            [this] { editor_.setSpacing(space::shownSpacing(editor_.state().prefs()) + 1); });
    connect(slider_, &QSlider::valueChanged, this, [this](int value) { editor_.setSpacing(value); });
    connect(standard_, &QPushButton::clicked, this, [this] { editor_.resetSpacing(); });
    connect(compact_, &QCheckBox::toggled, this, [this](bool on) {
        // Writes the preferences only when the box differs from them.
        if (editor_.state().prefs().compactMenuBar != on) {
            editor_.state().modifyPrefs([on](Prefs& prefs) { prefs.compactMenuBar = on; });
        }
    });
    restyle();
    refresh();
}

void SpaceSection::refresh() {
    AppState& state = editor_.state();
    const space::SpaceReading reading =
        space::spaceReading(space::estimatedWidth(editor_.store(), state), state.statusItemHidden());
    const Theme& theme = editor_.environment().theme;
    estimate_->setText(space::estimateText(reading));
    // The two labels are coloured by separate rules. At 700 with the status item hidden, the
    // estimate takes the warning colour for being crowded, while the message reports the hidden
    // item in the bad colour.
    setInk(estimate_, reading.crowded ? theme.warn : theme.sub);
    message_->setText(space::verdictText(reading.verdict));
    setInk(message_, reading.verdict == space::Verdict::hidden ? theme.bad : theme.sub);

    const int shown = space::shownSpacing(state.prefs());
    {
        // Without the blocker, showing a value would store it. Turning on compact charts with no
        // stored spacing moves the slider from 5 to 3, and the valueChanged handler would save
        // that 3 as the user's choice.
        const QSignalBlocker block(slider_);
        slider_->setValue(shown);
    }
    slider_->setAccessibleDescription(QString::number(shown) + text(editortexts::points));
    less_->setEnabled(shown > space::minimumSpacing);
    more_->setEnabled(shown < space::maximumSpacing);
    // Depends on whether a spacing is stored, not on its value: a stored 5 equal to the standard
    // still shows the button, since it would not follow a switch to compact charts.
    standard_->setVisible(state.prefs().menuBarSpacing.has_value());
    {
        const QSignalBlocker block(compact_);
        compact_->setChecked(state.prefs().compactMenuBar);
    }
}

void SpaceSection::restyle() {
    const ViewEnvironment& env = editor_.environment();
    estimate_->setFont(env.fonts.figure(10.5, QFont::DemiBold));
    message_->setFont(env.fonts.label(10.5));
    spacingLabel_->setFont(env.fonts.label(11, QFont::Medium));
    setInk(spacingLabel_, env.theme.sub);
    standard_->setFont(env.fonts.label(10.5));
    compact_->setFont(env.fonts.label(11));
    for (QWidget* widget : std::initializer_list<QWidget*>{moreMenuButton_, standard_, compact_}) {
        setInk(widget, env.theme.text);
    }
    less_->setIcon(symbolIcon(EditorSymbol::lessSpace, env.theme.text));
    more_->setIcon(symbolIcon(EditorSymbol::moreSpace, env.theme.text));
    // Sets the text and ink of the estimate and message, which were given only fonts above.
    refresh();
}

} // namespace kestrevane
