/*
 * Draws one alert entry as a tile that is itself a button. layOutRow works out the geometry for
 * both sizing and painting: heightForWidth runs it for the height alone, and paintEvent runs it
 * again at the real width and draws from the rectangles it returns. The time text is made once, in
 * the constructor, and its width decides how much room the title has to wrap in.
 */
#include "alerts/AlertLogRow.h"

#include "core/AlertTexts.h"
#include "core/ClockFormatters.h"

#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace kestrevane {
namespace {

constexpr double inset = 9;
constexpr double radius = 8;
constexpr double gap = 8;
constexpr double lineGap = 3;

QFont rowFont(const ViewEnvironment& environment) { return environment.fonts.label(11); }

struct RowLayout {
    QRectF title;
    QRectF sub;
    QRectF time;
    double height = 0;
};

// Wraps the title beside the time and puts the second text under it. With `titleLayout` given, the
// broken lines stay in it for drawing; with null a local layout is used and only the measurements
// survive.
RowLayout layOutRow(const QString& title, const QString& time, const QFont& font, double width,
                    QTextLayout* titleLayout) {
    const QFontMetricsF metrics(font);
    const double timeWidth = metrics.horizontalAdvance(time);
    // A row 320 wide with a time 50 wide leaves 320 - 18 - 8 - 50 = 244. The floor of 1 keeps the
    // line width positive in a very narrow row.
    const double titleWidth = std::max(1.0, width - 2 * inset - gap - timeWidth);
    QTextLayout local(title, font);
    QTextLayout& layout = titleLayout != nullptr ? *titleLayout : local;
    layout.setText(title);
    layout.setFont(font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(titleWidth);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    RowLayout result;
    result.title = QRectF(inset, inset, titleWidth, y);
    result.sub = QRectF(inset, inset + y + lineGap, titleWidth, metrics.height());
    result.time = QRectF(width - inset - timeWidth, inset, timeWidth, metrics.height());
    // sub.bottom() already contains the top inset, so it is taken off before both insets are
    // added: 14 high texts and a one-line title give 9 + (14 + 3 + 14) + 9 = 49.
    result.height = std::ceil(inset + std::max(result.sub.bottom() - inset, metrics.height()) + inset);
    return result;
}

} // namespace

AlertLogRow::AlertLogRow(const AlertLogEntry& entry, const ViewEnvironment& environment, QWidget* parent)
    : QAbstractButton(parent), entry_(entry), environment_(environment) {
    time_ = ClockFormatters::shared()
                .formatter(ClockFormatters::Style::localized(QStringLiteral("jm")), currentClockLocale(),
                           currentClockTimeZone())
                .format(entry.date);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(entry.title);
    setAccessibleDescription(QString::fromUtf8(alerttexts::openRelated) + QStringLiteral(", ") + time_);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void AlertLogRow::setEnvironment(const ViewEnvironment& environment) {
    environment_ = environment;
    // Other fonts can change the height, so the parent's layout must ask for it again; update()
    // alone would only repaint at the old size.
    updateGeometry();
    update();
}

int AlertLogRow::heightForWidth(int width) const {
    return static_cast<int>(layOutRow(entry_.title, time_, rowFont(environment_), width, nullptr).height);
}

QSize AlertLogRow::sizeHint() const { return QSize(320, heightForWidth(320)); }

void AlertLogRow::paintEvent(QPaintEvent*) {
    const Theme& theme = environment_.theme;
    const QFont font = rowFont(environment_);
    QTextLayout title;
    const RowLayout layout = layOutRow(entry_.title, time_, font, width(), &title);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.tile);
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    painter.setPen(theme.text);
    title.draw(&painter, layout.title.topLeft());
    painter.setFont(font);
    painter.setPen(theme.sub);
    painter.drawText(layout.sub, Qt::AlignLeft | Qt::AlignTop, QString::fromUtf8(alerttexts::openRelated));
    painter.drawText(layout.time, Qt::AlignLeft | Qt::AlignTop, time_);
}

} // namespace kestrevane
