/*
 * Paints an animated equaliser glyph from frames drawn ahead of time. A time in seconds is turned
 * into a frame index, and the matching cycle, a strip holding all the frames for one colour, scale
 * and subpixel offset, is drawn once and then copied from. Painters with more than a translation
 * get the glyph drawn directly. The kept cycles sit in one unlocked map, so painting has to stay
 * on one thread.
 */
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
constexpr std::size_t maxCycles = 4;

struct CycleKey {
    QRgba64 color;
    double scale;
    int offsetX;
    int offsetY;
    bool operator<(const CycleKey& other) const {
        return std::tie(color, scale, offsetX, offsetY) <
               std::tie(other.color, other.scale, other.offsetX, other.offsetY);
    }
};

// One cycle: frame i in the square at i × side.
struct Cycle {
    QImage frames;
    int side = 0;
};

std::map<CycleKey, Cycle>& cycles() {
    static std::map<CycleKey, Cycle> kept;
    return kept;
}

Cycle drawCycle(const CycleKey& key, const QColor& color) {
    Cycle cycle;
    // The extra pixel leaves room for the subpixel offset: at scale 1.5 the glyph takes 18 pixels
    // and the square 19.
    cycle.side = static_cast<int>(std::ceil(glyphSide * key.scale)) + 1;
    cycle.frames = QImage(cycle.side * equaliserFrameSteps, cycle.side, QImage::Format_ARGB32_Premultiplied);
    cycle.frames.setDevicePixelRatio(key.scale);
    cycle.frames.fill(Qt::transparent);
    QPainter painter(&cycle.frames);
    // The image carries a device pixel ratio, so the painter works in logical units and pixel
    // sizes are divided by the scale.
    const double side = cycle.side / key.scale;
    const QPointF offset(key.offsetX / offsetSteps / key.scale, key.offsetY / offsetSteps / key.scale);
    for (int index = 0; index < equaliserFrameSteps; ++index) {
        const QRectF frame(offset + QPointF(index * side, 0), QSizeF(glyphSide, glyphSide));
        paintEQGlyph(painter, frame, color, equaliserFrameHeights(index));
    }
    return cycle;
}

} // namespace

int equaliserFrameIndex(double seconds) {
    if (!std::isfinite(seconds)) {
        return 0;
    }
    const double steps = std::round(seconds / stepSeconds);
    const double index = std::fmod(steps, static_cast<double>(equaliserFrameSteps));
    // fmod keeps the sign of its input, so a time one step before zero gives -1, which wraps to
    // the last frame.
    return static_cast<int>(index < 0 ? index + equaliserFrameSteps : index);
}

std::array<double, 3> equaliserFrameHeights(int index) {
    return eqBarHeights(true, false, index * stepSeconds);
}

QRectF equaliserFrameArea(const QRectF& area) {
    constexpr double side = glyphSide + 2;
    return QRectF(area.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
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
    // A corner at 20.5 splits into pixel 20 and offset 32. Rounding can reach 64, a full pixel,
    // which the spare pixel in the square still holds.
    const int offsetX = static_cast<int>(std::round((corner.x() - whole.x()) * offsetSteps));
    const int offsetY = static_cast<int>(std::round((corner.y() - whole.y()) * offsetSteps));
    const CycleKey key{color.rgba64(), scale, offsetX, offsetY};

    auto& kept = cycles();
    auto found = kept.find(key);
    if (found == kept.end()) {
        // A new key that finds four cycles kept drops them all. This invalidates iterators, so
        // `found` is set again by the emplace below.
        if (kept.size() >= maxCycles) {
            kept.clear();
        }
        found = kept.emplace(key, drawCycle(key, color)).first;
    }
    const Cycle& cycle = found->second;
    painter.save();
    // `whole` already includes the painter's translation, so the transform is reset to avoid
    // applying it twice. The target is in logical units, while the source rectangle counts image
    // pixels.
    painter.resetTransform();
    painter.drawImage(whole / scale, cycle.frames, QRect(index * cycle.side, 0, cycle.side, cycle.side));
    painter.restore();
}

std::size_t equaliserCyclesKept() { return cycles().size(); }

} // namespace kestrevane
