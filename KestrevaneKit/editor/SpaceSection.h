#pragma once
// Under the stage: the space row (the strip's estimated width, whether it fits, and the "More"
// menu with the presets, one chart style for every chart and "Reset Menu Bar") and the options
// row (the item spacing with its buttons and slider, "Standard", and "Compact charts").
#include <QWidget>

class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QSlider;
class QToolButton;

namespace kestrevane {

class MenuBarEditor;

class SpaceSection : public QWidget {
    Q_OBJECT
public:
    explicit SpaceSection(MenuBarEditor& editor, QWidget* parent = nullptr);

    // Reads the state again: estimate, verdict, spacing and compact charts.
    void refresh();
    void restyle();

    QLabel* estimateLabel() const { return estimate_; }
    QLabel* messageLabel() const { return message_; }
    QMenu* moreMenu() const { return menu_; }
    QToolButton* moreMenuButton() const { return moreMenuButton_; }
    QToolButton* lessButton() const { return less_; }
    QToolButton* moreButton() const { return more_; }
    QSlider* slider() const { return slider_; }
    QPushButton* standardButton() const { return standard_; }
    QCheckBox* compactCharts() const { return compact_; }

private:
    MenuBarEditor& editor_;
    QLabel* estimate_ = nullptr;
    QLabel* message_ = nullptr;
    QToolButton* moreMenuButton_ = nullptr;
    QMenu* menu_ = nullptr;
    QLabel* spacingLabel_ = nullptr;
    QToolButton* less_ = nullptr;
    QSlider* slider_ = nullptr;
    QToolButton* more_ = nullptr;
    QPushButton* standard_ = nullptr;
    QCheckBox* compact_ = nullptr;
};

} // namespace kestrevane
