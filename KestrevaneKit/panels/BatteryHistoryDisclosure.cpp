/*
 * Draws the disclosure button and folds the history below it by animating the history widget's
 * maximum height. showing_ holds the state and the button's check mark follows it; a click, a
 * screen reader's toggle and a direct call all end in toggle(), and settle() sets the final state
 * with or without an animation. history_ starts as a line of text and is replaced by the real view
 * once the state has a store, so code must read the member afresh and not keep the pointer.
 */
#include "panels/BatteryHistoryDisclosure.h"

#include "core/AppState.h"
#include "history/BatteryHistoryStore.h"
#include "history/BatteryHistoryView.h"
#include "panels/MetricPanelParts.h"
#include "panels/PowerTexts.h"
#include "theme/HeightForWidthColumn.h"
#include "theme/Motion.h"
#include "theme/TextDrawing.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>

namespace kestrevane {

namespace {

constexpr double chevronBox = 9;
constexpr double chevronGap = 5;

// A chevron pointing right (closed) or down (open), stroked in a 9-point box.
void paintChevron(QPainter& painter, const QRectF& box, bool open, const QColor& color) {
    const QPointF c = box.center();
    // In the box of 9 this is 1.98, so the open chevron is about 7.9 wide and 4 high, and the
    // closed one the reverse.
    const double a = box.width() * 0.22;
    QPainterPath path;
    if (open) {
        path.moveTo(c.x() - 2 * a, c.y() - a);
        path.lineTo(c.x(), c.y() + a);
        path.lineTo(c.x() + 2 * a, c.y() - a);
    } else {
        path.moveTo(c.x() - a, c.y() - 2 * a);
        path.lineTo(c.x() + a, c.y());
        path.lineTo(c.x() - a, c.y() + 2 * a);
    }
    painter.strokePath(path, QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

} // namespace

BatteryHistoryToggle::BatteryHistoryToggle(const ViewEnvironment& environment, QWidget* parent)
    : QAbstractButton(parent), environment_(environment) {
    setCheckable(true);
    setText(QString::fromUtf8(powertexts::historyDisclosure));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

// Hides QWidget::font(), so that the size hint and the painting measure with the same label font.
QFont BatteryHistoryToggle::font() const { return environment_.fonts.label(11.5, QFont::Medium); }

QSize BatteryHistoryToggle::sizeHint() const {
    const QFontMetricsF metrics(font());
    return {ceilInt(chevronBox + chevronGap + metrics.horizontalAdvance(text())), ceilInt(metrics.height() + 4)};
}

void BatteryHistoryToggle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = environment_.theme.accent;
    const QFont labelFont = font();
    const QFontMetricsF metrics(labelFont);
    // At 100 wide, 86 is left after the chevron and its gap; a longer title is cut with an
    // ellipsis. The minimum width hint is 0, so this can happen.
    const double textWidth = std::min(metrics.horizontalAdvance(text()), std::max(0.0, width() - chevronBox - chevronGap));
    paintChevron(painter, QRectF(0, (height() - chevronBox) / 2, chevronBox, chevronBox), isChecked(), ink);
    painter.setFont(labelFont);
    painter.setPen(ink);
    // The extra 1 goes to both the rectangle and the elision limit, so a title that just fits
    // isn't cut by rounding.
    painter.drawText(QRectF(chevronBox + chevronGap, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(text(), Qt::ElideRight, textWidth + 1));
}

// With no state the line of text stays in place.
BatteryHistoryDisclosure::BatteryHistoryDisclosure(const ViewEnvironment& environment, QWidget* parent)
    : BatteryHistoryDisclosure(environment, nullptr, parent) {}

BatteryHistoryDisclosure::BatteryHistoryDisclosure(const ViewEnvironment& environment, const AppState* state,
                                                   QWidget* parent)
    : QWidget(parent), environment_(environment), button_(new BatteryHistoryToggle(environment, this)),
      column_(new HeightForWidthColumn(this)), animation_(new QVariantAnimation(this)) {
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(6);
    column_->addWidget(button_);
    // Without a battery history store a line says there is nothing recorded to show.
    history_ = makeSecondaryText(QString::fromUtf8(powertexts::historyPending), 11, 1, 0, environment_, this);
    // Cap 0 and hidden match showing_ being false at the start.
    history_->setMaximumHeight(0);
    history_->setVisible(false);
    column_->addWidget(history_);
    if (state != nullptr) {
        // Tried at once and again on each change signal, since the store may not exist yet.
        showHistoryOf(*state);
        connect(state, &AppState::batteryHistoryChanged, this, [this, state] { showHistoryOf(*state); });
    }

    const MotionSpec& motion = Motion::pop();
    animation_->setEasingCurve(motion.curve);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // An easing curve can run below its end value, and a height must not be negative.
        history_->setMaximumHeight(std::max(0, value.toInt()));
        updateGeometry();
    });
    connect(animation_, &QVariantAnimation::finished, this, [this] { settle(); });
    // Toggled, not clicked: a screen reader's toggle action checks the button without a click.
    connect(button_, &QAbstractButton::toggled, this, [this](bool checked) {
        // toggle() also sets the check mark, which emits this signal again; by then both values
        // agree, and the comparison ends the loop.
        if (checked != showing_) {
            toggle();
        }
    });
    applyHint();
}

void BatteryHistoryDisclosure::showHistoryOf(const AppState& state) {
    BatteryHistoryStore* store = BatteryHistoryStore::of(state);
    // Once a view is in place later signals change nothing, so the swap happens at most once.
    if (store == nullptr || qobject_cast<BatteryHistoryView*>(history_) != nullptr) {
        return;
    }
    auto* view = new BatteryHistoryView(*store, environment_, localBatteryHistoryDateFormat(), this);
    // Taking over the current cap keeps the height from jumping when the swap falls within an
    // animation. The animation writes through history_, so it goes on with the new view.
    view->setMaximumHeight(history_->maximumHeight());
    view->setVisible(history_->isVisible());
    delete column_->replaceWidget(history_, view); // the layout hands back the old widget's item
    // Deleted after the layout has let go of it. history_ dangles until the next line, so nothing
    // that reads it may come between.
    delete history_;
    history_ = view;
    updateGeometry();
}

bool BatteryHistoryDisclosure::isAnimating() const { return animation_->state() == QAbstractAnimation::Running; }

int BatteryHistoryDisclosure::historyHeight() const {
    // Before the panel lays the disclosure out it has no width yet: the history's own guess then.
    const int width = this->width() > 0 ? this->width() : history_->sizeHint().width();
    // A widget without height for width gives -1 here, and its size hint then decides.
    const int height = history_->hasHeightForWidth() ? history_->heightForWidth(width) : -1;
    return height >= 0 ? height : history_->sizeHint().height();
}

void BatteryHistoryDisclosure::settle() {
    // Open, the history has no cap at all: it follows its content's height from then on.
    history_->setVisible(showing_);
    history_->setMaximumHeight(showing_ ? QWIDGETSIZE_MAX : 0);
    updateGeometry();
}

void BatteryHistoryDisclosure::toggle() {
    // Flipped before setChecked, so that the toggled handler finds nothing left to do.
    showing_ = !showing_;
    button_->setChecked(showing_);
    applyHint();
    // Stopping part way emits no finished signal, so settle() isn't run and the cap stays where
    // the animation left it.
    animation_->stop();
    const int duration = motionDuration(Motion::pop(), environment_.reduceMotion);
    if (duration == 0) {
        // Without an animation there is no finished signal, so the end state is set here.
        settle();
        return;
    }
    const int whole = historyHeight();
    // From where the history is now: whole when open, part way when the animation was running.
    const int from = history_->maximumHeight() == QWIDGETSIZE_MAX ? whole : history_->maximumHeight();
    if (showing_) {
        // A hidden widget takes no room in the layout, so it has to be shown before it can grow.
        // When closing, it stays visible until settle() hides it.
        history_->setVisible(true);
    }
    animation_->setDuration(duration);
    // With a whole height of 200, a reversal at 80 runs from 80 to 0, and closing from fully open
    // runs from 200. The minimum matters when the content has become shorter than the cap.
    animation_->setStartValue(std::min(from, whole));
    animation_->setEndValue(showing_ ? whole : 0);
    animation_->start();
}

void BatteryHistoryDisclosure::applyHint() {
    button_->setChecked(showing_);
    button_->setAccessibleDescription(
        QString::fromUtf8(showing_ ? powertexts::historyHideHint : powertexts::historyShowHint));
}

} // namespace kestrevane
