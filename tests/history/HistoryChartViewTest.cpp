// The Usage History chart keeps its card, grid and runs as layers: they must be drawn anew whenever
// what they show changes (size, appearance, points, pixel ratio), and a tick that moves only the
// newest bucket must repaint only the columns it changed, leaving no stale pixel elsewhere.
#include "history/HistoryChartGeometry.h"
#include "history/HistoryChartView.h"
#include "support/PaintedWidgets.h"
#include "theme/RenderSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace kestrevane;

namespace {

using L = HistoryChartLayout;

constexpr double start = 795168000.0;
const QColor backdrop(32, 96, 160);

ViewEnvironment environment(Appearance appearance) {
    ViewEnvironment env;
    env.theme = Theme::make(appearance, Skin::native, AccentChoice::blue);
    env.fonts = Fonts{Skin::native};
    return env;
}

// Two readings a second for a run of `seconds`, so each of the chart's buckets holds two and shows
// its low–high band; `last` replaces the newest reading.
std::vector<HistoryReading> readings(int seconds, double phase = 0, std::optional<double> last = std::nullopt) {
    std::vector<HistoryReading> out;
    for (int i = 0; i < 2 * seconds; ++i) {
        const double value = 45 + 30 * std::sin(i / 17.0 + phase) + 9 * std::sin(i * 1.7);
        out.push_back(HistoryReading{Date{start + i * 0.5}, value, value, false});
    }
    if (last)
        out.back().average = *out.back().peak = *last;
    return out;
}

HistoryChartData chartData(const std::vector<HistoryReading>& given, double upper = 100) {
    HistoryChartData data;
    for (const HistoryReading& reading : given)
        data.values.push_back(reading.average);
    data.model = HistoryChartModel(given, HistoryRange::h1, L::maxPoints);
    data.points = data.model.points();
    data.upper = upper;
    data.now = given.back().date;
    return data;
}

QImage shot(HistoryChartView& view, double scale) {
    return themetest::render(view, view.size(), backdrop, scale);
}

// A chart whose pointer changes reach it again as the window's do: through new data.
struct Chart {
    explicit Chart(const ViewEnvironment& env, HistoryChartData data)
        : view(state, [this] { view.setData(HistoryChartData(view.data())); }, env) {
        view.setData(std::move(data));
    }
    HistoryViewState state;
    HistoryChartView view;
};

} // namespace

TEST(HistoryChartView, KeptLayersAreDrawnAnewWhenWhatTheyShowChanges) {
    const ViewEnvironment dark = environment(Appearance::dark);
    const ViewEnvironment light = environment(Appearance::light);
    struct Case {
        const char* name;
        std::function<void(HistoryChartView&)> change;
        ViewEnvironment env;         // the fresh chart's
        std::function<HistoryChartData()> data;
        QSize size;
        double scale;
    };
    const auto first = [] { return chartData(readings(300)); };
    const QSize normal(static_cast<int>(L::chartW), static_cast<int>(L::chartH));
    const std::vector<Case> cases{
        {"appearance", [&](HistoryChartView& v) { v.setEnvironment(light); }, light, first, normal, 1},
        {"new points", [](HistoryChartView& v) { v.setData(chartData(readings(300, 1.3))); }, dark,
         [] { return chartData(readings(300, 1.3)); }, normal, 1},
        {"value range", [](HistoryChartView& v) { v.setData(chartData(readings(300), 160)); }, dark,
         [] { return chartData(readings(300), 160); }, normal, 1},
        {"size", [](HistoryChartView& v) { v.setFixedSize(440, 150); }, dark, first, QSize(440, 150), 1},
        {"pixel ratio", [](HistoryChartView&) {}, dark, first, normal, 2},
        {"no data, then points", [](HistoryChartView& v) {
             v.setData(HistoryChartData{});
             (void)shot(v, 1);
             v.setData(chartData(readings(300)));
         }, dark, first, normal, 1},
    };
    for (const Case& c : cases) {
        Chart kept(dark, first());
        (void)shot(kept.view, 1); // its layers are made
        c.change(kept.view);
        Chart fresh(c.env, c.data());
        fresh.view.setFixedSize(c.size);
        const QImage after = shot(kept.view, c.scale);
        const QImage expected = shot(fresh.view, c.scale);
        ASSERT_EQ(after.size(), expected.size()) << c.name;
        EXPECT_TRUE(after == expected) << c.name << ": the kept chart differs from a fresh one";
    }
}

TEST(HistoryChartView, ATickRepaintsOnlyTheColumnsItChangedAndLeavesNoStalePixel) {
    const std::vector<HistoryReading> before = readings(300);
    Chart chart(environment(Appearance::dark), chartData(before));
    HistoryChartView& view = chart.view;
    view.show();
    testsupport::PaintedWidgets painted(&view);
    testsupport::settlePaints();
    ASSERT_TRUE(painted.painted(&view)) << "the chart is painted when shown";
    const auto& points = view.data().points;
    ASSERT_EQ(points.size(), static_cast<std::size_t>(L::maxPoints));
    // The newest bucket's curve reaches back to the point two before it (the tangents).
    const int reach = static_cast<int>(view.xPosition(points[points.size() - 3].date)) - 2;
    const int labels = static_cast<int>(L::chartW - L::padR + 6);

    struct Step {
        const char* name;
        std::function<void()> act;
        std::optional<std::pair<int, int>> columns; // the widest the repainted region may be
    };
    const std::vector<Step> steps{
        {"the same readings", [&] { view.setData(chartData(before)); }, std::pair(0, -1)},
        {"the newest reading falls", [&] { view.setData(chartData(readings(300, 0, 10))); }, std::pair(reach, labels)},
        {"the newest reading rises back", [&] { view.setData(chartData(before)); }, std::pair(reach, labels)},
        {"the pointer scrubs", [&] { view.hoverAt(200); }, std::nullopt},
        {"a tick under the scrub", [&] { view.setData(chartData(readings(300, 0, 10))); }, std::nullopt},
        {"the pointer leaves", [&] { view.leave(); }, std::nullopt},
        {"new points everywhere", [&] { view.setData(chartData(readings(300, 0.4))); }, std::nullopt},
    };
    for (const Step& step : steps) {
        const QImage was = shot(view, 1);
        painted.clear();
        step.act();
        testsupport::settlePaints();
        const QRegion region = painted.region(&view);
        if (step.columns) {
            const QRect damaged = region.boundingRect();
            if (step.columns->second < step.columns->first) {
                EXPECT_TRUE(region.isEmpty()) << step.name << ": repainted " << damaged.width() << " columns";
            } else {
                EXPECT_FALSE(region.isEmpty()) << step.name;
                EXPECT_GE(damaged.left(), step.columns->first) << step.name;
                EXPECT_LE(damaged.right(), step.columns->second) << step.name;
            }
        }
        // What the screen shows: the old pixels outside the region. Every changed pixel lies inside.
        const QImage now = shot(view, 1);
        for (int y = 0; y < now.height(); ++y) {
            for (int x = 0; x < now.width(); ++x) {
                if (now.pixel(x, y) != was.pixel(x, y)) {
                    ASSERT_TRUE(region.contains(QPoint(x, y))) << step.name << ": a stale pixel at " << x << ", " << y;
                }
            }
        }
    }
}
