#pragma once
// The strip widget: the app item and one item per visible module, left to right. Each item is
// drawn from its StripItemModel; on a change of the store or the state only the items whose
// model changed are repainted. It reports its natural width and each item's frame, hands clicks,
// hovers and reorder requests to its host through the callbacks, speaks through the
// accessibility tree, and knows nothing about the window it lives in.
#include "core/ClockSettings.h"
#include "core/MenuBarDisplayMode.h"
#include "core/ModuleID.h"
#include "strip/StripItemModel.h"
#include "theme/DesktopSettings.h"

#include <QColor>
#include <QElapsedTimer>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

class QMenu;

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
    ~MenuBarStrip() override;

    // The width the strip needs for its current inputs, in logical pixels.
    qreal naturalWidth() const;
    QSize sizeHint() const override;

    // The width of a strip from settings alone, before anything is laid out.
    static qreal estimatedWidth(const std::vector<ModuleID>& visible,
                                const std::map<ModuleID, MenuBarDisplayMode>& modes, bool compact,
                                const ClockSettings& clock, bool batteryRunningDown, std::optional<qreal> spacing);

    // Reduce motion stops the loading arc and the equaliser; a running screen reader hears the
    // chart descriptions.
    void setDesktopSettings(const DesktopSettings& settings);
    // The bar's colour behind the items (translucent materials in their opaque form). The strip
    // then paints it itself and is opaque: a repaint of a few items begins one painter, not one
    // for the window beneath and another for the strip. Without it the strip is transparent.
    void setBackground(const QColor& colour);
    bool screenReaderRunning() const { return screenReader_; }
    bool reduceMotion() const { return reduceMotion_; }
    // Whether a loading arc or a playing equaliser is being animated, and how often the animation
    // wakes: at the rate of the fastest animated item (the equaliser alone wakes five times a second).
    bool isAnimating() const { return frameIntervalMs_ > 0; }
    int animationIntervalMs() const { return frameIntervalMs_; }
    // How long after the last frame the next one comes.
    int nextAnimationFrameMs() const { return animationTimer_.interval(); }
    // One animation frame, as the animation timer runs it: paints the animated items that are due
    // (only their frames) and returns how many. The sampling tick (the store's `now` moving on)
    // takes a frame too, painted with the tick's readings; the timer's frames follow it, and the
    // one that would fall on the next tick waits for that tick instead of waking the app.
    int stepAnimation();
    // The animation clock (seconds since 2001-01-01); the wall clock unless set.
    void setAnimationClock(std::function<double()> clock) { animationClock_ = std::move(clock); }

    // --- items, for the accessibility tree, the host and tests
    // `app` first, then the visible modules.
    const std::vector<ModuleID>& items() const { return items_; }
    std::optional<QRectF> itemFrame(ModuleID module) const;
    const StripItemModel* itemModel(ModuleID module) const;
    std::optional<ModuleID> itemAt(const QPointF& point) const;
    QString accessibleName(ModuleID module) const;
    QString spokenValue(ModuleID module) const;
    bool canMoveLeft(ModuleID module) const;
    bool canMoveRight(ModuleID module) const;
    void moveLeft(ModuleID module);
    void moveRight(ModuleID module);
    // What a click on the item does.
    void activate(ModuleID module);
    // The item's context menu ("Customise Menu Bar…", "Remove … from Menu Bar"); none for `app`.
    QMenu* createContextMenu(ModuleID module, QWidget* parent);

    // Applies pending store and state changes now (they are otherwise applied once per event-loop
    // turn), with the animation frame a tick asked for. Returns the number of items scheduled for
    // repainting.
    int flushChanges();
    // The area the last flush or animation frame scheduled for repainting.
    const QRegion& lastRepaintRegion() const { return lastRepaintRegion_; }
    // How many item models have been made so far (a layout makes every item's).
    std::uint64_t modelsMade() const { return modelsMade_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void connectInputs();
    void markAllDirty();
    void schedule();
    // Rebuilds every model and frame; reports the width when it changed.
    void relayout();
    // Schedules the item's frame for the next paint, or (`now`, the animation's frames) paints it at
    // once in this turn of the event loop, without posting a paint request of its own.
    void repaintItem(ModuleID module, bool now = false);
    void repaintRect(const QRect& rect, bool now);
    void setHovered(std::optional<ModuleID> module);
    void updateAnimation();
    int animationFrame(bool now);
    void animateWithTick();
    double animationSeconds() const;
    // The chrome fades over 0.08 s, eased out, when an item's hover or selection changes.
    void fadeChrome(ModuleID module, bool wasActive, bool wasHovered);
    std::pair<double, double> chromeNow(ModuleID module, bool active, bool hovered) const;
    void fadeTick();

    MetricStore& store_;
    AppState& state_;
    StripLayout* layout_;
    Callbacks callbacks_;

    std::vector<ModuleID> items_;
    std::map<ModuleID, StripItemModel> models_;
    std::map<ModuleID, QRectF> frames_;
    qreal width_ = 0;
    bool laidOut_ = false;

    std::set<ModuleID> dirty_;
    bool layoutDirty_ = false;
    QTimer flushTimer_;
    QTimer animationTimer_;
    int frameIntervalMs_ = 0;          // 0 while nothing animates
    std::uint64_t animationFrame_ = 0; // frames since the last tick
    bool tickFrameDue_ = false;        // the tick's frame, painted with the next flush
    QRegion lastRepaintRegion_;
    std::uint64_t modelsMade_ = 0;
    struct ChromeFade {
        double fromBackground = 0;
        double fromMark = 0;
        qint64 startMs = 0;
    };
    std::map<ModuleID, ChromeFade> fades_;
    QTimer fadeTimer_;
    QElapsedTimer fadeClock_;

    std::optional<ModuleID> hovered_;
    std::optional<ModuleID> pressed_;
    bool reduceMotion_ = false;
    std::optional<QColor> background_;
    bool screenReader_ = false;
    std::function<double()> animationClock_;
};

} // namespace kestrevane
