#pragma once
// The pieces the metric panel's layouts are made of: title row, readout headers, legend row,
// chart boxes, tile grid, row list and the small texts.
#include "panels/MetricSpec.h"
#include "theme/ChartPainter.h"
#include "theme/ViewEnvironment.h"

#include <QLabel>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace kestrevane {

class DetailRow;
class ScrubChart;
class StatTile;
class VTick;
struct ScrubChartData;

// The module's accent dot, its name and the status text at the right end.
class MetricTitleRow : public QWidget {
    Q_OBJECT
public:
    MetricTitleRow(const QString& name, const QColor& dot, const QString& status, const ViewEnvironment& environment,
                   QWidget* parent = nullptr);
    void setStatus(const QString& status);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    QColor dot_;
    QString status_;
    ViewEnvironment environment_;
};

// The big figure (a ticking text), its unit and the sub-line: classic puts the sub-line at the
// right end of the figure's row, hero under the figure with a mini chart to the right.
class MetricReadout : public QWidget {
    Q_OBJECT
public:
    enum class Style { classic, hero };
    MetricReadout(Style style, const QString& moduleName, const ViewEnvironment& environment,
                  QWidget* parent = nullptr);

    void setTexts(const QString& big, const QString& unit, const QString& sub);
    // Hero only: the mini chart; none hides it.
    void setMiniChart(std::optional<SparklineSpec> spec);
    VTick* figure() const { return figure_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QFont unitFont() const;
    QFont subFont() const;
    QRectF miniChartRect() const;
    void place();

    Style style_;
    QString moduleName_;
    ViewEnvironment environment_;
    VTick* figure_;
    QString unit_;
    QString sub_;
    std::optional<SparklineSpec> mini_;
};

// The two series' colour keys, centred.
class LegendRow : public QWidget {
    Q_OBJECT
public:
    LegendRow(const std::pair<QString, QString>& legend, const ViewEnvironment& environment, QWidget* parent = nullptr);
    void setLegend(const std::pair<QString, QString>& legend);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::pair<QString, QString> legend_;
    ViewEnvironment environment_;
};

// One legend key: an 8 × 2.5 bar in the colour, 5 of space, then the text in label font 10
// medium in the secondary colour, vertically centred in `height` from `x`. Returns its width.
QFont legendItemFont(const ViewEnvironment& environment);
double legendItemWidth(const QString& text, const ViewEnvironment& environment);
double paintLegendItem(QPainter& painter, double x, double height, const QColor& color, const QString& text,
                       const ViewEnvironment& environment);

// The classic layout's history chart on its tile.
class ChartBox : public QWidget {
    Q_OBJECT
public:
    ChartBox(const QString& accessibleName, const ViewEnvironment& environment, QWidget* parent = nullptr);
    ScrubChart* chart() const { return chart_; }
    QSize sizeHint() const override { return {240, 82}; }
    QSize minimumSizeHint() const override { return {0, 82}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ViewEnvironment environment_;
    ScrubChart* chart_;
};

// The tiles layout's sparkline on its tile, with the second series' line under it.
class SparkBox : public QWidget {
    Q_OBJECT
public:
    explicit SparkBox(const ViewEnvironment& environment, QWidget* parent = nullptr);
    void setSeries(SparklineSpec primary, std::optional<SparklineLineSpec> secondary);
    QSize sizeHint() const override { return {240, 48}; }
    QSize minimumSizeHint() const override { return {0, 48}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ViewEnvironment environment_;
    std::optional<SparklineSpec> primary_;
    std::optional<SparklineLineSpec> secondary_;
};

// Two equal columns of four cells; cells past the given tiles stay empty.
class TileGrid : public QWidget {
    Q_OBJECT
public:
    TileGrid(const std::vector<TileSpec>& tiles, const ViewEnvironment& environment, QWidget* parent = nullptr);
    void setTiles(const std::vector<TileSpec>& tiles);
    int shownTiles() const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

private:
    ViewEnvironment environment_;
    std::vector<StatTile*> tiles_;
    std::vector<QString> labels_; // a tile's caption is fixed at creation
    std::vector<QWidget*> cells_;
};

// The detail rows with their section headers.
class RowList : public QWidget {
    Q_OBJECT
public:
    RowList(const MetricSpec& spec, const ViewEnvironment& environment, QWidget* parent = nullptr);
    // Updates the rows in place; false when the rows' shape (count or headers) differs.
    bool refresh(const MetricSpec& spec);
    const std::vector<DetailRow*>& rows() const { return rows_; }

private:
    std::vector<DetailRow*> rows_;
    std::vector<std::optional<QString>> titles_;
    bool compact_;
};

// A wrapping text line in a label font and the secondary colour.
QLabel* makeSecondaryText(const QString& text, double size, double opacity, int topPadding,
                          const ViewEnvironment& environment, QWidget* parent);

} // namespace kestrevane
