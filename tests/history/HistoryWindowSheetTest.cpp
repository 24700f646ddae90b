// The Usage History window offscreen: every metric and range with a selection and its
// investigation, dark and light, as contact sheets with pixel probes; the export sheet and its PNG.
#include "HistoryFixtureStore.h"
#include "core/AppState.h"
#include "history/HistoryChartView.h"
#include "history/HistoryExportCard.h"
#include "history/HistoryExportPreview.h"
#include "history/HistoryInvestigationView.h"
#include "history/HistoryMetricChart.h"
#include "history/HistoryView.h"
#include "panels/PanelSheetSupport.h"
#include "theme/RenderSupport.h"
#include "theme/StatTile.h"

#include <QBuffer>
#include <QDialog>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace kestrevane;
using namespace historytest;

namespace {

// The window's content area: 700 × 426 less the 38 of the title bar.
const QSize contentSize(700, 388);

// Plays the save dialog without showing one. When the test's answer holds a path, begin()
// completes before it returns; when it is empty, the completion is kept and the dialog counts as
// open until cancel(). The answer and the open flag belong to the test and are read through
// pointers, so the test can change the answer between two saves, and both must outlive the
// chooser.
class FakeChooser : public SaveLocationChooser {
public:
    explicit FakeChooser(std::optional<QString>* answer, bool* open) : answer_(answer), open_(open) {}
    void begin(QWidget*, const QString& defaultName, const QString&, Completion done) override {
        lastName = defaultName;
        done_ = std::move(done);
        *open_ = true;
        if (answer_->has_value()) {
            *open_ = false;
            // Moved to a local before the call, so a completion that starts another save can store
            // a new one in done_ without replacing the function that is still running.
            auto done2 = std::move(done_);
            done2(*answer_);
        }
    }
    void cancel() override {
        // The flag is cleared when an answer is delivered, so a cancel() that comes after it does
        // not call the completion a second time.
        if (*open_ && done_) {
            *open_ = false;
            auto done2 = std::move(done_);
            done2(std::nullopt);
        }
    }
    QString lastName;
    Completion done_;

private:
    std::optional<QString>* answer_;
    bool* open_;
};

// GoogleTest builds a new fixture for each test, so no selection or setting carries over. The
// history is made from the folder and the store and is declared last, which means it is destroyed
// before them.
class HistoryWindow : public ::testing::Test {
protected:
    void SetUp() override { history = fixtureHistory(folder, store); }
    // The appearance and skin are written to the shared state first and the environment is derived
    // from it, so a view given both sees the same settings. They stay set until the next call.
    ViewEnvironment environment(Appearance appearance, Skin skin = Skin::native) {
        state.setAppearance(appearance);
        state.setSkin(skin);
        return panelsheets::environmentFor(state);
    }
    Folder folder;
    MetricStore store{Date{t0}, nullptr};
    AppState state{false, nullptr};
    std::unique_ptr<HistoryStore> history;
};

} // namespace

// Builds a view for each metric and range, selects an interval, renders the view and probes a few
// pixels, then collects the shots of one appearance into one sheet. Dark goes with the expressive
// skin and light with the native one, so two of the combinations are covered.
TEST_F(HistoryWindow, EveryMetricAndRangeWithASelectionDarkAndLight) {
    for (Appearance appearance : {Appearance::dark, Appearance::light}) {
        const ViewEnvironment env = environment(appearance, appearance == Appearance::dark ? Skin::expressive
                                                                                           : Skin::native);
        std::vector<QImage> shots;
        for (HistoryMetric metric : allHistoryMetrics()) {
            for (HistoryRange range : allHistoryRanges()) {
                // A new view for each pair keeps the selection and the scrub of one shot out of
                // the next.
                HistoryView view(store, state, *history, env);
                view.selectMetric(metric);
                view.selectRange(range);
                const auto& points = view.chart()->data().points;
                // The selection below runs from index n / 3 to 2n / 3: 60 points give 20 to 40,
                // and the smallest allowed count, 2, gives 0 and 1. With no points the indexing
                // would read past the end.
                ASSERT_GE(points.size(), 2u) << rawValue(metric).toStdString();
                // A selection over the middle third, and the scrub on the newest point.
                view.selectInterval(DateInterval{points[points.size() / 3].start, points[2 * points.size() / 3].end});
                view.chart()->hoverAt(300);
                // Shown offscreen as the window shows it, so late children are laid out.
                view.setAttribute(Qt::WA_DontShowOnScreen);
                // 640 is taller than the 388 of the content area, so the shot takes in more of the
                // view than the window has room for. The render below uses the same size, which
                // keeps the layout made here.
                view.resize(contentSize.width(), 640);
                view.show();
                // Qt posts layout requests as events, so they have to be handled before the
                // picture is taken.
                QCoreApplication::processEvents();
                QImage shot = themetest::render(view, QSize(contentSize.width(), 640), chromeBackground(env.theme));
                // The card is drawn left of the plot, and the stats show figures.
                const QPoint card = view.chart()->mapTo(&view, QPoint(5, 90));
                // (The tile is a translucent wash: the card shows as a change from the backdrop.)
                EXPECT_FALSE(themetest::near(themetest::pixel(shot, card.x(), card.y()), chromeBackground(env.theme), 2));
                // A dash stands for a missing figure, so this fails if a metric has no readings in
                // the chosen range.
                for (StatTile* tile : view.statTiles()) {
                    EXPECT_NE(tile->accessibleDescription(), QStringLiteral("—")) << rawValue(metric).toStdString();
                }
                ASSERT_NE(view.investigationView(), nullptr);
                // The selected metric has to lead the investigation's series, whatever other
                // series follow it.
                EXPECT_EQ(view.investigationView()->investigation().series.front().metric, metric);
                if (metric == HistoryMetric::cpuTemp && range == HistoryRange::h1) {
                    std::vector<std::vector<const QImage*>> one{{&shot}};
                    panelsheets::saveSheet(one, appearance, QStringLiteral("history-window-full-%1.png")
                                                                .arg(appearance == Appearance::dark ? "dark" : "light"));
                }
                // Both sides are halved, so ignoring the aspect ratio distorts nothing: 700 × 640
                // becomes 350 × 320.
                shots.push_back(shot.scaled(shot.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            }
        }
        // The rows hold pointers into shots, so they are built after the last push_back; a vector
        // that grows moves its images and would leave earlier pointers dangling.
        std::vector<std::vector<const QImage*>> lines;
        // Each row takes three shots without checking i + 1 and i + 2, so the number of shots must
        // be a multiple of three. Nine metrics ensure that, and with three ranges a row shows one
        // metric.
        for (std::size_t i = 0; i < shots.size(); i += 3) {
            lines.push_back({&shots[i], &shots[i + 1], &shots[i + 2]});
        }
        ASSERT_TRUE(panelsheets::saveSheet(lines, appearance,
                                           appearance == Appearance::dark ? QStringLiteral("history-window-dark.png")
                                                                          : QStringLiteral("history-window-light.png")));
    }
}

// Renders the chart alone at its own size, so the values from xPosition() serve directly as pixel
// columns of the image.
TEST_F(HistoryWindow, TheChartDrawsTheLineInTheMetricColourAndLeavesGapsEmpty) {
    const ViewEnvironment env = environment(Appearance::dark, Skin::expressive);
    HistoryView view(store, state, *history, env);
    view.selectMetric(HistoryMetric::cpu);
    const HistoryChartData& data = view.chart()->data();
    // An assertion that stops the test, because the gap probe below indexes both segments.
    ASSERT_EQ(data.model.segments.size(), 2u) << "the half-minute pause splits the hour";
    QImage shot = themetest::render(*view.chart(), view.chart()->size(), Qt::transparent);
    const QColor c = metricColour(HistoryMetric::cpu, env.theme);
    // Look along the newest point's column for the line colour.
    const auto& last = data.model.segments.back().back();
    // Six to the left of the newest point, on the line that leads up to it and not on the point
    // itself.
    const double x = view.chart()->xPosition(last.date) - 6;
    bool found = false;
    // The height of the line depends on the reading, so the column is searched downwards until a
    // pixel matches. The wide tolerance of 40 allows for a line pixel blended with what lies
    // behind it.
    for (int y = 12; y <= 170 && !found; ++y) {
        found = themetest::near(themetest::pixel(shot, x, y), c, 40);
    }
    EXPECT_TRUE(found);
    // In the gap between the two runs only the card shows below the grid.
    const double gapX = (view.chart()->xPosition(data.model.segments[0].back().date) +
                         view.chart()->xPosition(data.model.segments[1].front().date)) / 2;
    // Compared with a pixel at the left edge of the same row and not with a fixed colour, so the
    // check holds for whatever the card is painted with.
    EXPECT_TRUE(themetest::near(themetest::pixel(shot, gapX, 160), themetest::pixel(shot, 5, 160), 3));
}

// Uses a history made from an empty folder in place of the fixture's. Nothing is selected before
// the checks, so CPU and one hour are what the view starts with.
TEST_F(HistoryWindow, AFreshInstallCollectsAndShowsDashes) {
    Folder empty;
    auto none = empty.make();
    const ViewEnvironment env = environment(Appearance::light);
    HistoryView view(store, state, *none, env);
    EXPECT_EQ(view.state().metric, HistoryMetric::cpu);
    EXPECT_EQ(view.state().range, HistoryRange::h1);
    EXPECT_EQ(view.chart()->accessibleName(), QStringLiteral("Collecting CPU history"));
    EXPECT_EQ(view.statTiles()[2]->accessibleName(), QStringLiteral("Max"));
    QImage shot = themetest::render(view, contentSize, chromeBackground(env.theme));
    std::vector<std::vector<const QImage*>> lines{{&shot}};
    ASSERT_TRUE(panelsheets::saveSheet(lines, Appearance::light, QStringLiteral("history-window-empty.png")));
}

// Takes one investigation through the preview sheet and the PNG export, then checks the height of
// a card with every metric.
TEST_F(HistoryWindow, TheExportSheetAndAPngOfTheCardSize) {
    for (Appearance appearance : {Appearance::dark, Appearance::light}) {
        const ViewEnvironment env = environment(appearance, Skin::expressive);
        HistoryView view(store, state, *history, env);
        view.selectRange(HistoryRange::h24);
        const auto& points = view.chart()->data().points;
        // Spans the first to the last point of the 24 hours, to get more rows than the preview
        // lists.
        view.selectInterval(DateInterval{points.front().start, points.back().end});
        ASSERT_NE(view.investigationView(), nullptr);
        // A copy, so the preview and the export below do not depend on what the view does with its
        // own.
        const HistoryInvestigation investigation = view.investigationView()->investigation();
        // The label counts the rows beyond the first 50, so with 50 or fewer it would have nothing
        // to report.
        ASSERT_GT(investigation.rowCount(), 50);
        std::optional<QString> answer;
        bool open = false;
        // No button is clicked here, so the chooser is never asked. Its two locals are declared
        // before the preview and therefore outlive it.
        HistoryExportPreview preview(investigation, TemperatureUnit::celsius, env,
                                     std::make_unique<FakeChooser>(&answer, &open), {});
        ASSERT_NE(preview.moreRowsLabel(), nullptr);
        // QLocale groups the digits by the default locale, so 1,440 rows would read "…and 1,390
        // more rows" in English. The expected text is built the same way and holds in other
        // locales too.
        EXPECT_EQ(preview.moreRowsLabel()->text(),
                  QStringLiteral("…and ") + QLocale().toString(investigation.rowCount() - 50) +
                      QStringLiteral(" more rows in the exported file"));
        QImage sheet = themetest::render(preview, preview.sizeHint(), exportBackground(env.theme));
        // The buttons are drawn in the theme, not in the desktop's light stock look.
        const QRect button = preview.csvButton()->geometry();
        const QColor fill = themetest::pixel(sheet, button.left() + 4, button.center().y());
        // Lightness runs from 0 to 255, so 128 splits it in half: the fill must be in the lower
        // half in dark and in the upper half in light.
        EXPECT_EQ(fill.lightness() < 128, appearance == Appearance::dark) << fill.name().toStdString();

        const std::optional<QByteArray> png = exportCardPng(investigation, TemperatureUnit::celsius, env);
        ASSERT_TRUE(png);
        // QBuffer wants a pointer to a non-const array. The reader opens the buffer for reading
        // only, so the const bytes are not changed.
        QBuffer buffer(const_cast<QByteArray*>(&*png));
        QImageReader reader(&buffer, "png");
        const QImage decoded = reader.read();
        ASSERT_FALSE(decoded.isNull());
        // The card is drawn at twice its size: 520 wide, and 42 high per series plus 76. One
        // series gives 2 × (42 + 76) = 236 pixels.
        EXPECT_EQ(decoded.size(), QSize(1040, 2 * (42 * static_cast<int>(investigation.series.size()) + 76)));
        // Opaque: the card's panel colour over the sheet's background.
        const QColor panel = env.theme.panel;
        const QColor back = exportBackground(env.theme);
        // Source-over blending, channel by channel: with an alpha of 0.5, a panel value of 0.2
        // over a background of 0.8 gives 0.5.
        const double a = panel.alphaF();
        const QColor over = QColor::fromRgbF(float(panel.redF() * a + back.redF() * (1 - a)),
                                             float(panel.greenF() * a + back.greenF() * (1 - a)),
                                             float(panel.blueF() * a + back.blueF() * (1 - a)));
        EXPECT_TRUE(themetest::near(decoded.pixelColor(2, 2), over, 3)) << decoded.pixelColor(2, 2).name().toStdString();
        QImage card = decoded;
        // Marks the doubled pixels as such, so the 1040 wide card counts as 520 beside the sheet.
        card.setDevicePixelRatio(2);
        std::vector<std::vector<const QImage*>> lines{{&sheet, &card}};
        ASSERT_TRUE(panelsheets::saveSheet(lines, appearance,
                                           appearance == Appearance::dark ? QStringLiteral("history-export-dark.png")
                                                                          : QStringLiteral("history-export-light.png")));
    }
    // Nine series: 1040 × 908.
    HistoryInvestigation nine;
    // The series hold no readings, so the height is shown to follow from their number alone: 2 ×
    // (42 × 9 + 76) = 908.
    for (HistoryMetric metric : allHistoryMetrics()) {
        nine.series.push_back({metric, {}});
    }
    const std::optional<QByteArray> png = exportCardPng(nine, TemperatureUnit::celsius, environment(Appearance::dark));
    ASSERT_TRUE(png);
    EXPECT_EQ(QImage::fromData(*png, "PNG").size(), QSize(1040, 908));
}

// Runs three exports through one preview: one that succeeds, one that is cancelled and one that
// fails. Each starts from the state the one before left behind.
TEST_F(HistoryWindow, ExportsWriteTheFileReportItAndIgnoreCancelledAnswers) {
    const ViewEnvironment env = environment(Appearance::dark);
    HistoryInvestigation investigation{DateInterval{Date{t0 - 60}, Date{t0}},
                                       {{HistoryMetric::cpu, history->readingsInInterval(HistoryMetric::cpu, HistoryRange::h1,
                                                                                         DateInterval{Date{t0 - 60}, Date{t0}})}},
                                       1};
    QTemporaryDir out;
    std::optional<QString> answer = out.filePath(QStringLiteral("mine.csv"));
    bool open = false;
    auto chooser = std::make_unique<FakeChooser>(&answer, &open);
    // The preview takes over the chooser, so the plain pointer is fetched before the move and is
    // good for as long as the preview keeps it.
    FakeChooser* fake = chooser.get();
    HistoryExportPreview preview(investigation, TemperatureUnit::celsius, env, std::move(chooser), {});
    HistoryExporter& exporter = preview.exporter();
    QEventLoop loop;
    // Connected before the click so the signal is not missed. A quit() that comes before exec() is
    // lost, so the export has to finish after the click has returned, or the loop would wait
    // forever.
    QObject::connect(&exporter, &HistoryExporter::finished, &loop, &QEventLoop::quit);
    preview.csvButton()->click();
    EXPECT_EQ(fake->lastName, QStringLiteral("Kestrevane-history.csv"));
    // The answer was given inside the click, but the export is still under way until the loop
    // runs, and the button stays disabled meanwhile.
    EXPECT_FALSE(preview.csvButton()->isEnabled());
    loop.exec();
    EXPECT_FALSE(exporter.exporting());
    // The status names the file without its folder.
    EXPECT_EQ(exporter.exportStatus(), QStringLiteral("Saved mine.csv"));
    EXPECT_EQ(Folder().read(*answer), investigation.csvText(std::nullopt).toUtf8());

    // The chooser stays open; "Cancel" returns to rest and the late answer changes nothing.
    answer.reset();
    // The answer is empty now, so begin() keeps the completion and the exporter is left waiting
    // for a location.
    preview.pngButton()->click();
    EXPECT_TRUE(open);
    EXPECT_TRUE(preview.cancelButton()->isVisibleTo(&preview));
    EXPECT_EQ(exporter.exportStatus(), QStringLiteral("Choosing a save location…"));
    preview.cancelButton()->click();
    EXPECT_FALSE(open);
    EXPECT_FALSE(exporter.exporting());
    // Cancelling is not a failure, so neither a status nor an error remains.
    EXPECT_FALSE(exporter.exportStatus());
    EXPECT_FALSE(exporter.errorMessage());

    // A folder that cannot be written reports the failure.
    answer = out.filePath(QStringLiteral("missing/dir/x.csv"));
    // The first loop is still connected, but its quit() does nothing while it is not running.
    QEventLoop failLoop;
    QObject::connect(&exporter, &HistoryExporter::finished, &failLoop, &QEventLoop::quit);
    preview.csvButton()->click();
    failLoop.exec();
    ASSERT_TRUE(exporter.errorMessage());
    // The prefix alone is compared, so the test does not depend on how the cause is worded.
    EXPECT_TRUE(exporter.errorMessage()->startsWith(QStringLiteral("Export failed: ")));
}

// The request is set on the shared state after the view was built, and the view has to follow it
// without being called directly.
TEST_F(HistoryWindow, AnAlertsFocusRequestShowsItsMetricRangeAndMoment) {
    HistoryView view(store, state, *history, environment(Appearance::dark));
    // Three hours back lies outside the one-hour range the view starts with, so it has to change
    // to 24 hours to show the moment.
    state.setHistoryFocus(HistoryFocus{QUuid::createUuid(), ModuleID::gpu, Date{t0 - 3 * 3600}, HistoryMetric::gpu});
    EXPECT_EQ(view.state().metric, HistoryMetric::gpu);
    EXPECT_EQ(view.state().range, HistoryRange::h24);
    ASSERT_NE(view.investigationView(), nullptr);
    // The selection reaches one hour to either side of the moment: t0 − 3 h gives t0 − 4 h to t0 −
    // 2 h.
    EXPECT_EQ(view.investigationView()->investigation().interval,
              (DateInterval{Date{t0 - 4 * 3600}, Date{t0 - 2 * 3600}}));
    // A module without a metric leaves everything as it was.
    state.setHistoryFocus(HistoryFocus{QUuid::createUuid(), ModuleID::cc, Date{t0}, std::nullopt});
    EXPECT_EQ(view.state().metric, HistoryMetric::gpu);
}
