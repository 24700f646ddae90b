/*
 * Builds the menu's widgets once, in the constructor, from the shared entry list: a hairline strip
 * for a divider, a clickable row for the rest. A click goes through performAppMenuAction with the
 * panel's own stored callbacks.
 */
#include "panels/AppMenuPanel.h"

#include "panels/MenuRow.h"

#include <QPainter>
#include <QVBoxLayout>

namespace kestrevane {

namespace {

// A hairline inset 10 at each side with 5 above and below.
class MenuDivider : public QWidget {
public:
    MenuDivider(const QColor& color, QWidget* parent) : QWidget(parent), color_(color) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(11);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // At 200 wide the line runs from 10 to 190; below 20 it has no width.
        painter.fillRect(QRectF(10, 5, std::max(0, width() - 20), 1), color_);
    }

private:
    QColor color_;
};

} // namespace

AppMenuPanel::AppMenuPanel(AppMenuActions actions, const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 2, 0, 2);
    column->setSpacing(0);
    for (const AppMenuEntry& entry : appMenuEntries()) {
        if (entry.divider) {
            column->addWidget(new MenuDivider(environment.theme.hair, this));
            continue;
        }
        auto* row = new MenuRow(entry.title, entry.shortcut, environment, this);
        // Copied so that the click handler holds a plain value, not a reference to the loop's
        // entry.
        const AppMenuAction action = entry.action;
        connect(row, &QAbstractButton::clicked, this, [this, action] { performAppMenuAction(action, actions_); });
        column->addWidget(row);
        // The panel owns the row as its parent; rows_ just keeps the order.
        rows_.push_back(row);
    }
}

} // namespace kestrevane

