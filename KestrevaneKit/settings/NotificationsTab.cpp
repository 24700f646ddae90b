#include "settings/NotificationsTab.h"

#include "settings/PendingPage.h"
#include "settings/SettingsTexts.h"

#include <QVBoxLayout>

namespace kestrevane {

NotificationsTab::NotificationsTab(AppState&, std::function<void()>, const ViewEnvironment& environment,
                                   QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // SEAM (alert settings page): until the alerts layer's settings page lands, a marked stand-in.
    page_ = new PendingPage(settingstexts::railNotifications(), environment, this);
    layout->addWidget(page_);
}

void NotificationsTab::setEnvironment(const ViewEnvironment& environment) { propagateEnvironment(page_, environment); }

}  // namespace kestrevane
