#pragma once
// The "Devices" list under the battery panel: a header and one detail row per peripheral battery.
#include "panels/MetricSpec.h"
#include "theme/ViewEnvironment.h"

#include <QWidget>

#include <vector>

class QVBoxLayout;

namespace kestrevane {

class DetailRow;

class BatteryDevicesList : public QWidget {
    Q_OBJECT
public:
    explicit BatteryDevicesList(const ViewEnvironment& environment, QWidget* parent = nullptr);

    // Shows the rows; hides the whole list when there are none.
    void setRows(const std::vector<RowSpec>& rows);
    const std::vector<DetailRow*>& rows() const { return rows_; }

private:
    ViewEnvironment environment_;
    QVBoxLayout* column_;
    std::vector<DetailRow*> rows_;
};

} // namespace kestrevane
