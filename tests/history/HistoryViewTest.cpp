// The Usage History window as the app runs it: what a recorded tick repaints and lays out in a
// shown window, the investigation following the temperature unit, metrics that have no source on
// this computer, and the time labels under the chart.
#include "HistoryFixtureStore.h"
#include "core/AppState.h"
#include "history/HistoryChartGeometry.h"
#include "history/HistoryChartView.h"
#include "history/HistoryInvestigationView.h"
#include "history/HistoryMetricSource.h"
#include "history/HistoryRailRow.h"
#include "history/HistorySmallMultiple.h"
#include "history/HistoryTexts.h"
#include "history/HistoryTimeFormatCache.h"
#include "history/HistoryView.h"
#include "panels/PanelSheetSupport.h"
#include "support/PaintedWidgets.h"
#include "theme/SegmentedControl.h"
#include "theme/StatTile.h"

#include <QAccessible>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace kestrevane;
using namespace historytest;
using testsupport::PaintedWidgets;
using testsupport::settlePaints;

namespace {

// The widgets of a window that were asked to lay themselves out again since the log was made.
class LaidOutWidgets : public QObject {
public:
    // The filter sits on the application, so it sees the events of every object and needs no hook
    // on each widget, including ones created later. Only requests made after this point are
    // logged, so make the log once the window has settled.
    explicit LaidOutWidgets(const QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    ~LaidOutWidgets() override { qApp->removeEventFilter(this); }
    // Answers for the widget itself; a request that reached only one of its children does not
    // count.
    bool laidOut(const QWidget* widget) const { return widgets_.count(widget) != 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest) {
            auto* widget = qobject_cast<QWidget*>(watched);
            // Other top-level windows pass through the same filter and have to be left out.
            if (widget != nullptr && widget->window() == window_) {
                widgets_.insert(widget);
            }
        }
        // Always false, so the event still reaches its widget; returning true would swallow the
        // request and stop the very layout under observation.
        return false;
    }

private:
    // This pointer and those in the set are only compared, never followed, so a widget deleted in
    // the meantime does no harm here.
    const QWidget* window_;
    std::set<const QWidget*> widgets_;
};

// The view is built over the store, the app state and the history, so it is declared last and
// destroyed first; the folder outlives them all.
struct Window {
    Folder folder;
    MetricStore store{Date{t0}, nullptr};
    AppState state{false, nullptr};
    std::unique_ptr<HistoryStore> history;
    std::unique_ptr<HistoryView> view;

    explicit Window(bool filled) {
        // The view takes the history by reference, so the history has to exist before the view is
        // made. A filled window starts from the fixture's history, an unfilled one from a store
        // with no samples.
        history = filled ? fixtureHistory(folder, store) : folder.make();
        view = std::make_unique<HistoryView>(store, state, *history, panelsheets::environmentFor(state));
        view->resize(700, 640);
    }
};

} // namespace

TEST(HistoryView, ATickRepaintsTheChartAndOnlyTheTilesWhoseTextChanged) {
    Window w(false);
    for (int i = 0; i < 3; ++i) {
        tick(*w.history, w.store, t0 + i, 50);
    }
    w.view->show();
    // The first show paints everything. Those paints have to be over before the recorder is made,
    // or every tile would count as repainted.
    settlePaints();
    PaintedWidgets painted(w.view.get());

    // The same reading again: every figure reads as before.
    tick(*w.history, w.store, t0 + 3, 50);
    settlePaints();
    // The chart moves on with each sample even when the value stays the same, whereas an unchanged
    // figure must not cost a repaint.
    EXPECT_TRUE(painted.painted(w.view->chart()));
    for (StatTile* tile : w.view->statTiles()) {
        EXPECT_FALSE(painted.painted(tile)) << tile->accessibleName().toStdString();
    }
    for (HistoryRailRow* row : w.view->findChildren<HistoryRailRow*>()) {
        EXPECT_FALSE(painted.painted(row)) << historytexts::railLabel(row->metric()).toStdString();
    }
    EXPECT_FALSE(painted.painted(w.view->findChild<SegmentedControl*>()));

    // A higher reading moves the average, the top and the latest figure; the minimum stays.
    painted.clear();
    // Four readings of 50 and one of 90 give an average of 58 and a top and latest of 90. The
    // minimum is still 50, so tile 0 has nothing new to show.
    tick(*w.history, w.store, t0 + 4, 90);
    settlePaints();
    const auto& tiles = w.view->statTiles();
    EXPECT_FALSE(painted.painted(tiles[0]));
    for (std::size_t i = 1; i < tiles.size(); ++i) {
        EXPECT_TRUE(painted.painted(tiles[i])) << tiles[i]->accessibleName().toStdString();
    }
}

TEST(HistoryView, ATickLaysOutTheTimeLabelsAndFiguresWithinTheirOwnRows) {
    Window w(false);
    for (int i = 0; i < 3; ++i) {
        tick(*w.history, w.store, t0 + i, 50);
    }
    w.view->show();
    settlePaints();
    const auto scrolls = w.view->findChildren<QScrollArea*>();
    // The window has more than one scroll area; the one wanted is the one whose content holds the
    // chart.
    const auto details = std::find_if(scrolls.begin(), scrolls.end(), [&](QScrollArea* scroll) {
        return scroll->widget()->isAncestorOf(w.view->chart());
    });
    ASSERT_NE(details, scrolls.end());
    QWidget* column = (*details)->widget();
    // Noted before the tick, to show afterwards that the new texts moved nothing.
    const QRect chartAt = w.view->chart()->geometry();
    const int columnHeight = column->height();

    // A later second and a higher reading: every time label and three figures read anew.
    LaidOutWidgets laidOut(w.view.get());
    tick(*w.history, w.store, t0 + 3, 90);
    settlePaints();
    // Proves that the tick reached the figures. Without it, the checks below would also pass for a
    // view that ignored the tick altogether.
    EXPECT_TRUE(w.view->statTiles()[3]->accessibleDescription().startsWith(QStringLiteral("90")));
    // These are the chain from the window down to the scrolled column. A layout request reaching
    // any of them would lay out the whole page again on every tick, so the changed labels have to
    // settle within their own rows.
    for (const QWidget* widget : std::initializer_list<const QWidget*>{w.view.get(), *details, (*details)->viewport(), column}) {
        EXPECT_FALSE(laidOut.laidOut(widget)) << widget->metaObject()->className();
    }
    EXPECT_EQ(w.view->chart()->geometry(), chartAt);
    EXPECT_EQ(column->height(), columnHeight);
}

TEST(HistoryView, TheInvestigationFollowsTheTemperatureUnit) {
    Window w(true);
    // Set explicitly, so the test does not depend on which unit is the default.
    w.state.modifyPrefs([](Prefs& prefs) { prefs.temperatureUnit = TemperatureUnit::celsius; });
    w.view->selectMetric(HistoryMetric::cpuTemp);
    const auto& points = w.view->chart()->data().points;
    // The middle third of the chart's own points, so the interval is sure to cover recorded data.
    w.view->selectInterval(DateInterval{points[points.size() / 3].start, points[2 * points.size() / 3].end});
    // Looks the widgets up again on each call, because a unit change may replace them and a kept
    // pointer could then dangle. The first small multiple shows the temperature, since an
    // investigation puts the chart's metric first.
    const auto latest = [&w] {
        EXPECT_NE(w.view->investigationView(), nullptr);
        return w.view->investigationView()->findChildren<HistorySmallMultiple*>().front()->latestText();
    };
    EXPECT_TRUE(latest().endsWith(QStringLiteral("°C"))) << latest().toStdString();
    EXPECT_TRUE(w.view->statTiles()[3]->accessibleDescription().endsWith(QStringLiteral("°C")));

    w.state.modifyPrefs([](Prefs& prefs) { prefs.temperatureUnit = TemperatureUnit::fahrenheit; });
    // Read straight after the preference change, with no events processed in between, so the views
    // have to update within modifyPrefs.
    EXPECT_TRUE(latest().endsWith(QStringLiteral("°F"))) << latest().toStdString();
    EXPECT_TRUE(w.view->statTiles()[3]->accessibleDescription().endsWith(QStringLiteral("°F")));
}

TEST(HistoryView, AMetricWithNoSourceOnThisComputerSaysSoInsteadOfCollecting) {
    Window w(false);
    // A desktop: no GPU utilisation, sensors read and no CPU temperature among them, no battery.
    SensorsSnapshot sensors;
    // A reading time with no CPU temperature beside it says that the sensors were read and have
    // none, which is different from not having looked yet.
    sensors.readingAt = Date{t0};
    w.store.setSensors(sensors);
    const std::vector<std::pair<HistoryMetric, QString>> cases{
        {HistoryMetric::cpu, QStringLiteral("Collecting CPU history")},
        {HistoryMetric::gpu, QStringLiteral("GPU activity is currently unavailable on this computer.")},
        {HistoryMetric::cpuTemp, QStringLiteral("Temperatures aren't available on this computer.")},
        {HistoryMetric::battery, QStringLiteral("This computer has no built-in battery.")},
    };
    const auto rows = w.view->findChildren<HistoryRailRow*>();
    for (const auto& [metric, name] : cases) {
        // Chosen as a screen reader chooses a row of the rail.
        const auto row = std::find_if(rows.begin(), rows.end(), [m = metric](auto* r) { return r->metric() == m; });
        ASSERT_NE(row, rows.end());
        // Going through the accessibility interface tests that the row offers an action and that
        // this action selects its metric, just as a press would.
        QAccessibleInterface* rowAccessible = QAccessible::queryAccessibleInterface(*row);
        rowAccessible->actionInterface()->doAction(rowAccessible->actionInterface()->actionNames().front());
        EXPECT_EQ(w.view->state().metric, metric);
        // With no points to draw, the chart carries its message as its accessible name, so that is
        // where the text is checked.
        EXPECT_EQ(w.view->chart()->accessibleName().toStdString(), name.toStdString());
    }

    // Sensors still being looked for, or a source present: the history is on its way.
    sensors.discovering = true;
    w.store.setSensors(sensors);
    // No temperature is available here either, but while discovery is running its absence is not
    // final, so no text says it is unavailable.
    EXPECT_EQ(historyUnavailableText(HistoryMetric::cpuTemp, w.store), std::nullopt);
    // Gives every metric a source in the metric store without recording a tick, so the history
    // itself is still empty.
    setAll(w.store, 40);
    for (HistoryMetric metric : allHistoryMetrics()) {
        EXPECT_EQ(historyUnavailableText(metric, w.store), std::nullopt) << rawValue(metric).toStdString();
    }
    w.view->selectMetric(HistoryMetric::gpu);
    // The source is there but no sample has been recorded, so the message changes from unavailable
    // to collecting.
    EXPECT_EQ(w.view->chart()->accessibleName(), QStringLiteral("Collecting GPU history"));
}

TEST(HistoryView, TimeLabelsSpanTheRecordedDatesAndASingleBucket) {
    const auto at = [](double seconds) { return Date{t0 + seconds}; };
    // Despite its name, this form includes the day, since the second argument is withDay; the one
    // below has seconds and no day.
    const auto hhmm = [](const Date& date) { return formatHistoryTime(date, true, false); };
    const auto hhmmss = [](const Date& date) { return formatHistoryTime(date, false, true); };
    const std::array<QString, 3> placeholders{QStringLiteral("Earlier samples"), QStringLiteral("Recorded history"),
                                              QStringLiteral("Latest sample")};
    struct Case {
        const char* what;
        std::vector<Date> dates;
        HistoryRange range;
        std::array<QString, 3> expected;
    };
    // The labels stand for the first date, the midpoint and the last date. A bucket is dated at
    // its end, so a single one still spans its own length: a ten-minute bucket at 0 is labelled
    // -600, -300 and 0, an hourly one -3600, -1800 and 0. A single sample in the hour range has no
    // span, so it keeps the placeholder words.
    const std::vector<Case> cases{
        {"no dates", {}, HistoryRange::h24, placeholders},
        {"one sample of the hour", {at(0)}, HistoryRange::h1, placeholders},
        {"a minute of seconds", {at(0), at(30), at(60)}, HistoryRange::h1, {hhmmss(at(0)), hhmmss(at(30)), hhmmss(at(60))}},
        {"one ten-minute bucket", {at(0)}, HistoryRange::h24, {hhmm(at(-600)), hhmm(at(-300)), hhmm(at(0))}},
        {"one hour bucket", {at(0)}, HistoryRange::d7, {hhmm(at(-3600)), hhmm(at(-1800)), hhmm(at(0))}},
        {"two buckets", {at(0), at(600)}, HistoryRange::h24, {hhmm(at(0)), hhmm(at(300)), hhmm(at(600))}},
    };
    // The window's cache of texts, shared by every case and asked twice, gives the same texts.
    HistoryTimeFormatCache cache;
    // Captures the cache by reference, so that texts kept for one case are still there for the
    // next.
    const auto cached = [&cache](const Date& date, bool withDay, bool withSeconds) {
        return cache.format(date, withDay, withSeconds);
    };
    for (const Case& c : cases) {
        const std::array<QString, 3> labels = historyTimeLabels(c.dates, c.range);
        for (std::size_t i = 0; i < labels.size(); ++i) {
            EXPECT_EQ(labels[i].toStdString(), c.expected[i].toStdString()) << c.what;
        }
        // The first pass can fill the cache and the second can read from it; both have to match
        // the uncached labels.
        for (int pass = 0; pass < 2; ++pass) {
            EXPECT_EQ(historyTimeLabels(c.dates, c.range, cached), labels) << c.what;
        }
        if (!c.dates.empty() && c.range != HistoryRange::h1) {
            // If a single bucket were treated as one instant, both ends would show the same text.
            EXPECT_NE(labels[0], labels[2]) << c.what;
        }
    }
}

TEST(HistoryView, TheTimeFormatCacheGivesEveryDateTheTextOfItsSecond) {
    // Dates within one second, across a second, a minute and an hour, each in every form, asked
    // twice: the cache keeps the last ones it formatted and must never hand one to another form.
    HistoryTimeFormatCache cache;
    for (int pass = 0; pass < 2; ++pass) {
        // The first three offsets share a second, so the cache may reuse their text; 1.0 is the
        // first that needs a new one. From 59.5 to 60.0 the minute changes after only half a
        // second, so how close two dates are is not enough to tell whether a text can be reused.
        for (double offset : {0.0, 0.4, 0.999, 1.0, 59.5, 60.0, 3600.0}) {
            for (bool withDay : {false, true}) {
                // Both loops change the form while the date stays the same, so a cache that looked
                // up by date alone would return the wrong form at the very next call.
                for (bool withSeconds : {false, true}) {
                    const Date date{t0 + offset};
                    EXPECT_EQ(cache.format(date, withDay, withSeconds).toStdString(),
                              formatHistoryTime(date, withDay, withSeconds).toStdString())
                        << offset << (withDay ? " with the day" : "") << (withSeconds ? " with seconds" : "");
                }
            }
        }
    }
}

TEST(HistoryView, ARebuiltViewTakesBackTheMetricRangeSelectionAndScroll) {
    Window w(true);
    // Only 160 high, so that the rail does not fit and has something to scroll.
    w.view->resize(700, 160);
    w.view->show();
    w.view->selectMetric(HistoryMetric::memPressure);
    w.view->selectRange(HistoryRange::h24);
    const DateInterval interval{Date{t0 + 10}, Date{t0 + 40}};
    // Selected after the range, because a range change by hand drops the selection.
    w.view->selectInterval(interval);
    auto* rail = w.view->findChildren<QScrollArea*>().front()->verticalScrollBar();
    // Without a scroll range the position would be 0 in both views, and the last check would prove
    // nothing.
    ASSERT_GT(rail->maximum(), 0);
    rail->setValue(rail->maximum());
    const int scrolled = rail->value();
    // The state travels as std::any, so the caller can carry it from one view to the next without
    // knowing what is in it.
    const std::any kept = w.view->keptViewState();

    auto rebuilt = std::make_unique<HistoryView>(w.store, w.state, *w.history, panelsheets::environmentFor(w.state));
    // Restored before the new view has its size or is shown, when its scroll bar may not have its
    // range yet. The position therefore has to be kept until the layout gives it one, or it would
    // be cut to a smaller value.
    rebuilt->restoreViewState(kept);
    rebuilt->resize(700, 160);
    rebuilt->show();
    EXPECT_EQ(rebuilt->state().metric, HistoryMetric::memPressure);
    EXPECT_EQ(rebuilt->state().range, HistoryRange::h24);
    EXPECT_EQ(rebuilt->state().selectedInterval, std::optional<DateInterval>(interval));
    // Both views are 700 by 160 with the same rows, so the old maximum is a reachable position and
    // must come back exactly.
    EXPECT_EQ(rebuilt->findChildren<QScrollArea*>().front()->verticalScrollBar()->value(), scrolled);
}
