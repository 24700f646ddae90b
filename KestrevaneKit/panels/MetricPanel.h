#pragma once
// The detail panel of the hardware modules: the module's builder fills a MetricSpec, the panel
// stacks the title row, an unavailable message when the reading can't be shown, and the body in
// the chosen layout (classic, tiles or hero) with the module's history chart. It follows every
// change of the store and the state, coalesced to one refresh per event-loop turn, and updates
// its views in place so the figure ticks and the chart keeps its scrub position. Hidden, it skips
// the changes and catches up once when it is measured or shown again.
#include "core/ModuleID.h"
#include "core/PanelLayout.h"
#include "panels/CoalescedRefresh.h"
#include "panels/MetricChartSeries.h"
#include "panels/MetricSpec.h"
#include "theme/ViewEnvironment.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace kestrevane {

class AppState;
class BatteryChargeGauge;
class BatteryDevicesList;
class BatteryHistoryDisclosure;
class ChartBox;
class CpuCoresSection;
class MetricReadout;
class MetricStore;
class MetricTitleRow;
class LegendRow;
class RowList;
class SparkBox;
class TileGrid;

// Builds a module's MetricSpec from the store and the state.
using MetricSpecBuilder =
    std::function<MetricSpec(ModuleID, const MetricStore&, const AppState&, const ViewEnvironment&)>;

class MetricPanel : public QWidget {
    Q_OBJECT
public:
    using ChartSeries = MetricChartSeries;

    // Without a builder the module's own builder is used. The builder is asked for the module whose
    // reading the panel shows (metricReadingModule); the title row keeps the module's own name.
    MetricPanel(ModuleID module, MetricStore& store, AppState& state, const ViewEnvironment& environment,
                MetricSpecBuilder builder = {}, QWidget* parent = nullptr);
    ~MetricPanel() override;

    ModuleID module() const { return module_; }
    // Rebuilds the content from the store and the state now.
    void refresh();
    // Refreshes now if the store or the state changed while the panel was hidden.
    void catchUp() { refreshLater_.catchUp(); }

    // For tests: the parts currently shown.
    class ScrubChart* scrubChart() const;
    MetricTitleRow* titleRow() const { return title_; }
    MetricReadout* readout() const { return readout_; }
    LegendRow* legendRow() const { return legend_; }
    TileGrid* tileGrid() const { return tiles_; }
    RowList* rowList() const { return rows_; }
    QLabel* unavailableLabel() const { return unavailable_; }
    CpuCoresSection* coresSection() const { return cores_; }
    QLabel* processNote() const { return processNote_; }
    // The battery panel's own pieces; null for every other module.
    BatteryChargeGauge* chargeGauge() const { return gauge_; }
    BatteryDevicesList* devicesList() const { return devices_; }
    BatteryHistoryDisclosure* historyDisclosure() const { return historyDisclosure_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Shape {
        PanelLayout layout = PanelLayout::classic;
        bool available = true;
        bool chartShown = true;
        bool hasSecondary = false;
        bool hasFootnote = false;
        bool hasCores = false;       // cpu only: per-core loads are known
        bool hasProcessNote = false; // cpu only: the process list is partial
        friend bool operator==(const Shape&, const Shape&) = default;
    };

    void addChargeGauge(QVBoxLayout* layout);
    void rebuild(const Shape& shape, const MetricSpec& spec);
    void fill(const MetricSpec& spec, const ChartSeries& series, const std::vector<double>& primary,
              const std::vector<double>& secondary);

    ModuleID module_;  // names the panel
    ModuleID reading_; // the module whose reading it shows (metricReadingModule)
    MetricStore& store_;
    AppState& state_;
    ViewEnvironment environment_;
    MetricSpecBuilder builder_;
    CoalescedRefresh refreshLater_{this, [this] { refresh(); }};
    std::optional<Shape> shape_;

    QVBoxLayout* column_;
    MetricTitleRow* title_;
    QWidget* body_ = nullptr;
    QLabel* unavailable_ = nullptr;
    MetricReadout* readout_ = nullptr;
    LegendRow* legend_ = nullptr;
    ChartBox* chart_ = nullptr;
    SparkBox* spark_ = nullptr;
    TileGrid* tiles_ = nullptr;
    RowList* rows_ = nullptr;
    QLabel* footnote_ = nullptr;
    CpuCoresSection* cores_ = nullptr;
    QLabel* processNote_ = nullptr;
    BatteryChargeGauge* gauge_ = nullptr;
    // Below the layout for the battery, kept across rebuilds so the disclosure stays open.
    BatteryDevicesList* devices_ = nullptr;
    BatteryHistoryDisclosure* historyDisclosure_ = nullptr;
};

} // namespace kestrevane
