#pragma once
// The one dropdown panel: opens under a strip item, switches between modules and closes on every
// dismissal cause. AppState::active is the single record of which panel is open.
//
// Dismissal: Escape and clicks in our own windows come from an application event filter (the
// pure rule in PanelKeyAction); clicks anywhere else from XInput2 raw button events; plus the
// application going inactive after it was active with the panel open, another application's window
// becoming active, another desktop, sleep and lock. A panel window that is closed, iconified or
// unmapped from outside reports it and is closed here like any other dismissal.
#include "core/Clock.h"
#include "core/MemoryRelease.h"
#include "core/ModuleID.h"
#include "panels/MetricPanel.h"
#include "panels/PanelAppearance.h"
#include "panels/PanelHeightCache.h"
#include "panels/PanelKeyAction.h"
#include "panels/PanelSizing.h"
#include "panels/ViewportCallbacks.h"
#include "theme/PanelBody.h"
#include "theme/PanelCallbacks.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <memory>
#include <optional>

class QScreen;

namespace kestrevane {

class AppState;
class MetricStore;
class PanelHost;
class PanelWindow;
class SessionSleepLockWatch;
class StatusItemHost;
class StripLayout;
class X11RootPropertyWatch;
class XInput2ButtonWatch;

class PanelController : public QObject {
    Q_OBJECT
public:
    PanelController(MetricStore& store, AppState& state, StripLayout& layout, StatusItemHost* statusItem,
                    QObject* parent = nullptr, std::shared_ptr<const Clock> clock = Clock::system());
    ~PanelController() override;

    void show(ModuleID module);
    void close();
    void switchOnHover(ModuleID module);
    // Re-places the open panel under the module's item at the given size; false (and a log
    // line) when the strip has no window.
    bool position(ModuleID module, QSizeF size);
    bool hasPanelWindow() const;
    QSizeF panelSize() const;

    // Moves to the previous (-1) or next (+1) module of the strip.
    void step(int step);
    // Forgets the module's saved size and shows it again at its default size.
    void resetSize(ModuleID module);

    // The system's reduce-motion setting, handed to the panels' views.
    void setReduceMotion(bool reduceMotion);
    bool reducesMotion() const { return reduceMotion_; }
    // Replaces the MetricSpec builder of the metric panels (benchmarks and fixtures).
    void setMetricSpecBuilder(MetricSpecBuilder builder) { specBuilder_ = std::move(builder); }
    // The bodies of the modules whose own subsystems supply them (the AI usage
    // panels, the calendar, Now Playing); a module without one shows the placeholder.
    void setPanelBodies(PanelBodies bodies);

    // Actions supplied by the host; they do nothing until assigned, except quit.
    std::function<void()> openSettings = [] {};
    std::function<void()> openHistory = [] {};
    std::function<void()> quit;
    std::function<void()> onAbout = [] {};
    std::function<void()> onCheckUpdates = [] {};
    // The media controls of the Now Playing views.
    std::function<void()> onPlayPause = [] {};
    std::function<void()> onNext = [] {};
    std::function<void()> onPrev = [] {};
    std::function<void(double)> onSetVolume = [](double) {};
    // Told of the module that show and step are about to present.
    std::function<void(ModuleID)> onShowModule = [](ModuleID) {};

    // For tests: the window, its frame and the open module's content.
    PanelWindow* panelWindow() const { return window_.get(); }
    bool isOpen() const;
    PanelHost* host() const;
    PanelHeightCache& heightCache() { return heights_; }
    // Where the panel goes for a size, without moving anything.
    std::optional<QRectF> frameFor(ModuleID module, QSizeF size) const;
    // Dismissal entries, also driven by tests.
    void handleOutsideButton(int button, QPointF globalPosition);
    // A press anywhere on the display at the server's `time`: judged once the events that came
    // with it are handled. A press one of our windows received was judged where it arrived; any
    // other is a click outside where the pointer is then.
    void handleDisplayButton(int button, quint32 time);
    // A press one of our windows received at the server's `time`.
    void handleWindowPress(quint32 time) { lastOwnPressTime_ = time; }
    void dismissForEnvironmentChange();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool present(ModuleID module);
    void ensureWindow();
    void refreshAppearanceCache();
    PanelCallbacks contentCallbacks();
    ViewportCallbacks viewportCallbacks(ModuleID module);
    ViewEnvironment environment() const;
    std::optional<QRectF> screenArea() const;
    void installMonitors();
    void removeMonitors();
    void hidePanel();
    void onActiveChanged();
    void onScreensChanged();
    void runAfterClose(const std::function<void()>& action);
    void queueGrowToFit();
    void growToFit();
    void queueFitToContent();
    // The height a fresh opening would give the hosted panel now; none while it can't be measured
    // or is being resized by hand.
    std::optional<PanelSizing> measuredSizing();
    PanelEvent describe(QObject* watched, QEvent* event) const;

    MetricStore& store_;
    AppState& state_;
    StripLayout& layout_;
    StatusItemHost* statusItem_;
    std::unique_ptr<PanelWindow> window_;
    std::optional<KeepFreedMemoryForReuse> keepFreedMemory_;  // while a panel is shown
    std::optional<ModuleID> hostedModule_;
    PanelHeightCache heights_;
    std::optional<PanelAppearance> measuredAppearance_;
    std::optional<QSizeF> pendingSize_;
    std::optional<quint32> lastOwnPressTime_;  // the server's time of the last press a window of ours got
    bool isLiveResizing_ = false;
    bool isPositioning_ = false;
    bool growQueued_ = false;
    bool monitorsInstalled_ = false;
    bool activatedWhileOpen_ = false;
    bool reduceMotion_ = false;
    MetricSpecBuilder specBuilder_;
    PanelBodies bodies_;
    std::unique_ptr<XInput2ButtonWatch> buttons_;
    std::unique_ptr<X11RootPropertyWatch> rootWatch_;
    std::unique_ptr<SessionSleepLockWatch> sleepWatch_;
};

} // namespace kestrevane
