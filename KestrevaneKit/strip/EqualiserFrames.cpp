#include "strip/EqualiserFrames.h"

#include "theme/GlyphGeometry.h"
#include "theme/GlyphPainter.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <cmath>
#include <map>
#include <numbers>
#include <tuple>

namespace kestrevane {

namespace {

constexpr double glyphSide = 12;
constexpr double cycleSeconds = 2 * std::numbers::pi / 4.2;
constexpr double stepSeconds = cycleSeconds / equaliserFrameSteps;
// Offsets are kept to 1/64 of a device pixel.
constexpr double offsetSteps = 64;
constexpr std::size_t maxFrames = 4 * equaliserFrameSteps;

struct FrameKey {
    int index;
    QRgba64 color;
    double scale;
    int offsetX;
    int offsetY;
    bool operator<(const FrameKey& other) const {
        return std::tie(index, color, scale, offsetX, offsetY) <
               std::tie(other.index, other.color, other.scale, other.offsetX, other.offsetY);
    }
};

std::map<FrameKey, QImage>& frames() {
    static std::map<FrameKey, QImage> kept;
    return kept;
}

} // namespace

int equaliserFrameIndex(double seconds) {
    if (!std::isfinite(seconds)) {
        return 0;
    }
    const double steps = std::round(seconds / stepSeconds);
    const double index = std::fmod(steps, static_cast<double>(equaliserFrameSteps));
    return static_cast<int>(index < 0 ? index + equaliserFrameSteps : index);
}

std::array<double, 3> equaliserFrameHeights(int index) {
    return eqBarHeights(true, false, index * stepSeconds);
}

void paintEqualiserFrame(QPainter& painter, const QRectF& area, const QColor& color, double seconds) {
    const int index = equaliserFrameIndex(seconds);
    const QTransform& transform = painter.worldTransform();
    const QPaintDevice* device = painter.device();
    if (transform.type() > QTransform::TxTranslate || painter.viewTransformEnabled() || device == nullptr) {
        paintEQGlyph(painter, area, color, equaliserFrameHeights(index));
        return;
    }
    const double scale = device->devicePixelRatioF();
    // The glyph's corner in device pixels, split into a whole pixel and the part of one the frame
    // is drawn at.
    const QPointF corner = (transform.map(area.center()) - QPointF(glyphSide / 2, glyphSide / 2)) * scale;
    const QPointF whole(std::floor(corner.x()), std::floor(corner.y()));
    const int offsetX = static_cast<int>(std::round((corner.x() - whole.x()) * offsetSteps));
    const int offsetY = static_cast<int>(std::round((corner.y() - whole.y()) * offsetSteps));
    const FrameKey key{index, color.rgba64(), scale, offsetX, offsetY};

    auto& kept = frames();
    auto found = kept.find(key);
    if (found == kept.end()) {
        if (kept.size() >= maxFrames) {
            kept.clear();
        }
        const int side = static_cast<int>(std::ceil(glyphSide * scale)) + 1;
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::transparent);
        QPainter framePainter(&image);
        const QPointF offset(offsetX / offsetSteps / scale, offsetY / offsetSteps / scale);
        paintEQGlyph(framePainter, QRectF(offset, QSizeF(glyphSide, glyphSide)), color, equaliserFrameHeights(index));
        framePainter.end();
        found = kept.emplace(key, std::move(image)).first;
    }
    painter.save();
    painter.resetTransform();
    painter.drawImage(whole / scale, found->second);
    painter.restore();
}

std::size_t equaliserFramesKept() { return frames().size(); }

} // namespace kestrevane
