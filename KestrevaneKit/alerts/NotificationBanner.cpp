/*
 * Shows one notification as a fixed-width card that is a button, with a smaller dismiss button as
 * its child. cardLayout measures the texts and places every part; refit turns its height into the
 * widget's fixed size, and paintEvent calls it again and draws into the same rectangles. The age
 * text depends on the clock and takes width from the title, so a single-shot timer refits,
 * repaints and arms itself again. Opening, dismissing and hovering are passed on through the
 * callbacks in actions_, which may be empty.
 */
#include "alerts/NotificationBanner.h"

#include "core/AlertTexts.h"
#include "core/ModuleMeta.h"
#include "theme/Chrome.h"
#include "theme/GlyphPainter.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace kestrevane {
namespace {

constexpr double insetV = 11;
constexpr double insetH = 12;
constexpr double tileSize = 30;
constexpr double tileRadius = 8;
constexpr double rowSpacing = 10;
constexpr double dismissSize = 16;
constexpr double ageGap = 6;
constexpr double columnSpacing = 2;
constexpr double bodyLineSpacing = 1.5;
constexpr double bodyOpacityFactor = 0.68 / 0.62;
// What is left between the tile and the dismiss button: cardWidth - 24 - 30 - 16 - 20, so
// cardWidth - 90.
constexpr double columnWidth = NotificationBanner::cardWidth - 2 * insetH - tileSize - dismissSize - 2 * rowSpacing;

QColor moduleColor(ModuleID module) { return accentColor(module); }

QFont titleFont(const Fonts& fonts) { return fonts.label(12, QFont::DemiBold); }
QFont ageFont(const Fonts& fonts) { return fonts.label(10); }
QFont bodyFont(const Fonts& fonts) { return fonts.label(11.5); }

// Lays `layout` out at `width`, lines `spacing` apart; returns its height.
double layOut(QTextLayout& layout, double width, double spacing) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    double y = 0;
    bool first = true;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(width);
        if (!first) {
            y += spacing;
        }
        line.setPosition(QPointF(0, y));
        y += line.height();
        first = false;
    }
    layout.endLayout();
    return y;
}

// The round dismiss button at the card's trailing edge.
class DismissButton : public QAbstractButton {
public:
    DismissButton(const ViewEnvironment& environment, QWidget* parent) : QAbstractButton(parent), environment_(environment) {
        setFixedSize(static_cast<int>(dismissSize), static_cast<int>(dismissSize));
        // Clicking the button must not move the keyboard focus; the banner itself refuses focus
        // too.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
        setAccessibleName(QString::fromUtf8(alerttexts::dismiss));
        setAttribute(Qt::WA_Hover);
    }
    void setEnvironment(const ViewEnvironment& environment) {
        environment_ = environment;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The fill is chosen while painting, from underMouse(), which is why the enter and leave
        // handlers ask for a repaint.
        painter.setBrush(underMouse() ? QColor(128, 128, 145, static_cast<int>(std::lround(0.35 * 255)))
                                      : environment_.theme.tile);
        painter.drawEllipse(QRectF(rect()));
        QFont mark;
        mark.setWeight(QFont::DemiBold);
        setFontPixelSize(mark, 9);
        painter.setFont(mark);
        painter.setPen(environment_.theme.sub);
        painter.drawText(QRectF(rect()), Qt::AlignCenter, QString::fromUtf8(alerttexts::dismissMark));
    }
    void enterEvent(QEnterEvent* event) override {
        QAbstractButton::enterEvent(event);
        update();
    }
    void leaveEvent(QEvent* event) override {
        QAbstractButton::leaveEvent(event);
        update();
    }

private:
    ViewEnvironment environment_;
};

} // namespace

NotificationBanner::NotificationBanner(const VNotification& notification, const ViewEnvironment& environment,
                                       Actions actions, std::function<Date()> now, QWidget* parent)
    : QAbstractButton(parent), notification_(notification), environment_(environment), actions_(std::move(actions)),
      now_(now ? std::move(now) : [] { return Date::now(); }) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(notification_.title);
    setAccessibleDescription(notification_.body);
    setWhatsThis(QString::fromUtf8(alerttexts::opensPanelStart) + meta(notification_.module).name +
                 QString::fromUtf8(alerttexts::opensPanelEnd));
    // As a child the button receives the presses that land on it, so dismissing a card does not
    // also open it.
    auto* dismiss = new DismissButton(environment_, this);
    dismiss_ = dismiss;
    dismiss_->move(static_cast<int>(cardWidth - insetH - dismissSize), static_cast<int>(insetV));
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (actions_.onOpen) {
            actions_.onOpen();
        }
    });
    connect(dismiss_, &QAbstractButton::clicked, this, [this] {
        if (actions_.onDismiss) {
            actions_.onDismiss();
        }
    });
    // The size has to be set here because the card places itself in no layout; it depends on the
    // clock and the fonts, which are both in place by now.
    refit();
    ageTimer_.setSingleShot(true);
    connect(&ageTimer_, &QTimer::timeout, this, [this] {
        // A longer age ("9m ago" to "10m ago") narrows the title beside it, which may wrap anew.
        refit();
        update();
        scheduleAgeRedraw();
    });
    scheduleAgeRedraw();
}

QString NotificationBanner::relativeTime(Date date, Date now) {
    const double minutes = std::trunc(now.secondsSince(date) / 60.0);
    // Written as a negation so that NaN also reads as new, together with dates in the future and
    // ages below a minute. Ages are cut, not rounded: 119 s is still 1 minute.
    if (!(minutes >= 1)) {
        return QString::fromUtf8(alerttexts::ageNow);
    }
    // Ages beyond what a card can reach are shown as the largest whole number of minutes.
    const auto whole = static_cast<qint64>(std::min(minutes, 9.0e15));
    return QString::number(whole) + QString::fromUtf8(alerttexts::ageMinutesSuffix);
}

void NotificationBanner::scheduleAgeRedraw() {
    // On the schedule that starts at the alert's date and repeats every 30 s.
    const double age = now_().secondsSince(notification_.date);
    // An age of 47 s waits 13 s, to the 60 s mark where the minute changes. A date 5 s ahead waits
    // those 5 s, and one further ahead is looked at again every 30 s.
    const double wait = age < 0 ? std::min(-age, 30.0) : 30.0 - std::fmod(age, 30.0);
    // The wait is rounded up to whole milliseconds and is at least 1, so the timer cannot spin at
    // zero. Each wait is computed from the current age, so a late tick does not shift the later
    // ones.
    ageTimer_.start(static_cast<int>(std::ceil(std::clamp(wait, 0.001, 30.0) * 1000.0)));
}

void NotificationBanner::setEnvironment(const ViewEnvironment& environment) {
    environment_ = environment;
    // The cast holds because the constructor stores a DismissButton in dismiss_; any other type
    // there would break it.
    static_cast<DismissButton*>(dismiss_)->setEnvironment(environment);
    refit();
    update();
}

void NotificationBanner::refit() {
    const QSize size = sizeHint();
    // Nothing is set again when the size is unchanged. The second test catches a widget that
    // happens to have the right size but is not yet fixed to it.
    if (size != this->size() || minimumSize() != maximumSize()) {
        setFixedSize(size);
    }
}

NotificationBanner::CardLayout NotificationBanner::cardLayout() const {
    CardLayout result;
    const Fonts& fonts = environment_.fonts;
    const QString age = relativeTime(notification_.date, now_());
    const double ageWidth = QFontMetricsF(ageFont(fonts)).horizontalAdvance(age);
    const double columnX = insetH + tileSize + rowSpacing;
    // Only the title shares its width with the age, and it does so on all its lines; the body
    // below uses the full column.
    const double titleWidth = std::max(1.0, columnWidth - ageGap - ageWidth);
    QTextLayout title(notification_.title, titleFont(fonts));
    const double titleHeight = layOut(title, titleWidth, 0);
    QTextLayout body(notification_.body, bodyFont(fonts));
    const double bodyHeight = layOut(body, columnWidth, bodyLineSpacing);
    result.tile = QRectF(insetH, insetV, tileSize, tileSize);
    result.title = QRectF(columnX, insetV, titleWidth, titleHeight);
    // The age sits on the title's first baseline.
    const QFontMetricsF ageMetrics(ageFont(fonts));
    const double baseline = insetV + (title.lineCount() > 0 ? title.lineAt(0).ascent() : 0);
    result.age = QRectF(columnX + columnWidth - ageWidth, baseline - ageMetrics.ascent(), ageWidth, ageMetrics.height());
    result.body = QRectF(columnX, insetV + titleHeight + columnSpacing, columnWidth, bodyHeight);
    // The tallest of tile, dismiss button and text column sets the height. A title of 15 and a
    // body of 28 give 15 + 2 + 28 = 45, so the card is 67 high; with little text the tile keeps it
    // at 52.
    const double content = std::max({tileSize, dismissSize, titleHeight + columnSpacing + bodyHeight});
    result.height = std::ceil(insetV + content + insetV);
    return result;
}

int NotificationBanner::cardHeight() const { return static_cast<int>(cardLayout().height); }

QSize NotificationBanner::sizeHint() const { return QSize(cardWidth, cardHeight()); }

void NotificationBanner::paintEvent(QPaintEvent*) {
    const Theme& theme = environment_.theme;
    const Fonts& fonts = environment_.fonts;
    const CardLayout layout = cardLayout();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const QRectF card(0, 0, width(), height());
    QPainterPath shape;
    shape.addRoundedRect(card, cornerRadius, cornerRadius);
    painter.save();
    // The clip rounds the corners of both plain fills. It is dropped again before the border,
    // whose outer edge would otherwise be cut by it.
    painter.setClipPath(shape);
    // The popover material in its opaque form, with the panel colour over it.
    painter.fillRect(card, chromeBackground(theme));
    painter.fillRect(card, theme.panel);
    painter.restore();
    painter.setPen(QPen(theme.pbrd, 1));
    painter.setBrush(Qt::NoBrush);
    // Moving the 1 wide line in by half its width keeps it wholly inside the widget, and the
    // radius shrinks by the same half to stay concentric.
    painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5, cornerRadius - 0.5);

    // The glyph tile.
    const QColor tint = moduleColor(notification_.module);
    QColor tileFill = tint;
    tileFill.setAlphaF(0.22f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tileFill);
    painter.drawRoundedRect(layout.tile, tileRadius, tileRadius);
    const QPointF centre = layout.tile.center();
    // Centres a glyph of the given size on the tile, so each module can use its own proportions.
    const auto frameAround = [&centre](double w, double h) { return QRectF(centre.x() - w / 2, centre.y() - h / 2, w, h); };
    switch (notification_.module) {
    case ModuleID::sen: paintThermometerGlyph(painter, frameAround(10, 15), tint); break;
    case ModuleID::bat: paintBatteryGlyph(painter, frameAround(20, 10), 70, tint, 25, 12); break;
    case ModuleID::cc: paintClaudeGlyph(painter, frameAround(15, 15), tint); break;
    case ModuleID::cx: paintCodexGlyph(painter, frameAround(15, 15), tint); break;
    default: paintDashboardGlyph(painter, frameAround(14, 14), tint); break;
    }

    // Title, age and body.
    QTextLayout title(notification_.title, titleFont(fonts));
    // cardLayout's text layouts ended with that call, so the lines are broken again here. Font,
    // width and spacing must match the ones used there, or the text would not fit its rectangle.
    layOut(title, layout.title.width(), 0);
    painter.setPen(theme.text);
    title.draw(&painter, layout.title.topLeft());
    painter.setFont(ageFont(fonts));
    painter.setPen(theme.sub);
    painter.drawText(layout.age, Qt::AlignLeft | Qt::AlignTop, relativeTime(notification_.date, now_()));
    QTextLayout body(notification_.body, bodyFont(fonts));
    layOut(body, layout.body.width(), bodyLineSpacing);
    QColor bodyColor = theme.sub;
    // The factor is above 1 (about 1.097), so the body is slightly stronger than `sub`; the cap
    // keeps an already opaque colour at 1.
    bodyColor.setAlphaF(static_cast<float>(std::min(1.0, bodyColor.alphaF() * bodyOpacityFactor)));
    painter.setPen(bodyColor);
    body.draw(&painter, layout.body.topLeft());
}

// Qt sends a parent no leave event when the pointer moves onto its child, so the card still counts
// as hovered over the dismiss button.
void NotificationBanner::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    if (actions_.onHover) {
        actions_.onHover(true);
    }
}

void NotificationBanner::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    if (actions_.onHover) {
        actions_.onHover(false);
    }
}

} // namespace kestrevane
