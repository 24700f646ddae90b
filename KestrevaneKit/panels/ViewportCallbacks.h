#pragma once
// What the panel's viewport tells its controller: reset and close requests and the resize drag.
#include <QSizeF>

#include <functional>

namespace kestrevane {

struct ViewportCallbacks {
    std::function<void()> onResetSize = [] {};
    std::function<void()> onClose = [] {};
    std::function<void()> onResizeBegan = [] {};
    std::function<void(QSizeF)> onResized = [](QSizeF) {};
    std::function<void()> onResizeEnded = [] {};
};

} // namespace kestrevane
