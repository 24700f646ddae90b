/*
 * Builds the clock panel's widgets once and keeps them in step with the metric store and the app
 * state. Each connected signal leads to the same `refresh`, which reads the current values afresh,
 * so signals may come in any order. The header is rewritten each time, while the month grid and
 * the world clock rows are rebuilt only when what they were built from differs from a remembered
 * copy. Event rows are reused by position. After rows come or go, the change of size is passed up
 * to the panel, whose `heightForWidth` settles pending layouts before it measures.
 */
#include "calendar/CalendarPanel.h"

#include "calendar/CalendarCalc.h"
#include "calendar/CalendarPanelRules.h"
#include "calendar/CalendarPanelViews.h"
#include "calendar/CalendarTexts.h"
#include "calendar/ZoneClock.h"
#include "core/AppState.h"
#include "core/ClockFormatter.h"
#include "core/ClockFormatters.h"
#include "core/FirstDayOfWeek.h"
#include "core/MetricStore.h"
#include "theme/HeightForWidthColumn.h"
#include "theme/SectionHeader.h"

#include <QCoreApplication>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrevane {

namespace {

// The alpha goes into the name too, so a translucent theme colour stays translucent in a style
// sheet: black with alpha 128 gives #80000000.
QString colorName(const QColor& color) { return color.name(QColor::HexArgb); }

QString format(const char* dateTemplate, Date date, const QString& locale, const QString& zone) {
    return ClockFormatters::shared()
        .formatter(ClockFormatters::Style::localized(QString::fromLatin1(dateTemplate)), locale, zone)
        .format(date);
}

// Taking an item out of a layout frees neither the item nor its widget, so both are dealt with
// here. The widget is hidden at once because `deleteLater` keeps it alive until control returns to
// the event loop. Callers must drop their own pointers to these widgets.
void clearLayout(QVBoxLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

} // namespace

// The loop stops short of the panel, which is told last. The null test ends the climb if `changed`
// is not inside the panel.
void CalendarPanel::settleGeometry(QWidget* changed) {
    // Layouts keep the size of each child: tell every level up to the panel that it changed.
    for (QWidget* widget = changed; widget != nullptr && widget != this; widget = widget->parentWidget()) {
        widget->updateGeometry();
    }
    updateGeometry();
}

CalendarPanel::CalendarPanel(MetricStore& store, AppState& state, const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent), store_(&store), state_(&state), environment_(environment) {
    setAccessibleName(QStringLiteral("Clock"));
    // A host's layout asks this column, not heightForWidth below, for the panel's height.
    auto* column = new HeightForWidthColumn(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    header_ = new CalendarHeaderView(environment_, this);
    column->addWidget(header_);
    grid_ = new MonthGridView(environment_, this);
    column->addWidget(grid_);

    auto* upcoming = new QWidget(this);
    auto* upcomingColumn = new QVBoxLayout(upcoming);
    upcomingColumn->setContentsMargins(0, 0, 0, 0);
    upcomingColumn->setSpacing(4);
    upNextHeader_ = new SectionHeader(QString::fromUtf8(calendartexts::upNext), 0, environment_, upcoming);
    upcomingColumn->addWidget(upNextHeader_);
    upcomingBody_ = new QWidget(upcoming);
    upcomingLayout_ = new QVBoxLayout(upcomingBody_);
    upcomingLayout_->setContentsMargins(0, 0, 0, 0);
    upcomingLayout_->setSpacing(0);
    upcomingColumn->addWidget(upcomingBody_);
    // Last in the section: how many calendar files were left out, when any were.
    leftOut_ = new QLabel(upcoming);
    leftOut_->setWordWrap(true);
    leftOut_->setContentsMargins(0, 5, 0, 5);
    leftOut_->setTextFormat(Qt::PlainText);
    leftOut_->hide();
    upcomingColumn->addWidget(leftOut_);
    column->addWidget(upcoming);

    // The prompt and the button's row enter `upcomingLayout_` before any event row, and event rows
    // are appended, so these two stay on top. The label serves both the access prompt and the
    // status line.
    prompt_ = new QLabel(upcomingBody_);
    prompt_->setWordWrap(true);
    prompt_->setContentsMargins(0, 5, 0, 5);
    prompt_->setTextFormat(Qt::PlainText);
    accessButton_ = new QPushButton(upcomingBody_);
    busy_ = new QProgressBar(accessButton_);
    // An empty range makes the bar show activity without a percentage.
    busy_->setRange(0, 0);
    busy_->setTextVisible(false);
    busy_->setFixedSize(14, 4);
    busy_->setAccessibleName(QString::fromUtf8(calendartexts::requestingAccess));
    connect(accessButton_, &QPushButton::clicked, this, [this] {
        if (state_) {
            state_->requestCalendarAccess();
        }
    });
    auto* buttonRow = new QWidget(upcomingBody_);
    auto* buttonLine = new QHBoxLayout(buttonRow);
    buttonLine->setContentsMargins(0, 0, 0, 4);
    buttonLine->addWidget(accessButton_);
    buttonLine->addStretch(1);
    upcomingLayout_->addWidget(prompt_);
    upcomingLayout_->addWidget(buttonRow);

    clocksSection_ = new QWidget(this);
    auto* clocksColumn = new QVBoxLayout(clocksSection_);
    clocksColumn->setContentsMargins(0, 0, 0, 0);
    clocksColumn->setSpacing(4);
    clocksHeader_ = new SectionHeader(QString::fromUtf8(calendartexts::worldClocks), 0, environment_, clocksSection_);
    clocksColumn->addWidget(clocksHeader_);
    auto* clocksBody = new QWidget(clocksSection_);
    clocksLayout_ = new QVBoxLayout(clocksBody);
    clocksLayout_->setContentsMargins(0, 0, 0, 0);
    clocksLayout_->setSpacing(0);
    clocksColumn->addWidget(clocksBody);
    column->addWidget(clocksSection_);
    column->addStretch(1);

    // The first `refresh` comes after the styling because it places the busy bar by the button's
    // size hint, which depends on the font and padding set here.
    styleTexts();
    connect(&store, &MetricStore::nowChanged, this, &CalendarPanel::refresh);
    connect(&store, &MetricStore::calendarChanged, this, &CalendarPanel::refresh);
    connect(&state, &AppState::prefsChanged, this, &CalendarPanel::refresh);
    connect(&state, &AppState::calendarAccessIsBusyChanged, this, &CalendarPanel::refresh);
    connect(&state, &AppState::calendarAccessMessageChanged, this, &CalendarPanel::refresh);
    refresh();
}

// Measures the column as it is now rather than from cached sizes. The null receiver delivers the
// waiting layout requests of every widget in this thread, not just the panel's, so layout code
// elsewhere may run during this call.
int CalendarPanel::heightForWidth(int width) const {
    // Rows added since the last pass have only posted their layout requests: settle them first,
    // so the sections' cached sizes include every row.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QLayout* column = layout();
    column->activate();
    return column->hasHeightForWidth() ? column->totalHeightForWidth(width) : column->totalSizeHint().height();
}

// The new environment is stored first: `styleTexts` reads the stored copy, and rows made later are
// built from it. Texts are left as they are until the next `refresh`.
void CalendarPanel::setEnvironment(const ViewEnvironment& environment) {
    environment_ = environment;
    styleTexts();
    propagateEnvironment(header_, environment);
    propagateEnvironment(grid_, environment);
    upNextHeader_->setEnvironment(environment);
    clocksHeader_->setEnvironment(environment);
    for (CalendarEventRow* row : eventRows_) {
        row->setEnvironment(environment);
    }
    for (WorldClockRow* row : clockRows_) {
        row->setEnvironment(environment);
    }
    update();
}

void CalendarPanel::styleTexts() {
    const Theme& t = environment_.theme;
    prompt_->setFont(environment_.fonts.label(11));
    prompt_->setStyleSheet(QStringLiteral("color: %1;").arg(colorName(t.sub)));
    leftOut_->setFont(environment_.fonts.label(11));
    leftOut_->setStyleSheet(QStringLiteral("color: %1;").arg(colorName(t.sub)));
    accessButton_->setFont(environment_.fonts.label(11, QFont::Medium));
    accessButton_->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; border: 1px solid %2; border-radius: 6px; color: %3;"
                       " padding: 3px 10px; }"
                       "QPushButton:disabled { color: %4; }")
            .arg(colorName(t.tile), colorName(t.hair), colorName(t.text), colorName(t.sub)));
}

// The locale and zone are read anew at each call, so a change to either shows at the next signal
// without a connection of its own.
void CalendarPanel::refresh() {
    if (!store_ || !state_) {
        return;
    }
    const QString locale = currentClockLocale();
    const QString zone = currentClockTimeZone();
    const Date now = store_->now();

    header_->setTexts(format("yMMMM", now, locale, zone), format("jms", now, locale, zone));
    // The grid changes with the day, the locale or the zone, not with the second.
    const WallTime today = ZoneClock(zone).wallTime(now);
    const QDate day(today.year, today.month, today.day);
    // A new zone matters only if it moves today's date. If now is 23:30 on 30 June in the old zone
    // and 00:30 on 1 July in the new one, the grid is rebuilt for July.
    if (day != gridDay_ || locale != gridLocale_) {
        gridDay_ = day;
        gridLocale_ = locale;
        // The same first day as the AI panels' weeks.
        const int firstWeekday = CalendarCalc::sundayBased(firstDayOfWeek(locale));
        grid_->setAccessibleName(format("yMMMM", now, locale, zone));
        grid_->setGrid(CalendarCalc::weekdaySymbols(firstWeekday, CalendarCalc::veryShortWeekdaySymbols(locale)),
                       CalendarCalc::monthGrid(day, firstWeekday));
    }
    refreshUpcoming();
    refreshWorldClocks();
}

// Shows one of three states: the access prompt with its button and no events, a status line, or
// event rows without a prompt. The prompt takes precedence, as both the status and the left-out
// line are dropped while it is up.
void CalendarPanel::refreshUpcoming() {
    const CalendarSnapshot& snapshot = store_->calendar();
    const Date now = store_->now();
    const std::optional<QString> prompt =
        CalendarPanelRules::accessPrompt(snapshot.authorization, state_->calendarAccessMessage());
    const std::vector<CalendarSnapshot::Event> events = CalendarPanelRules::upcomingEvents(snapshot, now);

    const bool showPrompt = prompt.has_value();
    const std::optional<QString> status =
        showPrompt ? std::nullopt : CalendarPanelRules::upcomingStatus(snapshot, events.size());
    prompt_->setVisible(showPrompt || status.has_value());
    // Adding the button to its line's layout made the row its parent, so hiding the parent also
    // removes the row's bottom margin.
    accessButton_->parentWidget()->setVisible(showPrompt);
    if (showPrompt) {
        prompt_->setText(*prompt);
        const bool busy = state_->calendarAccessIsBusy();
        accessButton_->setEnabled(!busy);
        busy_->setVisible(busy);
        const QString label = CalendarPanelRules::accessButtonLabel(snapshot.authorization, busy);
        // The leading spaces make room for the busy bar, which lies over the button from x 8 to
        // 22. The accessible name is set without them.
        accessButton_->setText(busy ? QStringLiteral("     ") + label : label);
        accessButton_->setAccessibleName(label);
        // No layout holds the bar, so it is centred by hand: a hint of 24 puts the 4 pixel bar at
        // y 10. The hint is used because the button may not have its final size yet.
        busy_->move(8, (accessButton_->sizeHint().height() - busy_->height()) / 2);
    } else if (status) {
        prompt_->setText(*status);
    }

    // Going from five events to one takes the rows from three to one, removed from the back. Row i
    // always belongs to event i, and the rows that stay are refilled below.
    const std::size_t shown = showPrompt ? 0 : std::min<std::size_t>(events.size(), 3);
    while (eventRows_.size() > shown) {
        CalendarEventRow* row = eventRows_.back();
        eventRows_.pop_back();
        upcomingLayout_->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    while (eventRows_.size() < shown) {
        auto* row = new CalendarEventRow(environment_, upcomingBody_);
        upcomingLayout_->addWidget(row);
        row->show();  // a row made after the panel was shown stays hidden otherwise
        eventRows_.push_back(row);
    }
    const std::optional<QString> leftOut = showPrompt ? std::nullopt : CalendarPanelRules::leftOutLine(snapshot);
    if (leftOut) {
        leftOut_->setText(*leftOut);
    }
    leftOut_->setVisible(leftOut.has_value());
    // Climbing from here also passes the section that holds the left-out label, so showing or
    // hiding that label is covered too.
    settleGeometry(upcomingBody_);
    for (std::size_t i = 0; i < shown; ++i) {
        const CalendarSnapshot::Event& event = events[i];
        // An event with a start gets its label worked out for the present moment, so it can change
        // between snapshots. One without a start keeps the snapshot's label.
        eventRows_[i]->setEvent(event.title, event.location,
                                event.start ? event.timeLabelAt(now) : event.timeLabel, event.hue);
    }
}

void CalendarPanel::refreshWorldClocks() {
    const std::vector<WorldClockCity> cities = CalendarPanelRules::worldClocks(state_->prefs());
    clocksSection_->setVisible(!cities.empty());
    QStringList ids;
    for (const WorldClockCity& city : cities) {
        ids.append(city.id());
    }
    // The ids are compared in order, so swapping two cities rebuilds the rows as adding one does.
    // Otherwise the rows are kept and only their texts change.
    if (ids != clockIds_) {
        clearLayout(clocksLayout_);
        // The old rows are already due for deletion, so their pointers must go before new ones are
        // added.
        clockRows_.clear();
        for (std::size_t i = 0; i < cities.size(); ++i) {
            auto* row = new WorldClockRow(environment_, clocksLayout_->parentWidget());
            clocksLayout_->addWidget(row);
            row->show();
            clockRows_.push_back(row);
        }
        clockIds_ = ids;
        settleGeometry(clocksLayout_->parentWidget());
    }
    const QString locale = currentClockLocale();
    const QString zone = currentClockTimeZone();
    const Date now = store_->now();
    // Indexing by city relies on there being one row per city, which holds because `clockIds_` is
    // updated only together with the rows.
    for (std::size_t i = 0; i < cities.size(); ++i) {
        clockRows_[i]->setTexts(CalendarPanelRules::worldClockTexts(cities[i], now, zone, locale));
    }
}

} // namespace kestrevane
