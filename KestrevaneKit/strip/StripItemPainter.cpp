/*
 * Paints a finished item model in layers: chrome first, then the content inside the item's
 * padding. The content is chosen by module, since some have a layout of their own, and for the
 * others by display mode, which places a chart slot, numbers or both. Availability then decides
 * whether the slot holds a loading arc, a placeholder or the chart. The functions at the end tell
 * a caller whether the item needs animation frames, how often and over which area, and their
 * conditions have to follow the branches taken while painting.
 */
#include "strip/StripItemPainter.h"

#include "core/ColorOpacity.h"
#include "strip/EqualiserFrames.h"
#include "strip/StripChartPainter.h"
#include "strip/StripFonts.h"
#include "strip/StripFormatters.h"
#include "strip/StripMetrics.h"
#include "strip/TextRunCache.h"
#include "theme/GlyphGeometry.h"
#include "theme/GlyphPainter.h"
#include "theme/SymbolGlyphs.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <map>

namespace kestrevane {

namespace sm = stripmetrics;

namespace {

// One line of text in `frame`, shrunk down to `minScale` of its size before it is cut short.
// Shaped once while the text stays in the cache, and drawn at its baseline (no layout pass).
void drawFitted(QPainter& painter, const QRectF& frame, const QString& text, QFont font, const QColor& color,
                Qt::Alignment alignment, double minScale) {
    // The text is measured from its shaped run, and the cache is asked again whenever the font or
    // the text changes below. The font is a copy, so shrinking it does not affect the caller.
    TextRunCache& runs = TextRunCache::forThisThread();
    const Qt::LayoutDirection direction = painter.layoutDirection();
    TextRun run = runs.run(text, font, direction);
    // The check for a positive advance keeps the division below from dividing by zero when empty
    // text meets a frame of negative width.
    if (run.advance > frame.width() && run.advance > 0) {
        // With a frame 40 wide and `minScale` 0.8, text 50 wide gets the factor 0.8 and fits. Text
        // 80 wide would need 0.5, is held at 0.8, still measures about 64 and is cut short below.
        const double factor = std::max(frame.width() / run.advance, minScale);
        font.setPointSizeF(font.pointSizeF() * factor);
        run = runs.run(text, font, direction);
        // Shaped text does not scale exactly with the point size, so a hundredth of a point over
        // the frame is tolerated. Without that, text just shrunk to fit could lose its end to an
        // ellipsis.
        if (run.advance > frame.width() + 0.01) {
            run = runs.run(QFontMetricsF(font).elidedText(text, Qt::ElideRight, frame.width()), font, direction);
        }
    }
    double x = frame.left();
    if (alignment & Qt::AlignRight) {
        x = frame.right() - run.advance;
    } else if (alignment & Qt::AlignHCenter) {
        x = frame.center().x() - run.advance / 2;
    }
    // Centres the box from ascent to descent, not the baseline. With an ascent of 10 and a descent
    // of 3 the baseline lies 3.5 below the centre, and the text reaches 6.5 to either side.
    const double baseline = frame.center().y() + (run.fontAscent - run.fontDescent) / 2;
    painter.setPen(color);
    drawTextRun(painter, QPointF(x, baseline), run);
}

// Two lines stacked with −1 pt spacing, trailing-aligned, centred vertically in the item.
void drawTwoLines(QPainter& painter, const QRectF& frame, const QString& upper, const QFont& upperFont,
                  const QString& lower, const QFont& lowerFont, const QColor& color, double lowerOpacity,
                  double minScale) {
    const double h1 = QFontMetricsF(upperFont).height();
    const double h2 = QFontMetricsF(lowerFont).height();
    const double top = frame.center().y() - (h1 + h2 - 1) / 2;
    drawFitted(painter, QRectF(frame.left(), top, frame.width(), h1), upper, upperFont, color, Qt::AlignRight,
               minScale);
    drawFitted(painter, QRectF(frame.left(), top + h1 - 1, frame.width(), h2), lower, lowerFont,
               withOpacity(color, lowerOpacity), Qt::AlignRight, minScale);
}

// A frame of `width` centred horizontally in `area`, the item's full height.
QRectF centred(const QRectF& area, double width) {
    return QRectF(area.center().x() - width / 2, area.top(), width, area.height());
}

// A chart canvas of `width` × 18 at `x`, centred vertically, its origin on a device pixel.
QRectF chartRect(const QRectF& area, double x, double width, double scale) {
    // A scale below 1 counts as 1, which also rules out a division by zero. At scale 2, an x of
    // 10.3 becomes 20.6 device pixels, rounds to 21 and gives 10.5. Just the origin is rounded;
    // the width stays as asked.
    const double s = std::max(scale, 1.0);
    const double left = std::round(x * s) / s;
    const double top = std::round((area.center().y() - sm::chartHeight / 2) * s) / s;
    return QRectF(left, top, width, sm::chartHeight);
}

// Holds references to the painter, the model and the context, so it must not outlive them.
// paintStripItem makes one as a temporary for a single call.
class ItemPainter {
public:
    ItemPainter(QPainter& painter, const StripItemModel& model, const StripPaintContext& context)
        : p_(painter), m_(model), c_(context), f_(StripFonts::forSkin(model.skin)) {}

    // Modules with a layout of their own return from the first switch. The rest share the number
    // column and chart slot, arranged by mode.
    void content(const QRectF& area) {
        switch (m_.id) {
        case ModuleID::dash: paintDashboardGlyph(p_, area, m_.style.glyphColor()); return;
        case ModuleID::mus: nowPlaying(area); return;
        case ModuleID::clk: clock(area); return;
        case ModuleID::app: appGlyph(area); return;
        case ModuleID::bat: battery(area); return;
        default: break;
        }
        const double numbers = stripNumbersWidth(m_.id);
        switch (m_.mode) {
        case MenuBarDisplayMode::numbers:
            // Without a chart slot the arc takes the place of the numbers. When a chart is shown
            // too, the arc goes in its slot and the numbers are still drawn.
            if (m_.presentation.availability == StripAvailability::loading) {
                loadingArc(area);
            } else {
                numbersAt(centred(area, numbers));
            }
            return;
        case MenuBarDisplayMode::numbersAndChart: {
            const double chart = sm::sideChartWidth(m_.compact);
            // Chart, gap and numbers are centred as one block. The chart's left edge is then
            // rounded to a device pixel, while the numbers keep the exact position.
            const double left = area.center().x() - (chart + sm::chartGap + numbers) / 2;
            slot(chartRect(area, left, chart, c_.scale));
            numbersAt(QRectF(left + chart + sm::chartGap, area.top(), numbers, area.height()));
            return;
        }
        case MenuBarDisplayMode::chart: {
            const double chart = sm::soloChartWidth(m_.compact);
            slot(chartRect(area, area.center().x() - chart / 2, chart, c_.scale));
            return;
        }
        }
    }

private:
    // Applies the fading for availability to value text and rate rows. The battery's two-line text
    // uses the plain value colour, as it is reached with live data alone.
    QColor fadedValue() const { return withOpacity(m_.style.valueColor(), m_.style.availabilityOpacity()); }

    void valueText(const QRectF& frame, const QString& text) {
        drawFitted(p_, frame, text, f_.value, fadedValue(), Qt::AlignRight, 0.8);
    }

    void numbersAt(const QRectF& frame) {
        if (m_.id == ModuleID::net || m_.id == ModuleID::diskIO) {
            rateRows(frame);
        } else {
            valueText(frame, m_.presentation.primary);
        }
    }

    void rateRows(const QRectF& frame) {
        const StripAvailability a = m_.presentation.availability;
        // Without rates to show, the presentation's single text replaces both rows, so the zero
        // rates of a fresh model never appear as a reading.
        if (a == StripAvailability::loading || a == StripAvailability::unavailable) {
            valueText(frame, m_.presentation.primary);
            return;
        }
        const bool net = m_.id == ModuleID::net;
        // The network takes its labels from the chosen label style, while disk activity carries
        // them in the presentation's two texts.
        const QString upperLabel = net ? upLabel(m_.labels) : m_.presentation.primary;
        const QString lowerLabel = net ? downLabel(m_.labels) : m_.presentation.secondary;
        const QColor color = fadedValue();
        // Two rows of 10 make a block of 20 centred in the frame.
        const double top = frame.center().y() - 10;
        // The arrows fit the label column; wider letters ("R", "W") are drawn smaller, both at one size,
        // rather than over the figure.
        QFont labelFont = f_.rateLabel;
        TextRunCache& runs = TextRunCache::forThisThread();
        const Qt::LayoutDirection direction = p_.layoutDirection();
        const double widest =
            std::max(runs.run(upperLabel, labelFont, direction).advance, runs.run(lowerLabel, labelFont, direction).advance);
        if (widest > rateLabelWidth) {
            // The wider label sets the size for both. A label 8.75 wide gives 7 / 8.75 = 0.8; one
            // 14 wide would give 0.5 and is held at 0.7, leaving drawFitted to shrink or cut the
            // rest.
            labelFont.setPointSizeF(labelFont.pointSizeF() * std::max(rateLabelWidth / widest, 0.7));
        }
        rateRow(QRectF(frame.left(), top, sm::rateWidth, 10), upperLabel, labelFont, m_.upperRate, color);
        rateRow(QRectF(frame.left(), top + 10, sm::rateWidth, 10), lowerLabel, labelFont, m_.lowerRate, color);
    }

    static constexpr double rateLabelWidth = 7;

    // The row has three columns: label 0–7, number 7–25 and unit 25–46. Number and unit pass a
    // `minScale` of 1, so they are never shrunk, and text that is too wide is cut short. Figures
    // therefore keep one size in both rows as rates change.
    void rateRow(const QRectF& row, const QString& label, const QFont& labelFont, double rate, const QColor& color) {
        const StripRateText text = formatStripRate(rate);
        drawFitted(p_, QRectF(row.left(), row.top(), rateLabelWidth, row.height()), label, labelFont, color,
                   Qt::AlignLeft, 0.7);
        drawFitted(p_, QRectF(row.left() + 7, row.top(), 18, row.height()), text.number, f_.rateNumber, color,
                   Qt::AlignRight, 1);
        drawFitted(p_, QRectF(row.left() + 25, row.top(), 21, row.height()), text.unit, f_.rateUnit,
                   withOpacity(color, 0.8), Qt::AlignRight, 1);
    }

    // Half a turn per second: 0.5 s gives 90°, and 3 s gives 540°, which wraps to 180°. The angle
    // follows from the time alone, so a late or skipped frame does not change the speed. With
    // reduced motion the arc rests at −90°.
    double arcDegrees() const { return c_.reduceMotion ? -90 : std::fmod(c_.seconds * 180, 360); }

    void loadingArc(const QRectF& area) {
        paintStripLoadingIndicator(p_, QRectF(area.center().x() - 4.5, area.center().y() - 4.5, 9, 9),
                                   m_.style.loadingColor(), arcDegrees());
    }

    // The chart slot: the loading arc, the unavailable placeholder or the chart itself.
    void slot(const QRectF& canvas) {
        // Live and stale both reach the default and draw the chart, matching the states for which
        // makeStripItemModel gathers one.
        switch (m_.presentation.availability) {
        case StripAvailability::loading: loadingArc(canvas); return;
        case StripAvailability::unavailable: {
            const double h = 8;
            paintStripChartPlaceholder(p_, QRectF(canvas.left(), canvas.center().y() - h / 2, canvas.width(), h),
                                       m_.style.placeholderColor());
            return;
        }
        default: chart(canvas); return;
        }
    }

    void chart(const QRectF& canvasRect) {
        const StripChartSpec& drawn = m_.chart;
        // The chart functions draw from a canvas origin of 0,0, so the painter is moved to the
        // slot first. The cases below must break, not return, or the restore at the end would be
        // skipped and the shift would carry over to the numbers.
        p_.save();
        p_.translate(canvasRect.topLeft());
        const StripCanvas canvas{canvasRect.width(), canvasRect.height(), c_.scale, m_.style.dark};
        switch (drawn.kind) {
        case StripChartKind::line: paintStripGraph(p_, canvas, drawn.samples, drawn.lower, drawn.ink, drawn.range); break;
        case StripChartKind::bars:
            paintStripBarHistory(p_, canvas, drawn.samples, drawn.lower, drawn.ink, drawn.range, drawn.bucketSize, false);
            break;
        case StripChartKind::drainBars:
            // Drain bars have no lower band, so an empty series is passed. The last argument is
            // what sets this call apart from the ordinary bars.
            paintStripBarHistory(p_, canvas, drawn.samples, {}, drawn.ink, drawn.range, drawn.bucketSize, true);
            break;
        case StripChartKind::cores:
            paintStripCoreBars(p_, canvas, drawn.loads, drawn.kinds, drawn.ink, drawn.secondaryInk);
            break;
        case StripChartKind::level: paintStripLevelScreen(p_, canvas, drawn.level, drawn.ink); break;
        case StripChartKind::mirrored:
            paintStripMirroredGraph(p_, canvas, drawn.samples, drawn.secondary, drawn.ink, drawn.secondaryInk,
                                    drawn.mirroredBars);
            break;
        case StripChartKind::none: break;
        }
        p_.restore();
    }

    void batteryText(const QRectF& frame) {
        // An empty second text means one line, which may shrink to 0.8. Two lines are drawn at
        // full size and cut short if they do not fit.
        if (m_.presentation.secondary.isEmpty()) {
            valueText(frame, m_.presentation.primary);
            return;
        }
        drawTwoLines(p_, frame, m_.presentation.primary, f_.upperLine, m_.presentation.secondary, f_.lowerLine,
                     m_.style.valueColor(), 0.8, 1);
    }

    // Tests run from the most restrictive to the least: no live data shows plain text, a battery
    // not running down shows a symbol with text, and just the last case follows the display mode.
    // makeStripItemModel uses the same conditions to decide whether to gather the drain chart.
    void battery(const QRectF& area) {
        if (m_.presentation.availability != StripAvailability::live) {
            valueText(centred(area, sm::valueWidth), m_.presentation.primary);
            return;
        }
        if (!m_.batteryRunningDown) {
            const double total = sm::powerSymbolWidth + sm::powerSymbolGap + sm::valueWidth;
            const QRectF row = centred(area, total);
            const QRectF symbol(row.left(), row.top(), sm::powerSymbolWidth, row.height());
            // The plug needs a definite "not on battery power". An unknown state is an empty
            // optional, which does not equal false, so the symbol column stays blank but keeps its
            // width and the text does not move.
            if (m_.charging) {
                paintBoltSymbol(p_, symbol, 8.5, m_.style.valueColor());
            } else if (m_.onBatteryPower == false) {
                paintPowerPlugSymbol(p_, symbol, 8.5, m_.style.glyphColor());
            }
            batteryText(QRectF(row.right() - sm::valueWidth, row.top(), sm::valueWidth, row.height()));
            return;
        }
        switch (m_.mode) {
        case MenuBarDisplayMode::numbers: batteryText(centred(area, sm::valueWidth)); return;
        case MenuBarDisplayMode::numbersAndChart: {
            const double chartWidth = sm::sideChartWidth(m_.compact);
            const double left = area.center().x() - (chartWidth + sm::chartGap + sm::valueWidth) / 2;
            // Calls chart() directly rather than slot(), as the data is already known to be live
            // here.
            chart(chartRect(area, left, chartWidth, c_.scale));
            batteryText(QRectF(left + chartWidth + sm::chartGap, area.top(), sm::valueWidth, area.height()));
            return;
        }
        case MenuBarDisplayMode::chart: {
            const double chartWidth = sm::soloChartWidth(m_.compact);
            chart(chartRect(area, area.center().x() - chartWidth / 2, chartWidth, c_.scale));
            return;
        }
        }
    }

    // The app's mark carries a blurred glow; it is drawn once per colour, scheme and scale.
    void appGlyph(const QRectF& area) {
        constexpr double side = 21;
        const double s = std::max(c_.scale, 1.0);
        // The key has to name everything that changes the picture: colour with alpha, scheme and
        // scale. An input added to the glyph but not to the key would bring up an old image.
        const QString key = m_.accent.name(QColor::HexArgb) + (m_.style.dark ? u'd' : u'l') + QString::number(s);
        static std::map<QString, QImage> cache;
        auto found = cache.find(key);
        if (found == cache.end()) {
            // The side is rounded up to whole device pixels: 42 at scale 2, and 31.5 becomes 32 at
            // scale 1.5, so the glyph's edge is not cut off.
            QImage image(QSize(static_cast<int>(std::ceil(side * s)), static_cast<int>(std::ceil(side * s))),
                         QImage::Format_ARGB32_Premultiplied);
            // Set before the painter is opened, so the glyph is drawn in points and fills the
            // image at any scale.
            image.setDevicePixelRatio(s);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            paintAppGlyph(painter, QRectF(0, 0, side, side), m_.accent, m_.style.dark);
            // Painting must end before the image is moved into the cache, because the painter
            // still refers to it.
            painter.end();
            found = cache.emplace(key, std::move(image)).first;
        }
        // Rounds the corner to a device pixel so that the cached pixels land one to one and are
        // not blurred by resampling.
        const QPointF origin(std::round((area.center().x() - side / 2) * s) / s,
                             std::round((area.center().y() - side / 2) * s) / s);
        p_.drawImage(origin, found->second);
    }

    void clock(const QRectF& area) {
        const QColor color = m_.style.valueColor();
        // A clock without a second text uses the whole area on one line. Both forms may shrink to
        // 0.95 at most, so the time keeps nearly the same size from minute to minute.
        if (m_.presentation.secondary.isEmpty()) {
            drawFitted(p_, area, m_.presentation.primary, f_.clock, color, Qt::AlignRight, 0.95);
        } else {
            drawTwoLines(p_, area, m_.presentation.primary, f_.clockStacked, m_.presentation.secondary,
                         f_.clockStackedDate, color, 0.78, 0.95);
        }
    }

    void nowPlaying(const QRectF& area) {
        // This state draws a still symbol and ignores the track, which is why stripItemAnimates
        // also excludes it.
        if (m_.presentation.availability == StripAvailability::unavailable) {
            paintSpeakerSlashSymbol(p_, area, 10.5, m_.style.primaryAt(m_.style.dark ? 0.5 : 0.55));
            return;
        }
        QColor color = m_.style.glyphColor();
        if (!m_.hasTrack) {
            color = withOpacity(color, 0.45);
        }
        // The moving equaliser needs playback and permission to animate. Otherwise a still glyph
        // is drawn, whose bar heights also depend on whether something plays. A missing track just
        // dims the colour.
        if (m_.playing && !c_.reduceMotion) {
            paintEqualiserFrame(p_, area, color, c_.seconds);
        } else {
            paintEQGlyph(p_, area, color, eqBarHeights(m_.playing, c_.reduceMotion, c_.seconds));
        }
    }

    QPainter& p_;
    const StripItemModel& m_;
    const StripPaintContext& c_;
    const StripFonts& f_;
};

void paintChrome(QPainter& painter, const QRectF& item, const StripItemModel& model,
                 const StripPaintContext& context) {
    // A value supplied during a fade replaces the resting one, even when it is 0, since `value_or`
    // tests for presence and not for size.
    const double opacity = context.backgroundOpacity.value_or(
        stripChromeOpacity(model.active, context.hovering, model.style.dark));
    const double mark = context.markShare.value_or(model.active ? 1.0 : 0.0);
    if (opacity > 0) {
        QPainterPath background;
        background.addRoundedRect(item, 6, 6);
        painter.fillPath(background, model.style.primaryAt(opacity));
    }
    if (mark > 0) {
        // The mark ends one point above the item's lower edge. In an item 60 wide and 22 high it
        // runs from x 4 to 56 and from y 19.5 to 21.
        const QRectF rect(item.left() + 4, item.bottom() - 1 - 1.5, item.width() - 8, 1.5);
        QPainterPath capsule;
        capsule.addRoundedRect(rect, 0.75, 0.75);
        painter.fillPath(capsule, withOpacity(model.accent, mark));
    }
}

} // namespace

// Chrome goes first so that the content lies on top of it. The save and restore keep the render
// hints set here from reaching the caller's painter.
void paintStripItem(QPainter& painter, const QRectF& item, const StripItemModel& model,
                    const StripPaintContext& context) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    if (context.chrome) {
        paintChrome(painter, item, model, context);
    }
    const QRectF area = item.adjusted(model.padding, 0, -model.padding, 0);
    // The three glyph items are centred in the whole frame, not the padded area. For the equaliser
    // this must agree with stripItemAnimatedArea, which works from the whole frame too.
    ItemPainter(painter, model, context).content(model.id == ModuleID::dash || model.id == ModuleID::mus ||
                                                         model.id == ModuleID::app
                                                     ? item
                                                     : area);
    painter.restore();
}

// Active is tested first, so hovering over the active item does not change its background.
double stripChromeOpacity(bool active, bool hovering, bool dark) {
    if (active) {
        return dark ? 0.16 : 0.12;
    }
    if (hovering) {
        return dark ? 0.10 : 0.08;
    }
    return 0;
}

// Mirrors the painting branches: an animation added there needs a matching answer here. Reduced
// motion stops everything. Now Playing depends on playback rather than on loading, and the other
// items animate while loading if they have a place for the arc.
bool stripItemAnimates(const StripItemModel& model, bool reduceMotion) {
    if (reduceMotion) {
        return false;
    }
    if (model.id == ModuleID::mus) {
        return model.playing && model.presentation.availability != StripAvailability::unavailable;
    }
    if (model.presentation.availability != StripAvailability::loading) {
        return false;
    }
    // The arc shows in the chart slot, or alone in numbers mode; the battery and the clock have none.
    return model.id != ModuleID::bat && model.id != ModuleID::clk && model.id != ModuleID::dash &&
           model.id != ModuleID::app;
}

// The equaliser gets 5 frames a second and the arc 10, which moves it 18° per frame at half a turn
// per second.
int stripItemAnimationIntervalMs(const StripItemModel& model) { return model.id == ModuleID::mus ? 200 : 100; }

QRectF stripItemAnimatedArea(const QRectF& item, const StripItemModel& model) {
    // The equaliser is drawn centred in the item's whole frame (see paintStripItem).
    return model.id == ModuleID::mus ? equaliserFrameArea(item) : item;
}

} // namespace kestrevane
