#include "settings/NotificationsTab.h"

#include "alerts/NotificationsSettingsView.h"
#include "settings/SettingsSharedViews.h"

#include <QVBoxLayout>

namespace kestrevane {

NotificationsTab::NotificationsTab(AppState& state, std::function<void()> onSendTest,
                                   const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent) {
    // The page is as tall as its rule cards: it scrolls in the window, as the other pages do,
    // rather than being squeezed into it (which collapsed every card to an empty bar).
    QVBoxLayout* column = nullptr;
    settings::makeScrollingPage(this, 0, &column);
    column->setContentsMargins(0, 0, 0, 0);  // the page keeps its own insets
    page_ = new NotificationsSettingsView(state, environment, std::move(onSendTest));
    column->addWidget(page_);
    settings::styleScrollBars(this, environment.theme);
}

void NotificationsTab::setEnvironment(const ViewEnvironment& environment) {
    propagateEnvironment(page_, environment);
    settings::styleScrollBars(this, environment.theme);
}

}  // namespace kestrevane
