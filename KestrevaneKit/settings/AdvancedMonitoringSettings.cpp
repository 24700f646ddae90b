/*
 * Shows a heading and three cards: the helper's status, the list of features and a privacy note.
 * The constructor builds the widgets once and tags each label with a style; restyle turns the tags
 * into fonts and colours and then calls refresh. refresh also runs on helperStatusChanged and
 * translates the status held by AppState into a title, a detail text, an optional version chip and
 * either a dot or a spinner. The spinner drives itself with a timer that exists only while it is
 * shown.
 */
#include "settings/AdvancedMonitoringSettings.h"

#include "core/AppState.h"
#include "settings/SettingsCard.h"
#include "settings/SettingsRules.h"
#include "settings/SettingsSharedViews.h"
#include "settings/SettingsTexts.h"
#include "theme/Chip.h"
#include "theme/Dot.h"
#include "theme/SectionHeader.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace kestrevane {

namespace texts = settingstexts;
using settings::SettingsCard;
using settings::makeLabel;
using settings::styleLabel;

namespace {

// The switch has no default, so a compiler that checks coverage can point out a tone added later.
// The last return covers values outside the enum.
QColor toneColor(HelperTone tone, const Theme& theme) {
    switch (tone) {
    case HelperTone::good: return theme.good;
    case HelperTone::warn: return theme.warn;
    case HelperTone::sub: return theme.sub;
    case HelperTone::bad: return theme.bad;
    case HelperTone::none: return Qt::transparent;
    }
    return Qt::transparent;
}

// The roles a label can have, stored on it as an integer property. A new role needs a case in
// restyle; without one its labels would get neither font nor colour.
enum class Style { subtitle, statusTitle, statusDetail, featureTitle, featureDetail, privacyTitle, privacyBody };

} // namespace

// --- SmallSpinner

SmallSpinner::SmallSpinner(QWidget* parent) : QWidget(parent) { setFixedSize(12, 12); }

void SmallSpinner::setColor(const QColor& color) {
    color_ = color;
    update();
}

void SmallSpinner::setStill(bool still) { still_ = still; }

void SmallSpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color_, 1.6, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, anticlockwise, so the negated start angle makes
    // the arc turn clockwise; it spans 270 degrees and leaves a quarter open. The inset of 1.5
    // keeps the 1.6 wide stroke, 0.8 on each side of the line, inside the widget.
    painter.drawArc(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), -angle_ * 16, 270 * 16);
}

void SmallSpinner::timerEvent(QTimerEvent* event) {
    if (event->timerId() == timer_) {
        // Steps of 30 degrees every 80 ms make twelve steps, or 960 ms, for a full turn. The
        // remainder keeps the angle below 360.
        angle_ = (angle_ + 30) % 360;
        update();
    }
}

void SmallSpinner::showEvent(QShowEvent*) {
    // Zero means that no timer runs, so a repeated show doesn't start a second one. startTimer
    // also returns 0 when it fails, in which case the next show tries again.
    if (!still_ && timer_ == 0) {
        timer_ = startTimer(80);
    }
}

void SmallSpinner::hideEvent(QHideEvent*) {
    if (timer_ != 0) {
        // Stops the wake-ups while nothing can be seen. angle_ is kept, so the arc goes on from
        // where it stood.
        killTimer(timer_);
        timer_ = 0;
    }
}

// --- the page

AdvancedMonitoringSettings::AdvancedMonitoringSettings(AppState& state, bool helperDownloadAvailable,
                                                       std::function<QFuture<bool>()> onCheckHelper,
                                                       std::function<void()> onOpenHelperDownload,
                                                       const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent), state_(state), helperDownloadAvailable_(helperDownloadAvailable),
      onCheckHelper_(std::move(onCheckHelper)), onOpenHelperDownload_(std::move(onOpenHelperDownload)),
      environment_(environment) {
    QVBoxLayout* column = nullptr;
    settings::makeScrollingPage(this, 12, &column);
    QWidget* content = column->parentWidget();
    // Makes a label, tags it with its style and enters it in labels_, the list restyle walks. A
    // label made on this page without this helper would not follow theme changes.
    const auto label = [this](const QString& text, QWidget* parent, Style style, bool wrap = false) {
        QLabel* made = makeLabel(text, parent, wrap);
        made->setProperty("settingsStyle", static_cast<int>(style));
        labels_.push_back(made);
        return made;
    };

    auto* titleBlock = new QVBoxLayout;
    titleBlock->setSpacing(3);
    auto* heading = new settings::TabTitle(texts::advancedTitle(), environment, content);
    heading->setContentsMargins(0, 0, 0, 0);
    titleBlock->addWidget(heading);
    titleBlock->addWidget(label(texts::advancedSubtitle(), content, Style::subtitle, true));
    column->addLayout(titleBlock);

    // The status card.
    statusCard_ = new SettingsCard(11, content);
    auto* statusRow = new QHBoxLayout(statusCard_);
    statusRow->setContentsMargins(14, 14, 14, 14);
    statusRow->setSpacing(8);
    // The dot and the spinner share the row, and refresh shows one of them at a time; a hidden
    // widget takes no room in the layout.
    indicatorDot_ = new Dot(environment.theme.good, 7, statusCard_);
    spinner_ = new SmallSpinner(statusCard_);
    spinner_->setStill(environment.reduceMotion);
    statusRow->addWidget(indicatorDot_, 0, Qt::AlignVCenter);
    statusRow->addWidget(spinner_, 0, Qt::AlignVCenter);
    auto* statusTexts = new QVBoxLayout;
    statusTexts->setSpacing(2);
    title_ = label(QString(), statusCard_, Style::statusTitle);
    detail_ = label(QString(), statusCard_, Style::statusDetail, true);
    statusTexts->addWidget(title_);
    statusTexts->addWidget(detail_);
    statusRow->addLayout(statusTexts, 1);
    statusRow->addSpacing(8);
    column->addWidget(statusCard_);

    // The feature card.
    auto* features = new SettingsCard(11, content);
    auto* featureColumn = new QVBoxLayout(features);
    featureColumn->setContentsMargins(14, 14, 14, 14);
    featureColumn->setSpacing(9);
    featureColumn->addWidget(new SectionHeader(texts::featuresHeader(), 0, environment, features));
    // One grid for the rows: the names' column is as wide as the widest name needs (150 at
    // least), so no name is cut and the details line up.
    auto* rows = new QGridLayout;
    rows->setHorizontalSpacing(8);
    rows->setVerticalSpacing(9);
    rows->setColumnMinimumWidth(1, 150);
    rows->setColumnStretch(2, 1);
    for (int i = 0; i < texts::featureCount; ++i) {
        const texts::Feature feature = texts::feature(i);
        auto* dot = new Dot(environment.theme.accent, 5, features);
        // restyle finds the feature dots by this name. It keeps them apart from the status dot,
        // whose colour refresh sets.
        dot->setObjectName(QStringLiteral("featureDot"));
        QLabel* name = label(feature.title, features, Style::featureTitle);
        name->setObjectName(QStringLiteral("featureTitle"));
        rows->addWidget(dot, i, 0, Qt::AlignVCenter);
        rows->addWidget(name, i, 1);
        rows->addWidget(label(feature.detail, features, Style::featureDetail), i, 2);
    }
    featureColumn->addLayout(rows);
    column->addWidget(features);

    // The privacy card.
    auto* privacy = new SettingsCard(11, content);
    privacy->setObjectName(QStringLiteral("privacyCard"));
    auto* privacyColumn = new QVBoxLayout(privacy);
    privacyColumn->setContentsMargins(14, 14, 14, 14);
    privacyColumn->setSpacing(4);
    privacyColumn->addWidget(label(texts::privateByDesign(), privacy, Style::privacyTitle));
    privacyColumn->addWidget(label(texts::privateByDesignBody(), privacy, Style::privacyBody, true));
    column->addWidget(privacy);
    column->addStretch(1);

    connect(&state_, &AppState::helperStatusChanged, this, &AdvancedMonitoringSettings::refresh);
    // Needs all widgets in place, since it styles them and then fills in the current status
    // through refresh.
    restyle();
}

AdvancedMonitoringSettings::~AdvancedMonitoringSettings() { endCheck(); }

void AdvancedMonitoringSettings::setEnvironment(const ViewEnvironment& environment) {
    environment_ = environment;
    restyle();
}

void AdvancedMonitoringSettings::restyle() {
    const Theme& t = environment_.theme;
    const Fonts& f = environment_.fonts;
    for (QLabel* label : labels_) {
        // The tag is read back as the integer the label helper stored.
        switch (static_cast<Style>(label->property("settingsStyle").toInt())) {
        case Style::subtitle: styleLabel(label, f.label(10.5), t.sub); break;
        case Style::statusTitle: styleLabel(label, f.label(12.5, QFont::DemiBold), t.text); break;
        case Style::statusDetail: styleLabel(label, f.label(10.5), t.sub); break;
        case Style::featureTitle: styleLabel(label, f.label(11, QFont::Medium), t.text); break;
        case Style::featureDetail: styleLabel(label, f.label(10.5), t.sub); break;
        case Style::privacyTitle: styleLabel(label, f.label(11.5, QFont::DemiBold), t.text); break;
        case Style::privacyBody: styleLabel(label, f.label(10.5), t.sub); break;
        }
    }
    // The search goes through all descendants, so it reaches the cards inside the scrolled
    // content. The privacy card is told apart by its object name alone; renaming it would give it
    // the plain tile fill.
    for (auto* card : findChildren<SettingsCard*>()) {
        card->setFill(card->objectName() == QStringLiteral("privacyCard") ? settings::faded(t.good, 0.09) : t.tile);
    }
    for (auto* dot : findChildren<Dot*>(QStringLiteral("featureDot"))) {
        dot->setColor(t.accent);
    }
    spinner_->setColor(t.sub);
    spinner_->setStill(environment_.reduceMotion);
    settings::styleScrollBars(this, t);
    refresh();
}

// isHidden tells whether the spinner itself was hidden, so the answer is right even while the page
// is not on screen, when isVisible would be false.
bool AdvancedMonitoringSettings::showsSpinner() const { return !spinner_->isHidden(); }

// Worked out again from the state, not read from the dot, so it gives a colour even while the
// spinner stands in for the dot.
QColor AdvancedMonitoringSettings::dotColor() const {
    return toneColor(helperStatusLook(state_.helperStatus().state, isChecking_).tone, environment_.theme);
}

void AdvancedMonitoringSettings::refresh() {
    const HelperStatus& status = state_.helperStatus();
    const HelperStatusLook look = helperStatusLook(status.state, isChecking_);
    const bool spinner = look.indicator == HelperIndicator::spinner;
    spinner_->setVisible(spinner);
    indicatorDot_->setVisible(!spinner);
    static_cast<Dot*>(indicatorDot_)->setColor(toneColor(look.tone, environment_.theme));
    title_->setText(look.title);
    detail_->setText(status.detail);
    // The card carries the title and the detail as its own accessible name and description, so
    // both must be updated along with the labels.
    statusCard_->setAccessibleName(look.title);
    statusCard_->setAccessibleDescription(status.detail);
    // True when the version changed or when the chip's presence doesn't fit it: a chip with an
    // empty version gives true == true, no chip with a version gives false == false. An unchanged
    // version keeps its chip.
    if (status.version != chipVersion_ || (chip_ != nullptr) == status.version.isEmpty()) {
        delete chip_;
        chip_ = nullptr;
        if (!status.version.isEmpty()) {
            chip_ = new Chip(texts::versionChip(status.version), environment_, statusCard_);
            // Appended at the end of the row, after the texts, which take the spare width.
            static_cast<QHBoxLayout*>(statusCard_->layout())->addWidget(chip_, 0, Qt::AlignVCenter);
        }
        chipVersion_ = status.version;
    }
}

// Cancels without waiting for the task to end, and a second call does nothing. It doesn't touch
// the widgets, which lets the destructor use it; hideEvent calls refresh itself afterwards.
void AdvancedMonitoringSettings::endCheck() {
    if (checkTask_) {
        checkTask_->cancel();
        checkTask_.reset();
    }
    isChecking_ = false;
}

void AdvancedMonitoringSettings::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (isChecking_ || checkTask_) {
        endCheck();
        refresh();
    }
}

}  // namespace kestrevane
