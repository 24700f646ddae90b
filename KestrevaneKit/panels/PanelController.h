#pragma once
// The one dropdown panel: opens under a strip item, switches between modules and closes on every
// dismissal cause. AppState::active is the single record of which panel is open.
#include "core/ModuleID.h"

#include <QObject>
#include <QSizeF>

#include <functional>

namespace kestrevane {

class AppState;
class MetricStore;
class StatusItemHost;
class StripLayout;

class PanelController : public QObject {
    Q_OBJECT
public:
    PanelController(MetricStore& store, AppState& state, StripLayout& layout,
                    StatusItemHost* statusItem, QObject* parent = nullptr);

    void show(ModuleID module);
    void close();
    void switchOnHover(ModuleID module);
    // Re-places the open panel under the module's item at the given size.
    void position(ModuleID module, QSizeF size);
    bool hasPanelWindow() const;
    QSizeF panelSize() const;

    // Actions supplied by the host; they do nothing until assigned, except quit.
    std::function<void()> openSettings = [] {};
    std::function<void()> openHistory = [] {};
    std::function<void()> quit;
    std::function<void()> onAbout = [] {};
    std::function<void()> onCheckUpdates = [] {};

private:
    [[maybe_unused]] MetricStore& store_;
    AppState& state_;
    [[maybe_unused]] StripLayout& layout_;
    [[maybe_unused]] StatusItemHost* statusItem_;
};

}  // namespace kestrevane
