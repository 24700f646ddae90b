#pragma once
// The investigation of a selected interval: the interval, one small multiple per metric, a note
// when the data has breaks, and "Preview export".
#include "core/TemperatureUnit.h"
#include "history/HistoryInvestigation.h"
#include "theme/ViewEnvironment.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace kestrevane {

// "<start> – <end>" in the investigation's time labels.
QString investigationIntervalText(const HistoryInvestigation& investigation);

class HistoryInvestigationView : public QWidget, public EnvironmentAware {
    Q_OBJECT
public:
    HistoryInvestigationView(HistoryInvestigation investigation, std::function<void()> onExport,
                             TemperatureUnit unit, const ViewEnvironment& environment, QWidget* parent = nullptr);

    void setEnvironment(const ViewEnvironment& environment) override;
    const HistoryInvestigation& investigation() const { return investigation_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();

    HistoryInvestigation investigation_;
    ViewEnvironment environment_;
    QLabel* title_ = nullptr;
    QLabel* interval_ = nullptr;
    QLabel* empty_ = nullptr;
    QLabel* note_ = nullptr;
    QPushButton* exportButton_ = nullptr;
};

} // namespace kestrevane
