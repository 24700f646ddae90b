#pragma once
// A module's panel proper: routes the module to its view and puts it on the panel's card with the
// module's padding (5 for the app menu, 14/16/13/16 for the others) inside an 8 margin.
#include "core/HelperStatus.h"
#include "core/ModuleID.h"
#include "panels/MetricPanel.h"
#include "theme/PanelBody.h"
#include "theme/PanelCallbacks.h"
#include "theme/ViewEnvironment.h"

#include <QWidget>

namespace kestrevane {

class AppState;
class MetricStore;
class PanelChrome;

class PanelHost : public QWidget {
    Q_OBJECT
public:
    // `body` builds the module's view where the module's own subsystem supplies one
    // (the hardware modules, the dashboard and the app menu are built here).
    PanelHost(ModuleID module, MetricStore& store, AppState& state, const ViewEnvironment& environment,
              PanelCallbacks callbacks, MetricSpecBuilder builder = {}, QWidget* parent = nullptr,
              const PanelBodyFactory& body = {});

    ModuleID module() const { return module_; }
    // The module's view (a MetricPanel for the hardware modules).
    QWidget* moduleView() const { return view_; }
    static bool isMetricModule(ModuleID module);
    // Whether the helper setup notice goes under the module's view: never in this edition.
    static bool showsHelperNotice(ModuleID module, HelperConnectionState state);
    // The notice when it is shown.
    QWidget* helperNotice() const { return notice_; }
    // A view that skipped the readings of its hidden time (the metric panels, the dashboard) takes
    // them in now, so a reopened panel is measured with what it will show.
    void catchUp();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ModuleID module_;
    PanelCallbacks callbacks_;
    PanelChrome* chrome_;
    QWidget* inner_;
    QWidget* view_ = nullptr;
    QWidget* notice_ = nullptr;
};

} // namespace kestrevane
