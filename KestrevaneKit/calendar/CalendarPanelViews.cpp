/*
 * Paints the rows and the month grid of the clock panel by hand. Data is pushed in through
 * setters, which store it and ask for a repaint; paintEvent then draws from the stored values
 * alone. Vertical size policies are fixed, so sizeHint decides the heights, and it measures the
 * same fonts and gaps that paintEvent uses: a change to one needs the same change in the other. A
 * new environment can bring new fonts, so setEnvironment has each widget measured again as well as
 * repainted.
 */
#include "calendar/CalendarPanelViews.h"

#include "calendar/MonthGridAccessible.h"
#include "core/ColorOpacity.h"
#include "core/Luminance.h"

#include "theme/TabularDigits.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace kestrevane {

namespace {

// Fills the widget's last pixel row: at a height of 32 the line covers y 31 to 32. It has to lie
// inside the widget, since Qt clips painting to its bounds.
void drawHairline(QPainter& painter, const QWidget& widget, const Theme& theme) {
    painter.fillRect(QRectF(0, widget.height() - 1, widget.width(), 1), theme.hair);
}

} // namespace

// Header -------------------------------------------------------------------------------------

CalendarHeaderView::CalendarHeaderView(const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent), environment_(environment) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void CalendarHeaderView::setEnvironment(const ViewEnvironment& environment) {
    environment_ = environment;
    updateGeometry();
    update();
}

void CalendarHeaderView::setTexts(const QString& month, const QString& clock) {
    // Unchanged texts stop here, so frequent refreshes cost no repaint and don't set the
    // accessible name again.
    if (month == month_ && clock == clock_) {
        return;
    }
    month_ = month;
    clock_ = clock;
    setAccessibleName(month + QStringLiteral(", ") + clock);
    update();
}

QSize CalendarHeaderView::sizeHint() const {
    const QFontMetricsF month(environment_.fonts.label(13.5, QFont::DemiBold));
    const QFontMetricsF clock(environment_.fonts.figure(11.5, QFont::Medium));
    // Both texts share a baseline, so the tallest ascent and the deepest descent are taken
    // separately. With ascents 13 and 11 and descents 3 and 4 the height is 17, more than either
    // font needs alone.
    const double ascent = std::max(month.ascent(), clock.ascent());
    const double descent = std::max(month.descent(), clock.descent());
    return QSize(200, static_cast<int>(std::ceil(ascent + descent)));
}

void CalendarHeaderView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont monthFont = environment_.fonts.label(13.5, QFont::DemiBold);
    const QFont clockFont = environment_.fonts.figure(11.5, QFont::Medium);
    const QFontMetricsF month(monthFont);
    const QFontMetricsF clock(clockFont);
    const double baseline = std::max(month.ascent(), clock.ascent());
    const double clockWidth = clock.horizontalAdvance(clock_);
    painter.setPen(environment_.theme.text);
    painter.setFont(monthFont);
    // The month gives way to the clock: in a width of 200 with a clock 40 wide it gets 152, which
    // leaves a gap of 8. The lower bound of 0 covers a widget narrower than the clock.
    painter.drawText(QPointF(0, baseline), month.elidedText(month_, Qt::ElideRight, std::max(0.0, width() - clockWidth - 8)));
    painter.setFont(clockFont);
    painter.drawText(QPointF(width() - clockWidth, baseline), clock_);
}

// Month grid ---------------------------------------------------------------------------------

MonthGridView::MonthGridView(const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent), environment_(environment) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    installMonthGridAccessibility();
}

QString MonthGridView::cellLabel(int index) const {
    // The index is checked while still signed, because a negative one would turn into a huge value
    // in the cast to size_t below.
    if (index < 0 || index >= static_cast<int>(cells_.size())) {
        return {};
    }
    const CalendarCalc::CalendarCell& cell = cells_[static_cast<std::size_t>(index)];
    return QString::number(cell.day) + (cell.isToday ? QStringLiteral(", today") : QString());
}

void MonthGridView::setEnvironment(const ViewEnvironment& environment) {
    environment_ = environment;
    updateGeometry();
    update();
}

void MonthGridView::setGrid(const QStringList& weekdays, const std::vector<CalendarCalc::CalendarCell>& cells) {
    // A new grid needs only a repaint, never a new layout, because sizeHint doesn't look at the
    // cells.
    if (weekdays == weekdays_ && cells == cells_) {
        return;
    }
    weekdays_ = weekdays;
    cells_ = cells;
    update();
}

double MonthGridView::weekdayRowHeight() const {
    return std::ceil(QFontMetricsF(environment_.fonts.label(9, QFont::DemiBold)).height());
}

QSize MonthGridView::sizeHint() const {
    // Room for six weeks and the five gaps between them is reserved whatever the month, so the
    // panel below doesn't move when a month fills fewer rows.
    const double height = weekdayRowHeight() + sectionSpacing + 6 * cellHeight + 5 * rowSpacing;
    return QSize(7 * 10 + 6 * static_cast<int>(columnSpacing), static_cast<int>(std::ceil(height)));
}

QRectF MonthGridView::cellRect(int index) const {
    // The seven columns share what the six gaps leave over, so the grid stretches with the widget.
    // Cells run row by row: index 9 is row 1, column 2.
    const double column = (width() - 6 * columnSpacing) / 7.0;
    const int row = index / 7;
    const int col = index % 7;
    const double top = weekdayRowHeight() + sectionSpacing + row * (cellHeight + rowSpacing);
    return QRectF(col * (column + columnSpacing), top, column, cellHeight);
}

void MonthGridView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme& theme = environment_.theme;
    // The same formula as in cellRect; the two must stay equal or the weekday names drift away
    // from their columns.
    const double column = (width() - 6 * columnSpacing) / 7.0;

    painter.setFont(environment_.fonts.label(9, QFont::DemiBold));
    painter.setPen(withOpacity(theme.sub, 0.45 / 0.62));
    for (int i = 0; i < weekdays_.size() && i < 7; ++i) {
        painter.drawText(QRectF(i * (column + columnSpacing), 0, column, weekdayRowHeight()), Qt::AlignCenter, weekdays_[i]);
    }

    // Day numbers in tabular figures, so the columns of numbers line up: the label face when its
    // digits are tabular, else the figure face.
    QFont dayFont = environment_.fonts.label(11);
    if (!hasTabularDigits(dayFont)) {
        dayFont = environment_.fonts.figure(11);
    }
    // 42 is six rows of seven, the space sizeHint reserves; further cells would fall below the
    // widget.
    for (std::size_t i = 0; i < cells_.size() && i < 42; ++i) {
        const CalendarCalc::CalendarCell& cell = cells_[i];
        const QRectF rect = cellRect(static_cast<int>(i));
        // A fresh copy for each cell keeps the weight set for one day from carrying over to the
        // next.
        QFont font = dayFont;
        QColor color;
        // Today is tested before the month, so its cell is filled even when it lies outside the
        // current month.
        if (cell.isToday) {
            QPainterPath path;
            path.addRoundedRect(rect, 7, 7);
            painter.fillPath(path, theme.accent);
            font.setWeight(QFont::Bold);
            // The number has to stay readable on the accent fill: a luminance of 0.6 gets the
            // theme's ink, while 0.45 or less gets white.
            color = relativeLuminance(theme.accent) > 0.45 ? Theme::inkOnAccent() : QColor(Qt::white);
        } else if (cell.inCurrentMonth) {
            font.setWeight(QFont::Medium);
            color = theme.text;
        } else {
            color = withOpacity(theme.sub, 0.3 / 0.62);
        }
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(rect, Qt::AlignCenter, QLocale().toString(cell.day));
    }
}

// Event row ----------------------------------------------------------------------------------

CalendarEventRow::CalendarEventRow(const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent), environment_(environment) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void CalendarEventRow::setEnvironment(const ViewEnvironment& environment) {
    environment_ = environment;
    updateGeometry();
    update();
}

void CalendarEventRow::setEvent(const QString& title, const QString& location, const QString& time, int hue) {
    // This must be worked out before location_ is overwritten. Only a location that appears or
    // vanishes changes the row's height; swapping one for another just needs a repaint.
    const bool shape = location.isEmpty() != location_.isEmpty();
    title_ = title;
    location_ = location;
    time_ = time;
    hue_ = hue;
    QStringList parts{title};
    // An empty location is left out, so the spoken name has no gap between two commas.
    if (!location.isEmpty()) {
        parts.append(location);
    }
    parts.append(time);
    setAccessibleName(parts.join(QStringLiteral(", ")));
    if (shape) {
        updateGeometry();
    }
    update();
}

QSize CalendarEventRow::sizeHint() const {
    double column = QFontMetricsF(environment_.fonts.label(12, QFont::Medium)).height();
    if (!location_.isEmpty()) {
        column += 1 + QFontMetricsF(environment_.fonts.label(10.5)).height();
    }
    // The row is at least as tall as the 22 pixel colour bar, plus 5 above and 5 below. A title of
    // 15 alone gives 32; with a location of 13 the column is 29 and the row 39.
    return QSize(200, static_cast<int>(std::ceil(std::max(22.0, column) + 10)));
}

void CalendarEventRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme& theme = environment_.theme;
    const double contentHeight = height() - 10.0;

    QPainterPath bar;
    // The bar is centred in the content: in a row 39 high the content is 29, so the bar starts at
    // 5 + 3.5 = 8.5.
    bar.addRoundedRect(QRectF(0, 5 + (contentHeight - 22) / 2, 3, 22), 1.5, 1.5);
    painter.fillPath(bar, CalendarPanelRules::hueColor(theme, hue_));

    const QFont timeFont = environment_.fonts.figure(11, QFont::Medium);
    const QFontMetricsF timeMetrics(timeFont);
    // The time is measured first and shown in full; title and location share what it leaves.
    const double timeWidth = timeMetrics.horizontalAdvance(time_);
    painter.setFont(timeFont);
    painter.setPen(withOpacity(theme.sub, 0.65 / 0.62));
    painter.drawText(QRectF(width() - timeWidth, 5, timeWidth, contentHeight), Qt::AlignRight | Qt::AlignVCenter, time_);

    const QFont titleFont = environment_.fonts.label(12, QFont::Medium);
    const QFont locationFont = environment_.fonts.label(10.5);
    const QFontMetricsF title(titleFont);
    const QFontMetricsF location(locationFont);
    const double left = 3 + 9;
    // Taken off are the bar with its gap (12), a gap of 9 and the time: a width of 200 with a time
    // 40 wide leaves 139. Longer texts are elided to this.
    const double textWidth = std::max(0.0, width() - left - 9 - timeWidth);
    const double column = title.height() + (location_.isEmpty() ? 0 : 1 + location.height());
    // The text block is centred as a whole, and its column height must match the one in sizeHint,
    // including the single pixel between the lines.
    double y = 5 + (contentHeight - column) / 2;
    painter.setFont(titleFont);
    painter.setPen(theme.text);
    // Drawing at a point places the baseline there, so the ascent is added to the top of the line.
    painter.drawText(QPointF(left, y + title.ascent()), title.elidedText(title_, Qt::ElideRight, textWidth));
    if (!location_.isEmpty()) {
        y += title.height() + 1;
        painter.setFont(locationFont);
        painter.setPen(theme.sub);
        painter.drawText(QPointF(left, y + location.ascent()), location.elidedText(location_, Qt::ElideRight, textWidth));
    }
    drawHairline(painter, *this, theme);
}

// World clock row ----------------------------------------------------------------------------

WorldClockRow::WorldClockRow(const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent), environment_(environment) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void WorldClockRow::setEnvironment(const ViewEnvironment& environment) {
    environment_ = environment;
    updateGeometry();
    update();
}

void WorldClockRow::setTexts(const CalendarPanelRules::WorldClockTexts& texts) {
    // The comparison covers all four texts, so as the clock runs a row repaints only when
    // something it shows has changed.
    if (texts == texts_) {
        return;
    }
    texts_ = texts;
    QStringList parts{texts.name, texts.offset};
    if (!texts.day.isEmpty()) {
        parts.append(texts.day);
    }
    parts.append(texts.time);
    setAccessibleName(parts.join(QStringLiteral(", ")));
    update();
}

QSize WorldClockRow::sizeHint() const {
    const QFontMetricsF name(environment_.fonts.label(12, QFont::Medium));
    const QFontMetricsF time(environment_.fonts.figure(12, QFont::Medium));
    const double ascent = std::max(name.ascent(), time.ascent());
    const double descent = std::max(name.descent(), time.descent());
    // The 9 is split into 4.5 above and 4.5 below the line, and paintEvent starts its baseline
    // from that same 4.5. Only the name and time fonts are measured; the offset and the day use a
    // smaller size on the same baseline.
    return QSize(200, static_cast<int>(std::ceil(ascent + descent + 9)));
}

void WorldClockRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const Theme& theme = environment_.theme;
    const QFont nameFont = environment_.fonts.label(12, QFont::Medium);
    const QFont offsetFont = environment_.fonts.label(10);
    const QFont dayFont = environment_.fonts.label(10, QFont::Medium);
    const QFont timeFont = environment_.fonts.figure(12, QFont::Medium);
    const QFontMetricsF name(nameFont);
    const QFontMetricsF offset(offsetFont);
    const QFontMetricsF day(dayFont);
    const QFontMetricsF time(timeFont);
    const double baseline = 4.5 + std::max(name.ascent(), time.ascent());

    const double timeWidth = time.horizontalAdvance(texts_.time);
    // `right` is the left edge of what has been placed so far, and it moves left as the row fills
    // from the right. With a width of 200 and a time 40 wide it is 160; a day label 50 wide then
    // takes it to 103.
    double right = width() - timeWidth;
    painter.setFont(timeFont);
    painter.setPen(theme.text);
    painter.drawText(QPointF(right, baseline), texts_.time);
    if (!texts_.day.isEmpty()) {
        const double dayWidth = day.horizontalAdvance(texts_.day);
        right -= 7 + dayWidth;
        painter.setFont(dayFont);
        painter.setPen(theme.sub);
        painter.drawText(QPointF(right, baseline), texts_.day);
    }
    const double offsetWidth = offset.horizontalAdvance(texts_.offset);
    // The name gets what is left after the offset, a gap of 7 before it and one of 8 after it:
    // from 103 with an offset 30 wide, 58 remain. Only the name is ever shortened.
    const double nameRoom = std::max(0.0, right - 8 - 7 - offsetWidth);
    const QString shownName = name.elidedText(texts_.name, Qt::ElideRight, nameRoom);
    painter.setFont(nameFont);
    painter.setPen(theme.text);
    painter.drawText(QPointF(0, baseline), shownName);
    painter.setFont(offsetFont);
    painter.setPen(theme.sub);
    // The offset follows the name as shown, so the elided text is measured here, not the full one.
    painter.drawText(QPointF(name.horizontalAdvance(shownName) + 7, baseline), texts_.offset);
    drawHairline(painter, *this, theme);
}

} // namespace kestrevane
