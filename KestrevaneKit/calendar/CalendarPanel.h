#pragma once
// The clock module's panel: the month and a live clock, the month grid, the next events of the
// week (or the calendar access prompt) and the world clocks. It reads MetricStore::now and
// ::calendar and AppState's preferences and access fields, and redraws when they change; its only
// action is AppState::requestCalendarAccess (the folder chooser).
#include "theme/ViewEnvironment.h"

#include <QDate>
#include <QPointer>
#include <QWidget>

#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace kestrevane {

class AppState;
class CalendarEventRow;
class CalendarHeaderView;
class MetricStore;
class MonthGridView;
class SectionHeader;
class WorldClockRow;

class CalendarPanel : public QWidget, public EnvironmentAware {
    Q_OBJECT
public:
    CalendarPanel(MetricStore& store, AppState& state, const ViewEnvironment& environment, QWidget* parent = nullptr);

    void setEnvironment(const ViewEnvironment& environment) override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // Recomputes every part from the stores (called on each change they report).
    void refresh();

    // The parts, for tests.
    QPushButton* accessButton() const { return accessButton_; }
    QLabel* promptLabel() const { return prompt_; }
    QLabel* leftOutLabel() const { return leftOut_; }
    const std::vector<CalendarEventRow*>& eventRows() const { return eventRows_; }
    const std::vector<WorldClockRow*>& worldClockRows() const { return clockRows_; }
    QWidget* worldClocksSection() const { return clocksSection_; }

private:
    void refreshUpcoming();
    void refreshWorldClocks();
    void styleTexts();
    void settleGeometry(QWidget* changed);

    QPointer<MetricStore> store_;
    QPointer<AppState> state_;
    ViewEnvironment environment_;

    CalendarHeaderView* header_ = nullptr;
    MonthGridView* grid_ = nullptr;
    SectionHeader* upNextHeader_ = nullptr;
    QWidget* upcomingBody_ = nullptr;
    QVBoxLayout* upcomingLayout_ = nullptr;
    QLabel* prompt_ = nullptr;
    QLabel* leftOut_ = nullptr;
    QPushButton* accessButton_ = nullptr;
    QProgressBar* busy_ = nullptr;
    std::vector<CalendarEventRow*> eventRows_;
    QWidget* clocksSection_ = nullptr;
    SectionHeader* clocksHeader_ = nullptr;
    QVBoxLayout* clocksLayout_ = nullptr;
    std::vector<WorldClockRow*> clockRows_;
    QStringList clockIds_;
    QDate gridDay_;       // the day and locale the grid was built for
    QString gridLocale_;
};

} // namespace kestrevane
