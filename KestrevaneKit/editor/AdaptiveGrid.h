#pragma once
// A layout of equal-width columns that fit as many as the width allows: each column at least
// `minimumColumn` wide (at most `maximumColumn` when given), `spacing` between columns and
// `rowSpacing` between rows; items keep their own height hint and fill their column's width.
#include <QLayout>
#include <QList>
#include <QRectF>

#include <optional>
#include <vector>

namespace kestrevane {

// The number of columns that fit and their width, for items in `width`.
struct AdaptiveColumns {
    int count = 1;
    double width = 0;
    friend bool operator==(const AdaptiveColumns&, const AdaptiveColumns&) = default;
};
AdaptiveColumns adaptiveColumns(double width, double minimumColumn, std::optional<double> maximumColumn,
                                double spacing);

class AdaptiveGrid : public QLayout {
    Q_OBJECT
public:
    AdaptiveGrid(double minimumColumn, std::optional<double> maximumColumn, double spacing, double rowSpacing,
                 QWidget* parent = nullptr);
    ~AdaptiveGrid() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override;

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }

private:
    // Lays the items out in `bounds`; returns the height used.
    int place(const QRect& bounds, bool apply) const;

    double minimumColumn_;
    std::optional<double> maximumColumn_;
    double spacing_;
    double rowSpacing_;
    QList<QLayoutItem*> items_;
};

} // namespace kestrevane
