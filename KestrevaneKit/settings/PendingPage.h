#pragma once
// SEAM: the stand-in for a Settings page whose subsystem has not joined yet: its title and one
// line saying so. It goes once every page is hosted.
#include "theme/ViewEnvironment.h"

#include <QWidget>

class QLabel;

namespace kestrevane {

class PendingPage : public QWidget, public EnvironmentAware {
    Q_OBJECT
public:
    PendingPage(const QString& title, const ViewEnvironment& environment, QWidget* parent = nullptr);
    void setEnvironment(const ViewEnvironment& environment) override;

private:
    QLabel* line_;
};

}  // namespace kestrevane
