#pragma once
// The clock's options: a grid of the seven clock layouts, each with a live preview of the store's
// time and the width it takes, and the "Seconds" and "AM/PM" checkboxes (AM/PM only in a locale
// with a 12-hour clock; both disabled for "Date only"). Every control writes the preferences.
#include "core/ClockLayout.h"

#include <QAbstractButton>
#include <QWidget>

#include <map>
#include <optional>

class QCheckBox;

namespace kestrevane {

class MenuBarEditor;

class ClockLayoutCell : public QAbstractButton {
    Q_OBJECT
public:
    ClockLayoutCell(MenuBarEditor& editor, ClockLayout layout, QWidget* parent);
    ClockLayout layout() const { return layout_; }
    bool isCurrent() const;
    // The cell's texts: line 1 and, for the stacked layout, line 2; and its width.
    void refresh();
    QSize sizeHint() const override { return QSize(148, 54); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MenuBarEditor& editor_;
    ClockLayout layout_;
    QString line1_;
    std::optional<QString> line2_;
    int width_ = 0;
};

class ClockOptions : public QWidget {
    Q_OBJECT
public:
    explicit ClockOptions(MenuBarEditor& editor, QWidget* parent = nullptr);
    void refresh();

    ClockLayoutCell* cell(ClockLayout layout) const { return cells_.at(layout); }
    QCheckBox* secondsBox() const { return seconds_; }
    QCheckBox* ampmBox() const { return ampm_; }

private:
    MenuBarEditor& editor_;
    std::map<ClockLayout, ClockLayoutCell*> cells_;
    QCheckBox* seconds_ = nullptr;
    QCheckBox* ampm_ = nullptr; // null in a 24-hour locale
};

} // namespace kestrevane
