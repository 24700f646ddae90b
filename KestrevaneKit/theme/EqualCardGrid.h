#pragma once
// A layout that puts any number of cards into equal columns and equal rows.
#include <QLayout>
#include <QList>
#include <QRectF>
#include <optional>
#include <vector>

namespace kestrevane {

struct GridShape {
    int columns = 0;
    int rows = 0;
    friend bool operator==(const GridShape&, const GridShape&) = default;
};

// Columns wanted (absent: one row of all cards), clamped to 1...n; rows to hold n cards.
GridShape equalGridShape(int cardCount, std::optional<int> columns);
// Width of one column in `width` with `spacing` between columns (never negative).
double equalGridColumnWidth(double width, int columns, double spacing);
// The cell of every card, in child order, within `bounds`; every cell has the same size.
std::vector<QRectF> equalGridCells(int cardCount, std::optional<int> columns, double spacing, const QRectF& bounds);

class EqualCardGrid : public QLayout {
    Q_OBJECT
public:
    explicit EqualCardGrid(std::optional<int> columns, double spacing, QWidget* parent = nullptr);
    ~EqualCardGrid() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override;

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal | Qt::Vertical; }

private:
    double heightForColumnWidth(double columnWidth) const;

    QList<QLayoutItem*> items_;
    std::optional<int> columns_;
    double spacing_;
};

} // namespace kestrevane
