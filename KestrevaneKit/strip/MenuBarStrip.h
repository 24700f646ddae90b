#pragma once
// The strip widget: the app item and one item per visible module, left to right. It reports its
// natural width and each item's frame, and hands clicks, hovers and reorder requests to its host
// through the callbacks; it knows nothing about the window it lives in.
#include "core/ModuleID.h"

#include <QWidget>

#include <functional>

namespace kestrevane {

class AppState;
class MetricStore;
class StripLayout;

class MenuBarStrip : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(qreal width)> onWidthChange;
        std::function<void(ModuleID module)> onTap;
        std::function<void(ModuleID module)> onHover;
        std::function<void()> onAppTap;
        std::function<void(ModuleID moving, ModuleID target)> onReorder;
    };

    MenuBarStrip(MetricStore& store, AppState& state, StripLayout* layout, Callbacks callbacks,
                 QWidget* parent = nullptr);

    // The width the strip needs for its current inputs, in logical pixels.
    qreal naturalWidth() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void relayout();

    [[maybe_unused]] MetricStore& store_;
    AppState& state_;
    StripLayout* layout_;
    Callbacks callbacks_;
    qreal width_ = 0;
};

}  // namespace kestrevane
