#pragma once
// The Notifications page: the alert settings page, with the test alert's sender.
#include "theme/ViewEnvironment.h"

#include <QWidget>

#include <functional>

namespace kestrevane {

class AppState;

class NotificationsTab : public QWidget, public EnvironmentAware {
    Q_OBJECT
public:
    NotificationsTab(AppState& state, std::function<void()> onSendTest, const ViewEnvironment& environment,
                     QWidget* parent = nullptr);
    void setEnvironment(const ViewEnvironment& environment) override;

private:
    QWidget* page_;
};

}  // namespace kestrevane
