#pragma once
// The corner handle that resizes the panel window by the mouse's delta: the top-left corner stays,
// the size stays within the window's minimum and maximum sizes and 8 inside the right and bottom
// edges of the screen's available area. It moves the window itself, so it works with or without
// a window manager.
#include "theme/ViewEnvironment.h"

#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>

namespace kestrevane {

class PanelResizeHandle : public QWidget {
    Q_OBJECT
public:
    explicit PanelResizeHandle(const ViewEnvironment& environment, QWidget* parent = nullptr);

    std::function<void()> onBegan = [] {};
    std::function<void(QSizeF)> onResized = [](QSizeF) {};
    std::function<void()> onEnded = [] {};

    // The drag, in global coordinates (also driven directly by tests).
    void beginDrag(QPointF globalPoint);
    void dragTo(QPointF globalPoint);
    void endDrag();
    bool isDragging() const { return startFrame_.has_value(); }

    QSize sizeHint() const override { return {20, 22}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ViewEnvironment environment_;
    std::optional<QRectF> startFrame_;
    std::optional<QPointF> startPoint_;
};

} // namespace kestrevane
