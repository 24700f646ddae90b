#pragma once
// A tool button that opens its menu, readable and choosable through the accessibility tree: its
// actions open the menu without waiting for it to close, and the open menu (with its items, whose
// action chooses them) is the button's child, since a popup is no window of the application's
// own in the tree. The menu opens under the button, or above it, inside the screen's available
// area.
#include <QToolButton>

namespace kestrevane {

class MenuButton : public QToolButton {
    Q_OBJECT
public:
    // Takes `menu` as its own; choosing an item closes the menu, however it was chosen.
    MenuButton(const QString& text, QMenu* menu, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace kestrevane
