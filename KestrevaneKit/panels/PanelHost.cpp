/*
 * Builds one module's view, stacks it in a column with the optional helper notice, and hands that
 * column to the card. The constructor picks the view once, in the order hardware module,
 * dashboard, app menu, supplied body, placeholder. After that the class only does geometry: it
 * adds the outer margin and the card's shadow to the column's size, and passes the column's layout
 * changes upward.
 */
#include "panels/PanelHost.h"

#include "core/AppState.h"
#include "core/BundleInfo.h"
#include "panels/AppMenuPanel.h"
#include "panels/DashboardPanel.h"
#include "panels/HelperSetupNotice.h"
#include "panels/LayoutHeight.h"
#include "panels/PanelGround.h"
#include "panels/PanelPlaceholder.h"
#include "theme/Chrome.h"

#include <QCoreApplication>
#include <QEvent>
#include <QVBoxLayout>

namespace kestrevane {

namespace {
constexpr int outerMargin = 8;
}

// Decides which modules get a MetricPanel; a module left out falls through to the other branches
// of the constructor.
bool PanelHost::isMetricModule(ModuleID module) {
    switch (module) {
    case ModuleID::cpu:
    case ModuleID::gpu:
    case ModuleID::mem:
    case ModuleID::dsk:
    case ModuleID::net:
    case ModuleID::sen:
    case ModuleID::bat:
    case ModuleID::fan:
    case ModuleID::gpuTemp:
    case ModuleID::power:
    case ModuleID::diskIO:
        return true;
    default:
        return false;
    }
}

PanelHost::PanelHost(ModuleID module, MetricStore& store, AppState& state, const ViewEnvironment& environment,
                     PanelCallbacks callbacks, MetricSpecBuilder builder, QWidget* parent,
                     const PanelBodyFactory& body)
    : QWidget(parent), module_(module), callbacks_(std::move(callbacks)) {
    chrome_ = new PanelChrome(environment, false, this);
    // Created without a parent because the column is filled first and given to the chrome by
    // setContent at the end.
    inner_ = new QWidget;
    auto* column = new QVBoxLayout(inner_);
    if (module == ModuleID::app) {
        column->setContentsMargins(5, 5, 5, 5);
    } else {
        column->setContentsMargins(16, 14, 16, 13);
    }
    column->setSpacing(12);
    if (isMetricModule(module)) {
        view_ = new MetricPanel(module, store, state, environment, std::move(builder), inner_);
    } else if (module == ModuleID::dash) {
        // Callbacks are read from the member here and below, since the parameter was moved from in
        // the initialiser list.
        view_ = new DashboardPanel(store, state, environment, callbacks_.onNavigate, inner_);
    } else if (module == ModuleID::app) {
        AppMenuActions actions;
        actions.openSettings = callbacks_.openSettings;
        actions.openHistory = callbacks_.openHistory;
        actions.quit = callbacks_.quit;
        actions.onClose = callbacks_.onClose;
        actions.onAbout = callbacks_.onAbout;
        actions.onCheckUpdates = callbacks_.onCheckUpdates;
        // The hook is looked up when the action runs, not now, so it may be set after the panel is
        // built. The capture is by reference, so the state must outlive the view.
        actions.openCustomiser = [&state] {
            if (state.openMenuBarCustomiser) {
                state.openMenuBarCustomiser();
            }
        };
        view_ = new AppMenuPanel(std::move(actions), environment, inner_);
    } else if (body) {
        view_ = body(PanelBodyContext{module, store, state, environment, callbacks_}, inner_);
    }
    if (view_ == nullptr) {
        // A module whose subsystem registered no body (or built none).
        view_ = makePanelPlaceholder(module, environment, inner_);
    }
    if (module != ModuleID::app) {
        // Inside the padding the view lies on the card's flat colour, clear of the rounded corners.
        PanelGround::install(view_, chromeBackground(environment.theme));
    }
    column->addWidget(view_);
    // Checked once, at construction: a later change of the helper's state does not add a notice to
    // this host.
    if (showsHelperNotice(module, state.helperStatus().state)) {
        notice_ = new HelperSetupNotice(state.helperStatus(),
                                        infoPlistHTTPSURL(QString::fromUtf8(bundlekeys::helperDownloadURL)),
                                        environment, {}, inner_);
        column->addWidget(notice_);
    }
    chrome_->setContent(inner_);
    inner_->installEventFilter(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

bool PanelHost::showsHelperNotice(ModuleID module, HelperConnectionState state) {
    return HelperSetupNotice::isNeeded(module, state, editionRequiresHelper);
}

void PanelHost::catchUp() {
    // The casts pick out the two view types that can catch up; for another view this does nothing.
    if (auto* metric = qobject_cast<MetricPanel*>(view_)) {
        metric->catchUp();
    } else if (auto* dashboard = qobject_cast<DashboardPanel*>(view_)) {
        dashboard->catchUp();
    }
}

int PanelHost::heightForWidth(int width) const {
    const QMargins shadow = chrome_->shadowMargins();
    // Margin and shadow come off the width before the content is measured, and their vertical
    // parts go back on the height. With width 324 and a shadow of 10 on each side, the column is
    // measured at 324 - 16 - 20 = 288.
    const int cardWidth = width - 2 * outerMargin - shadow.left() - shadow.right();
    return 2 * outerMargin + shadow.top() + shadow.bottom() + layoutHeightForWidth(inner_->layout(), cardWidth);
}

QSize PanelHost::sizeHint() const {
    const QSize inner = inner_->layout()->totalSizeHint();
    const QMargins shadow = chrome_->shadowMargins();
    return {inner.width() + 2 * outerMargin + shadow.left() + shadow.right(),
            inner.height() + 2 * outerMargin + shadow.top() + shadow.bottom()};
}

void PanelHost::resizeEvent(QResizeEvent*) {
    // No layout manages the chrome, so it is placed by hand; the margin must match the one used in
    // heightForWidth and sizeHint.
    chrome_->setGeometry(rect().marginsRemoved(QMargins(outerMargin, outerMargin, outerMargin, outerMargin)));
}

bool PanelHost::eventFilter(QObject* watched, QEvent* event) {
    // The content sits in the chrome without a layout between them, so a change of the content's
    // shape (rows arriving after the panel opened) is passed on as this widget's own, for the
    // viewport to refit it.
    if (watched == inner_ && event->type() == QEvent::LayoutRequest) {
        // Posted rather than sent, so it is handled from the event loop after the content's own
        // event. Qt takes ownership of the event object.
        QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kestrevane
