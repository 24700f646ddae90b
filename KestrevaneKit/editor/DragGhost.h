#pragma once
// The overlay that draws the dragged item under the pointer: its chip (bordered in the accent, or
// in red and a little larger with "Release to remove" while a bar item is outside the drop zone).
// It covers the editor and takes no pointer events.
#include <QWidget>

namespace kestrevane {

class MenuBarEditor;

class DragGhost : public QWidget {
    Q_OBJECT
public:
    explicit DragGhost(MenuBarEditor& editor);

    // Draws the ghost for the editor's drag in effect (nothing without one).
    void paintGhost(QPainter& painter) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MenuBarEditor& editor_;
};

} // namespace kestrevane
