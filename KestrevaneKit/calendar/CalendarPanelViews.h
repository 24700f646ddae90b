#pragma once
// The drawn parts of the clock panel: the header line, the month grid, an event row and a world
// clock row. Each draws what it is given; the panel computes it (CalendarPanelRules).
#include "calendar/CalendarCalc.h"
#include "calendar/CalendarPanelRules.h"
#include "theme/ViewEnvironment.h"

#include <QWidget>

namespace kestrevane {

// The month and year at the left, the clock with seconds at the right, on one baseline.
class CalendarHeaderView : public QWidget, public EnvironmentAware {
    Q_OBJECT
public:
    CalendarHeaderView(const ViewEnvironment& environment, QWidget* parent);
    void setEnvironment(const ViewEnvironment& environment) override;
    void setTexts(const QString& month, const QString& clock);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ViewEnvironment environment_;
    QString month_;
    QString clock_;
};

// The weekday initials and six weeks of day cells in seven columns.
class MonthGridView : public QWidget, public EnvironmentAware {
    Q_OBJECT
public:
    static constexpr double cellHeight = 23;
    static constexpr double columnSpacing = 2;
    static constexpr double rowSpacing = 2;
    static constexpr double sectionSpacing = 6;

    MonthGridView(const ViewEnvironment& environment, QWidget* parent);
    void setEnvironment(const ViewEnvironment& environment) override;
    void setGrid(const QStringList& weekdays, const std::vector<CalendarCalc::CalendarCell>& cells);
    QSize sizeHint() const override;
    // The cell rectangle of grid position `index` (0…41) for the current width.
    QRectF cellRect(int index) const;
    const std::vector<CalendarCalc::CalendarCell>& cells() const { return cells_; }
    // A cell's accessible label: its day number, with ", today" after today's.
    QString cellLabel(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double weekdayRowHeight() const;
    ViewEnvironment environment_;
    QStringList weekdays_;
    std::vector<CalendarCalc::CalendarCell> cells_;
};

// A coloured bar, the title (and location) and the time at the right; a hairline under it.
class CalendarEventRow : public QWidget, public EnvironmentAware {
    Q_OBJECT
public:
    CalendarEventRow(const ViewEnvironment& environment, QWidget* parent);
    void setEnvironment(const ViewEnvironment& environment) override;
    void setEvent(const QString& title, const QString& location, const QString& time, int hue);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ViewEnvironment environment_;
    QString title_;
    QString location_;
    QString time_;
    int hue_ = 0;
};

// City, offset, the day word and the time, on one baseline; a hairline under it.
class WorldClockRow : public QWidget, public EnvironmentAware {
    Q_OBJECT
public:
    WorldClockRow(const ViewEnvironment& environment, QWidget* parent);
    void setEnvironment(const ViewEnvironment& environment) override;
    void setTexts(const CalendarPanelRules::WorldClockTexts& texts);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ViewEnvironment environment_;
    CalendarPanelRules::WorldClockTexts texts_;
};

} // namespace kestrevane
