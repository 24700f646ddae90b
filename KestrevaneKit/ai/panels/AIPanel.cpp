#include "ai/panels/AIPanel.h"

#include "ai/AICalc.h"
#include "ai/panels/AICostsTab.h"
#include "ai/panels/AILimitsTab.h"
#include "ai/panels/AIPanelTexts.h"
#include "core/AppState.h"
#include "core/MetricStore.h"
#include "theme/Chip.h"
#include "theme/GlyphPainter.h"
#include "theme/SegmentedControl.h"
#include "theme/TextDrawing.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QPainter>

namespace kestrevane {

namespace tx = aipaneltexts;

namespace {
constexpr double glyphFrame = 18;
constexpr double glyphScale = 18.0 / 13.0;
constexpr double headerGap = 8;
} // namespace

AIPanelHeader::AIPanelHeader(bool claude, const ViewEnvironment& environment, QWidget* parent)
    : AIView(environment, parent), claude_(claude) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void AIPanelHeader::setTexts(const QString& title, const std::optional<QString>& chip) {
    if (title == title_ && chip == chip_) {
        return;
    }
    title_ = title;
    if (chip != chip_) {
        chip_ = chip;
        delete chipView_;
        chipView_ = nullptr;
        if (chip) {
            chipView_ = new Chip(*chip, environment_, this);
            chipView_->show();
        }
        placeChip();
    }
    setAccessibleName(chip ? title + QStringLiteral(", ") + *chip : title);
    updateGeometry();
    update();
}

void AIPanelHeader::placeChip() {
    if (chipView_ != nullptr) {
        const QSize size = chipView_->sizeHint();
        chipView_->setGeometry(width() - size.width(), (height() - size.height()) / 2, size.width(), size.height());
    }
}

void AIPanelHeader::resizeEvent(QResizeEvent* event) {
    AIView::resizeEvent(event);
    placeChip();
}

void AIPanelHeader::setEnvironment(const ViewEnvironment& environment) {
    AIView::setEnvironment(environment);
    if (chipView_ != nullptr) {
        chipView_->setEnvironment(environment);
    }
    placeChip();
}

QSize AIPanelHeader::sizeHint() const {
    const QFontMetricsF title(AIFont::label(13.5, QFont::DemiBold).resolve(environment_));
    const QSize chip = chipView_ != nullptr ? chipView_->sizeHint() : QSize();
    return {ceilInt(glyphFrame + headerGap + title.horizontalAdvance(title_) + 8 + chip.width()),
            ceilInt(std::max({glyphFrame, title.height(), static_cast<double>(chip.height())}))};
}

void AIPanelHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme& theme = environment_.theme;
    const double mid = height() / 2.0;
    // The mark drawn at 18/13 of its 13-point design inside an 18 × 18 frame.
    const double side = 13 * glyphScale;
    const QRectF glyph((glyphFrame - side) / 2, mid - side / 2, side, side);
    if (claude_) {
        paintClaudeGlyph(painter, glyph, theme.text);
    } else {
        paintCodexGlyph(painter, glyph, theme.text);
    }
    // The plan chip sits at the right end; the title takes the rest.
    const double right = chipView_ != nullptr ? width() - chipView_->sizeHint().width() - 8.0 : width();
    const QFont titleFont = AIFont::label(13.5, QFont::DemiBold).resolve(environment_);
    const QRectF titleRect(glyphFrame + headerGap, 0, std::max(0.0, right - glyphFrame - headerGap), height());
    painter.setFont(titleFont);
    painter.setPen(theme.text);
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(titleFont).elidedText(title_, Qt::ElideRight, titleRect.width()));
}

AIPanel::AIPanel(ModuleID module, MetricStore& store, AppState& state, const ViewEnvironment& environment,
                 std::function<void()> onChooseFolder, QWidget* parent)
    : AIView(environment, parent), module_(module), store_(store), state_(state),
      onChooseFolder_(std::move(onChooseFolder)) {
    column_ = new AIColumn(this, 10);
    AIColumn* column = column_;
    header_ = new AIPanelHeader(module == ModuleID::cc, environment, this);
    column->addWidget(header_);
    switch_ = new SegmentedControl({{QVariant(static_cast<int>(AITab::limits)), tx::limitsTab()},
                                    {QVariant(static_cast<int>(AITab::costs)), tx::costsTab()}},
                                   QVariant(static_cast<int>(state.aiTab())), 12, 4, environment, this);
    switch_->setAccessibleName(tx::tabSwitchName());
    column->addWidget(switch_, 0, Qt::AlignLeft);
    connect(switch_, &SegmentedControl::selectionChanged, this, [this](const QVariant& value) {
        const auto tab = static_cast<AITab>(value.toInt());
        if (tab != state_.aiTab()) {
            state_.setAiTab(tab);
        }
    });
    // A screen reader toggles a segment rather than clicking it: a segment turned on selects its
    // tab, and one turned off while selected is turned back on.
    for (const AITab tab : {AITab::limits, AITab::costs}) {
        QAbstractButton* segment = switch_->segmentButton(static_cast<int>(tab));
        connect(segment, &QAbstractButton::toggled, this, [this, tab](bool on) {
            if (on && tab != state_.aiTab()) {
                state_.setAiTab(tab);
            } else if (!on && tab == state_.aiTab()) {
                QMetaObject::invokeMethod(this, [this] { refresh(true); }, Qt::QueuedConnection);
            }
        });
    }
    // Each tab is built the first time it is shown, so opening the panel builds only one.
    note_ = new AITextBlock(AIFont::label(10), AIColor::sub, environment, this, 1, 0, 2);
    column->addWidget(note_);
    // Room the panel has beyond what the tab needs (a size of the user's own) stays below it:
    // the tiles and cards keep their natural heights.
    column->addStretch(1);

    // Each panel follows only what it shows: its own tool's snapshot, the time and, for Codex, the
    // limit ring; the other samplers' pushes to their rings leave it alone.
    const auto changed = [this] { refresh(); };
    connect(&store_, module == ModuleID::cc ? &MetricStore::claudeChanged : &MetricStore::codexChanged, this,
            changed);
    connect(&store_, &MetricStore::nowChanged, this, changed);
    if (module == ModuleID::cx) {
        connect(&store_, &MetricStore::ringsChanged, this, [this] {
            if (store_.recentSamples(HistoryKey::cxWeek, activitySlots) != shownActivity_) {
                refresh();
            }
        });
    }
    connect(&state_, &AppState::aiTabChanged, this, changed);
    connect(&state_, &AppState::prefsChanged, this, changed);
    refresh(true);
}

AIPanelInputs AIPanel::inputs() const {
    return AIPanelInputs{module_,
                         store_.claude(),
                         store_.codex(),
                         module_ == ModuleID::cc ? std::vector<double>{}
                                                 : store_.recentSamples(HistoryKey::cxWeek, activitySlots),
                         state_.aiTab(),
                         state_.prefs(),
                         store_.now(),
                         AICalc::calendar()};
}

void AIPanel::refresh(bool force) {
    AIPanelInputs current = inputs();
    shownActivity_ = current.cxWeek;
    AIPanelModel model = buildAIPanelModel(current);
    if (built_ && !force && model == model_) {
        return;
    }
    const bool tabSwitched = built_ && model.tab != model_.tab;
    model_ = std::move(model);
    built_ = true;
    header_->setTexts(model_.title, model_.chip);
    switch_->setSelection(QVariant(static_cast<int>(model_.tab)));
    const bool costs = model_.tab == AITab::costs;
    if (costs && costs_ == nullptr) {
        costs_ = new AICostsTab(environment_, this);
        column_->insertWidget(column_->indexOf(note_), costs_);
        followTheSwitchInTabOrder(costs_);
    } else if (!costs && limits_ == nullptr) {
        limits_ = new AILimitsTab(environment_, this);
        column_->insertWidget(column_->indexOf(note_), limits_);
        followTheSwitchInTabOrder(limits_);
    }
    if (costs) {
        costs_->setModel(model_.costs);
    } else {
        limits_->setModel(model_.limits);
    }
    if (limits_ != nullptr) {
        limits_->setVisible(!costs);
    }
    if (costs_ != nullptr) {
        costs_->setVisible(costs);
    }
    note_->setText(model_.pollingNote);
    if (tabSwitched && onTabShown_) {
        onTabShown_();
    }
}

void AIPanel::followTheSwitchInTabOrder(QWidget* tab) {
    // A tab built once the panel is in its window joins the window's Tab order at the end, after
    // the panel's own "Close": its stops go right after the switch's last segment, where the tab is
    // shown. Qt orders only widgets that take the focus, and that segment is a Tab stop only while
    // it is the checked one: it is one for the ordering.
    QWidget* last = switch_->segmentButton(static_cast<int>(AITab::costs));
    const Qt::FocusPolicy policy = last->focusPolicy();
    last->setFocusPolicy(Qt::TabFocus);
    QWidget* previous = last;
    for (QWidget* stop : tab->findChildren<QWidget*>()) {
        if ((stop->focusPolicy() & Qt::TabFocus) != 0 && stop->window() == tab->window()) { // no popup's list
            QWidget::setTabOrder(previous, stop);
            previous = stop;
        }
    }
    last->setFocusPolicy(policy);
}

void AIPanel::setEnvironment(const ViewEnvironment& environment) {
    AIView::setEnvironment(environment);
    // Colours chosen by role are resolved again against the new theme.
    QMetaObject::invokeMethod(this, [this] { refresh(true); }, Qt::QueuedConnection);
}

void AIPanel::chooseFolder() const {
    if (onChooseFolder_) {
        onChooseFolder_();
    }
}

} // namespace kestrevane
