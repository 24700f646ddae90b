#pragma once
// The strip's home on the desktop. Its one real backend is the dock window at the top of the
// screen; tests use fakes. The panel controller reads it to place panels under the strip.
#include <QRectF>

#include <optional>

class QScreen;

namespace kestrevane {

class StatusItemHost {
public:
    virtual ~StatusItemHost() = default;

    // The strip window's frame in global logical coordinates (y grows downwards); none while the
    // window does not exist or is not shown.
    virtual std::optional<QRectF> buttonWindowFrame() const = 0;

    // The screen the strip window is on; null when it has none.
    virtual QScreen* screen() const = 0;
};

}  // namespace kestrevane
