#include "settings/NotificationsTab.h"

#include "alerts/NotificationsSettingsView.h"

#include <QVBoxLayout>

namespace kestrevane {

NotificationsTab::NotificationsTab(AppState& state, std::function<void()> onSendTest,
                                   const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    page_ = new NotificationsSettingsView(state, environment, std::move(onSendTest), this);
    layout->addWidget(page_);
}

void NotificationsTab::setEnvironment(const ViewEnvironment& environment) { propagateEnvironment(page_, environment); }

}  // namespace kestrevane
