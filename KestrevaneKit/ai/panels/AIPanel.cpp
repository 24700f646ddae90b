#include "ai/panels/AIPanel.h"

#include "ai/AICalc.h"
#include "ai/panels/AICostsTab.h"
#include "ai/panels/AILimitsTab.h"
#include "ai/panels/AIPanelTexts.h"
#include "core/AppState.h"
#include "core/MetricStore.h"
#include "theme/GlyphPainter.h"
#include "theme/SegmentedControl.h"
#include "theme/TextDrawing.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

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

QFont AIPanelHeader::chipFont() const { return withLetterSpacing(environment_.fonts.figure(10, QFont::DemiBold), 0.4); }

void AIPanelHeader::setTexts(const QString& title, const std::optional<QString>& chip) {
    if (title == title_ && chip == chip_) {
        return;
    }
    title_ = title;
    chip_ = chip;
    setAccessibleName(chip ? title + QStringLiteral(", ") + *chip : title);
    updateGeometry();
    update();
}

QSize AIPanelHeader::sizeHint() const {
    const QFontMetricsF title(AIFont::label(13.5, QFont::DemiBold).resolve(environment_));
    const QFontMetricsF chip(chipFont());
    const double chipHeight = chip.height() + 6;
    return {ceilInt(glyphFrame + headerGap + title.horizontalAdvance(title_) + 8 +
                    (chip_ ? chip.horizontalAdvance(*chip_) + 16 : 0)),
            ceilInt(std::max({glyphFrame, title.height(), chipHeight}))};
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

    double right = width();
    if (chip_) {
        const QFont font = chipFont();
        const QFontMetricsF metrics(font);
        const double w = metrics.horizontalAdvance(*chip_) + 16;
        const double h = metrics.height() + 6;
        const QRectF capsule(right - w, mid - h / 2, w, h);
        QPainterPath path;
        path.addRoundedRect(capsule, h / 2, h / 2);
        painter.fillPath(path, theme.tile);
        painter.setFont(font);
        painter.setPen(theme.sub);
        painter.drawText(capsule, Qt::AlignCenter, *chip_);
        right = capsule.left() - 8;
    }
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
    auto* column = new AIColumn(this, 10);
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
    limits_ = new AILimitsTab(environment, this);
    costs_ = new AICostsTab(environment, this);
    column->addWidget(limits_);
    column->addWidget(costs_);
    note_ = new AITextBlock(AIFont::label(10), AIColor::sub, environment, this, 1, 0, 2);
    column->addWidget(note_);

    const auto changed = [this] { refresh(); };
    connect(&store_, &MetricStore::claudeChanged, this, changed);
    connect(&store_, &MetricStore::codexChanged, this, changed);
    connect(&store_, &MetricStore::nowChanged, this, changed);
    connect(&store_, &MetricStore::ringsChanged, this, changed);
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
    AIPanelModel model = buildAIPanelModel(inputs());
    if (built_ && !force && model == model_) {
        return;
    }
    model_ = std::move(model);
    built_ = true;
    header_->setTexts(model_.title, model_.chip);
    switch_->setSelection(QVariant(static_cast<int>(model_.tab)));
    const bool costs = model_.tab == AITab::costs;
    limits_->setVisible(!costs);
    costs_->setVisible(costs);
    if (costs) {
        costs_->setModel(model_.costs);
    } else {
        limits_->setModel(model_.limits);
    }
    note_->setText(model_.pollingNote);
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
