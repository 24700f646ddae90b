/*
 * Computes how many equal columns fit a width and flows layout items into them row by row.
 * adaptiveColumns does the arithmetic, and place walks the items with it, either only measuring
 * for heightForWidth or also moving them for setGeometry. Sharing that walk keeps the reported
 * height in step with the placement. The layout owns its items and deletes those still in it when
 * destroyed.
 */
#include "editor/AdaptiveGrid.h"

#include <algorithm>
#include <cmath>

namespace kestrevane {

AdaptiveColumns adaptiveColumns(double width, double minimumColumn, std::optional<double> maximumColumn,
                                double spacing) {
    AdaptiveColumns columns;
    // Each column but the last is followed by a gap, so one extra spacing in the width allows a
    // plain division: width 460, minimum 148 and spacing 8 give 468 / 156 = 3 columns of 148. A
    // width too small for one column still gets one.
    columns.count = std::max(1, static_cast<int>(std::floor((width + spacing) / (minimumColumn + spacing))));
    columns.width = std::max(0.0, (width - spacing * (columns.count - 1)) / columns.count);
    if (maximumColumn) {
        columns.width = std::min(columns.width, *maximumColumn);
    }
    return columns;
}

AdaptiveGrid::AdaptiveGrid(double minimumColumn, std::optional<double> maximumColumn, double spacing,
                           double rowSpacing, QWidget* parent)
    : QLayout(parent), minimumColumn_(minimumColumn), maximumColumn_(maximumColumn), spacing_(spacing),
      rowSpacing_(rowSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

AdaptiveGrid::~AdaptiveGrid() {
    // takeAt gives null once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0)) {
        delete item;
    }
}

void AdaptiveGrid::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* AdaptiveGrid::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

QSize AdaptiveGrid::sizeHint() const {
    const int width = static_cast<int>(std::ceil(minimumColumn_));
    return QSize(width, heightForWidth(width));
}

QSize AdaptiveGrid::minimumSize() const { return QSize(static_cast<int>(std::ceil(minimumColumn_)), 0); }

int AdaptiveGrid::heightForWidth(int width) const { return place(QRect(0, 0, width, 0), false); }

void AdaptiveGrid::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    place(rect, true);
}

int AdaptiveGrid::place(const QRect& bounds, bool apply) const {
    const AdaptiveColumns columns = adaptiveColumns(bounds.width(), minimumColumn_, maximumColumn_, spacing_);
    double y = 0;
    int column = 0;
    double rowHeight = 0;
    for (QLayoutItem* item : items_) {
        // An empty item, such as one whose widget is hidden, takes no cell, so later items move
        // up.
        if (item->isEmpty()) {
            continue;
        }
        // Only the item's width is floored; column positions keep their fractions, so rounding
        // does not add up along a row.
        const int w = static_cast<int>(std::floor(columns.width));
        const int h = item->hasHeightForWidth() ? item->heightForWidth(w) : item->sizeHint().height();
        if (apply) {
            const double x = bounds.left() + column * (columns.width + spacing_);
            item->setGeometry(QRect(static_cast<int>(std::round(x)), static_cast<int>(std::round(bounds.top() + y)), w, h));
        }
        rowHeight = std::max(rowHeight, static_cast<double>(h));
        if (++column == columns.count) {
            column = 0;
            y += rowHeight + rowSpacing_;
            rowHeight = 0;
        }
    }
    // A row that was just filled has already added its row spacing, which is taken back here; an
    // unfinished row still has to add its height.
    if (column == 0 && y > 0) {
        y -= rowSpacing_;
    } else {
        y += rowHeight;
    }
    return static_cast<int>(std::ceil(y));
}

} // namespace kestrevane
