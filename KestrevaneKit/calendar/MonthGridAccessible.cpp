/*
 * Gives screen readers a cell-by-cell view of the month grid, which has no child widgets for its
 * days. Once the factory is installed, Qt asks it for an interface when it meets the grid, and the
 * resulting table makes a cell object the first time a day is asked for. A cell holds only the
 * grid and an index, and reads label, place and state from the grid at the time of the call. The
 * table registers its cells with Qt and unregisters them when it is destroyed.
 */
#include "calendar/MonthGridAccessible.h"

#include "calendar/CalendarPanelViews.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>

#include <map>

namespace kestrevane {

namespace {

class MonthCellAccessible : public QAccessibleInterface {
public:
    MonthCellAccessible(MonthGridView* grid, int index) : grid_(grid), index_(index) {}

    // A client may hold a cell after the grid is destroyed, when the QPointer is null, or after it
    // has fewer cells. With 35 cells left, index 35 and above is invalid, so the label, rectangle
    // and state check this before using the index.
    bool isValid() const override { return grid_ && index_ < static_cast<int>(grid_->cells().size()); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return grid_ ? grid_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(grid_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name && isValid() ? grid_->cellLabel(index_) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) {
            return {};
        }
        // Cell edges can be fractional, and rounding outward covers the whole cell: x from 10.4 to
        // 30.7 becomes 10 to 31.
        const QRect local = grid_->cellRect(index_).toAlignedRect();
        return QRect(grid_->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
        } else if (grid_->cells()[static_cast<std::size_t>(index_)].isToday) {
            s.selected = true;
        }
        return s;
    }

private:
    QPointer<MonthGridView> grid_;
    int index_;
};

class MonthGridAccessibleWidget : public QAccessibleWidget {
public:
    explicit MonthGridAccessibleWidget(MonthGridView* grid) : QAccessibleWidget(grid, QAccessible::Table) {}
    ~MonthGridAccessibleWidget() override {
        for (const auto& [index, id] : ids_) {
            (void)index;
            QAccessible::deleteAccessibleInterface(id);
        }
    }

    MonthGridView* grid() const { return static_cast<MonthGridView*>(widget()); }

    int childCount() const override { return static_cast<int>(grid()->cells().size()); }
    // Creates cells on demand and remembers Qt's id for them by index, so a second request returns
    // the same object. Registering hands the cell to Qt's cache, which deletes it through the id.
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) {
            return nullptr;
        }
        const auto found = ids_.find(index);
        if (found != ids_.end()) {
            return QAccessible::accessibleInterface(found->second);
        }
        auto* cell = new MonthCellAccessible(grid(), index);
        ids_[index] = QAccessible::registerAccessibleInterface(cell);
        return cell;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (const auto& [index, id] : ids_) {
            if (QAccessible::accessibleInterface(id) == child) {
                return index;
            }
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // The cell rectangles are in the grid's own coordinates, while Qt passes a screen
        // position.
        const QPointF local = grid()->mapFromGlobal(QPoint(x, y));
        for (int i = 0; i < childCount(); ++i) {
            if (grid()->cellRect(i).contains(local)) {
                return child(i);
            }
        }
        return nullptr;
    }

private:
    // Mutable because the const `child()` fills it in.
    mutable std::map<int, QAccessible::Id> ids_;
};

QAccessibleInterface* monthGridFactory(const QString& className, QObject* object) {
    // Qt tries a factory with the class names of an object from the most derived upwards, so
    // returning null for other names lets it go on looking.
    if (className == QLatin1String("kestrevane::MonthGridView") && object != nullptr && object->isWidgetType()) {
        if (auto* grid = qobject_cast<MonthGridView*>(object)) {
            return new MonthGridAccessibleWidget(grid);
        }
    }
    return nullptr;
}

} // namespace

void installMonthGridAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(monthGridFactory);
        return true;
    }();
    (void)installed;
}

} // namespace kestrevane
