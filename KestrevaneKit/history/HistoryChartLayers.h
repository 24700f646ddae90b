#pragma once
// The Usage History chart's kept layers, each an image at the device's pixel ratio: the card, the
// dashed grid with the baseline, and the runs' low–high band, fading area and line. The card and
// the grid are drawn once per size, appearance and pixel ratio; the runs once per change of what
// they show. Every layer holds one drawing operation per pixel, so laying the layers one over the
// other, in order, gives the very pixels that drawing each operation straight onto the chart does.
#include "core/Theme.h"
#include "history/HistoryChartModel.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>

#include <array>
#include <optional>

class QPainter;

namespace kestrevane {

// What the runs show: the model's points on its span, the value range and the metric's colour.
struct HistoryRunsLook {
    HistoryChartModel model;
    double lower = 0;
    double upper = 100;
    QColor colour;

    friend bool operator==(const HistoryRunsLook&, const HistoryRunsLook&) = default;
};

class HistoryChartLayers {
public:
    // Draws the card and the grid for `size` (points) at `ratio` unless they already are; true
    // when they were drawn anew.
    bool prepareBackground(QSize size, double ratio, const Theme& theme);
    // Draws the runs of `look` unless they already are. Gives the columns, as a rectangle in points
    // the height of the chart, whose pixels changed: empty when none did, the whole chart when
    // there were no runs of that size and ratio to compare with.
    QRect prepareRuns(QSize size, double ratio, const HistoryRunsLook& look);
    // Forgets the runs (a chart without data draws none).
    void clearRuns();

    bool hasRuns() const { return runs_.has_value(); }
    double ratio() const { return ratio_; }

    // Lays the card and grid, or the runs, at the painter's origin.
    void drawBackground(QPainter& painter) const;
    void drawRuns(QPainter& painter) const;

    // The drawing itself, onto the given painters (the same painter thrice draws straight onto it,
    // in the order the layers stack).
    static void paintCard(QPainter& card, QPainter& grid, QSize size, const Theme& theme);
    static void paintRuns(QPainter& band, QPainter& area, QPainter& line, const HistoryRunsLook& look);

private:
    struct Background {
        QSize size;
        double ratio = 1;
        QColor tile;
        QColor hair;
        friend bool operator==(const Background&, const Background&) = default;
    };

    std::optional<Background> background_;
    std::array<QImage, 2> backgroundImages_; // card, grid
    std::optional<HistoryRunsLook> runs_;
    QSize runsSize_;
    double ratio_ = 1;
    std::array<QImage, 3> runImages_; // band, area, line
};

// The columns, in device pixels, where two images of one size and format differ: [first, last],
// or none when they are alike.
std::optional<std::pair<int, int>> historyChangedColumns(const QImage& before, const QImage& after);

} // namespace kestrevane
