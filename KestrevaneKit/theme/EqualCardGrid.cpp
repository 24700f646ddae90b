/*
 * A layout that gives each item a cell of the same size. equalGridShape() settles the columns and
 * rows, and both the measuring methods and setGeometry() start from it, so they agree on the
 * arrangement. Measuring takes the tallest item as the height of every row; placing divides the
 * rectangle it is given evenly, so spare height is spread over the rows.
 */
#include "theme/EqualCardGrid.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

namespace kestrevane {

// Five cards in two columns need (5 + 2 - 1) / 2 = 3 rows, the division rounding up. Without a
// column count they form one row of five. No cards give 0 by 0, which callers test for before
// dividing by either number.
GridShape equalGridShape(int cardCount, std::optional<int> columns) {
    if (cardCount <= 0) {
        return {};
    }
    int c = columns.value_or(cardCount);
    if (c > cardCount) {
        c = cardCount;
    }
    if (c < 1) {
        c = 1;
    }
    return GridShape{c, (cardCount + c - 1) / c};
}

double equalGridColumnWidth(double width, int columns, double spacing) {
    if (columns <= 0) {
        return 0;
    }
    // With a width of 320, three columns and spacing 10 this is (320 - 20) / 3 = 100. Where the
    // gaps alone exceed the width, the result is 0.
    return std::max((width - (columns - 1) * spacing) / columns, 0.0);
}

std::vector<QRectF> equalGridCells(int cardCount, std::optional<int> columns, double spacing, const QRectF& bounds) {
    std::vector<QRectF> cells;
    const GridShape shape = equalGridShape(cardCount, columns);
    if (shape.columns == 0) {
        return cells;
    }
    const double w = equalGridColumnWidth(bounds.width(), shape.columns, spacing);
    const double h = std::max((bounds.height() - (shape.rows - 1) * spacing) / shape.rows, 0.0);
    for (int i = 0; i < cardCount; ++i) {
        // Cells run row by row: with three columns, index 4 lands in column 1 of row 1, both
        // counted from 0.
        cells.emplace_back(bounds.left() + (w + spacing) * (i % shape.columns),
                           bounds.top() + (h + spacing) * (i / shape.columns), w, h);
    }
    return cells;
}

EqualCardGrid::EqualCardGrid(std::optional<int> columns, double spacing, QWidget* parent)
    : QLayout(parent), columns_(columns), spacing_(spacing) {
    // Neither measuring nor placing takes margins into account; the cells fill the whole
    // rectangle.
    setContentsMargins(0, 0, 0, 0);
}

EqualCardGrid::~EqualCardGrid() {
    // The layout owns its items and QLayout does not delete them; takeAt() ends the loop by
    // returning null once the list is empty.
    while (QLayoutItem* item = takeAt(0)) {
        delete item;
    }
}

void EqualCardGrid::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* EqualCardGrid::takeAt(int index) {
    if (index < 0 || index >= items_.size()) {
        return nullptr;
    }
    return items_.takeAt(index);
}

double EqualCardGrid::heightForColumnWidth(double columnWidth) const {
    const GridShape shape = equalGridShape(count(), columns_);
    if (shape.rows == 0) {
        return 0;
    }
    double tallest = 0;
    for (QLayoutItem* item : items_) {
        // Rounded down, so an item is never measured at more than the column's width.
        const int w = static_cast<int>(std::floor(columnWidth));
        const double h = item->hasHeightForWidth() ? item->heightForWidth(w) : item->sizeHint().height();
        tallest = std::max(tallest, h);
    }
    return shape.rows * tallest + (shape.rows - 1) * spacing_;
}

QSize EqualCardGrid::sizeHint() const {
    const GridShape shape = equalGridShape(count(), columns_);
    if (shape.columns == 0) {
        return QSize(0, 0);
    }
    double widest = 0;
    for (QLayoutItem* item : items_) {
        widest = std::max(widest, static_cast<double>(item->sizeHint().width()));
    }
    const double width = shape.columns * widest + (shape.columns - 1) * spacing_;
    const double height = heightForColumnWidth(widest);
    return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
}

QSize EqualCardGrid::minimumSize() const {
    // The width may shrink to nothing, while the height is the one needed at the preferred width.
    return QSize(0, count() == 0 ? 0 : heightForWidth(sizeHint().width()));
}

int EqualCardGrid::heightForWidth(int width) const {
    const GridShape shape = equalGridShape(count(), columns_);
    if (shape.columns == 0) {
        return 0;
    }
    return static_cast<int>(std::ceil(heightForColumnWidth(equalGridColumnWidth(width, shape.columns, spacing_))));
}

void EqualCardGrid::setGeometry(const QRect& rect) {
    // The base class records the rectangle that geometry() reports.
    QLayout::setGeometry(rect);
    const std::vector<QRectF> cells = equalGridCells(count(), columns_, spacing_, QRectF(rect));
    for (int i = 0; i < count(); ++i) {
        items_[i]->setGeometry(cells[static_cast<std::size_t>(i)].toRect());
    }
}

} // namespace kestrevane
