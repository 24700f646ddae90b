#pragma once
// The options of the selected item, shown under the stage: a header (colour dot, name,
// description, "Remove", close), a grid of the looks the module offers drawn as live previews, the
// "Shows" readout picker and, for the network, the "Labels" picker, a short note for a few
// modules and, for the clock, the clock options. Every control writes the state at once.
#include "core/ModuleID.h"
#include "editor/MenuBarLook.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QToolButton;

namespace kestrevane {

class ClockOptions;
class MenuBarEditor;
class SegmentedControl;

class LookCell : public QAbstractButton {
    Q_OBJECT
public:
    LookCell(MenuBarEditor& editor, ModuleID module, MenuBarLook look, QWidget* parent);
    const MenuBarLook& look() const { return look_; }
    bool isCurrent() const;
    QSize sizeHint() const override { return QSize(112, 61); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MenuBarEditor& editor_;
    ModuleID module_;
    MenuBarLook look_;
};

class MenuBarItemOptions : public QWidget {
    Q_OBJECT
public:
    MenuBarItemOptions(MenuBarEditor& editor, ModuleID module, std::function<void()> onRemove,
                       std::function<void()> onClose, QWidget* parent = nullptr);

    ModuleID module() const { return module_; }
    // Follows the state: selected look, pickers, clock options.
    void refresh();

    const std::vector<LookCell*>& lookCells() const { return cells_; }
    SegmentedControl* readoutPicker() const { return readouts_; }
    SegmentedControl* labelsPicker() const { return labels_; }
    ClockOptions* clockOptions() const { return clock_; }
    QPushButton* removeButton() const { return remove_; }
    QToolButton* closeButton() const { return close_; }
    QLabel* noteLabel() const { return note_; }

private:
    MenuBarEditor& editor_;
    ModuleID module_;
    std::function<void()> onRemove_;
    std::function<void()> onClose_;
    std::vector<LookCell*> cells_;
    SegmentedControl* readouts_ = nullptr;
    SegmentedControl* labels_ = nullptr;
    ClockOptions* clock_ = nullptr;
    QPushButton* remove_ = nullptr;
    QToolButton* close_ = nullptr;
    QLabel* note_ = nullptr;
};

} // namespace kestrevane
