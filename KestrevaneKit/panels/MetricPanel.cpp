/*
 * Builds a module's panel from the store and keeps it current. Each refresh computes the spec, the
 * chart series and a Shape, the set of facts that decide which widgets exist. If the Shape
 * changed, or the row list cannot take the new spec in place, rebuild replaces the body; fill then
 * pushes the current values into whatever widgets are there. The title, and for the battery the
 * device list and history disclosure, live outside the body and survive rebuilds. A null widget
 * pointer means that the present layout has no such part.
 */
#include "panels/MetricPanel.h"

#include "core/AppState.h"
#include "core/MetricStore.h"
#include "core/ModuleMeta.h"
#include "panels/BatteryChargeGauge.h"
#include "panels/BatteryDevicesList.h"
#include "panels/BatteryHistoryDisclosure.h"
#include "panels/BatterySections.h"
#include "panels/CpuCoresSection.h"
#include "panels/LayoutHeight.h"
#include "panels/MetricPanelParts.h"
#include "panels/MetricSpecBuilders.h"
#include "panels/PanelTexts.h"
#include "panels/ScrubChart.h"
#include "theme/ChartPainter.h"
#include "theme/SectionHeader.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kestrevane {

namespace {

// Passing the owner to the constructor installs the layout on that widget, so the owner deletes
// it.
QVBoxLayout* stack(QWidget* owner, int spacing) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

// module_ keeps the panel's own identity for its title and unavailable message, while reading_
// says whose data it shows: a gpuTemp panel reads as sen. An empty builder falls back to
// metricSpecFor. The store and the state are referenced, not copied, so both must outlive the
// panel.
MetricPanel::MetricPanel(ModuleID module, MetricStore& store, AppState& state, const ViewEnvironment& environment,
                         MetricSpecBuilder builder, QWidget* parent)
    : QWidget(parent), module_(module), reading_(metricReadingModule(module)), store_(store), state_(state),
      environment_(environment),
      builder_(builder ? std::move(builder) : MetricSpecBuilder(&metricSpecFor)) {
    column_ = new HeightForWidthColumn(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(10);
    title_ = new MetricTitleRow(meta(module_).name, environment_.theme.accent, QString(), environment_, this);
    column_->addWidget(title_);
    // Tests the mapped module, so the power panel gets these widgets too. They go into the outer
    // column, where rebuild does not delete them.
    if (reading_ == ModuleID::bat) {
        devices_ = new BatteryDevicesList(environment_, this);
        historyDisclosure_ = new BatteryHistoryDisclosure(environment_, &state_, this);
        column_->addWidget(devices_);
        column_->addWidget(historyDisclosure_);
        connect(&state_, &AppState::helperStatusChanged, this, [this] { refreshLater_.schedule(); });
    }
    // The stretch takes up spare height below the content, which keeps everything packed at the
    // top.
    column_->addStretch(1);

    // One handler serves all the store's signals, because refresh recomputes the whole panel
    // whichever reading changed.
    const auto later = [this] { refreshLater_.schedule(); };
    for (auto signal : {&MetricStore::cpuChanged, &MetricStore::memChanged, &MetricStore::diskChanged,
                        &MetricStore::netChanged, &MetricStore::batteryChanged, &MetricStore::peripheralsChanged,
                        &MetricStore::sensorsChanged, &MetricStore::gpuChanged, &MetricStore::ringsChanged}) {
        connect(&store_, signal, this, later);
    }
    connect(&state_, &AppState::prefsChanged, this, later);
    // Called directly rather than scheduled, so the body exists as soon as the constructor
    // returns.
    refresh();
}

MetricPanel::~MetricPanel() = default;

void MetricPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refreshLater_.catchUp();
}

// Null when the layout has no full chart, as in tiles, hero or an unavailable reading. A rebuild
// deletes the chart, so callers should ask again rather than keep the pointer.
ScrubChart* MetricPanel::scrubChart() const { return chart_ ? chart_->chart() : nullptr; }

void MetricPanel::refresh() {
    const MetricSpec spec = builder_(reading_, store_, state_, environment_);
    const ChartSeries series = metricChartSeries(reading_, store_);
    const bool available = metricIsAvailable(reading_, store_);
    // An unavailable reading is given empty histories, so old samples are not drawn as if they
    // were current.
    const std::vector<double> primary = available ? store_.samples(series.primaryKey) : std::vector<double>{};
    const std::vector<double> secondary =
        available && series.secondaryKey ? store_.samples(*series.secondaryKey) : std::vector<double>{};
    const bool cpu = reading_ == ModuleID::cpu;
    // Anything that adds or removes a widget must be part of the Shape; otherwise a change in it
    // would not trigger a rebuild. Plain value changes stay out, because fill handles them.
    const Shape shape{state_.prefs().panelLayout,
                      available,
                      metricChartShown(reading_, store_, state_.helperStatus().state),
                      series.hasSecondary(),
                      !spec.footnote.isEmpty(),
                      cpu && !store_.cpu().perCore.empty(),
                      cpu && !store_.cpu().topProcessesNote.isEmpty()};
    // The row list is refreshed only when the Shape is unchanged, since otherwise it is about to
    // be replaced. A false result from it forces a rebuild with the new spec.
    if (shape_ != shape || (rows_ && !rows_->refresh(spec))) {
        rebuild(shape, spec);
    }
    fill(spec, series, primary, secondary);
}

void MetricPanel::rebuild(const Shape& shape, const MetricSpec& spec) {
    shape_ = shape;
    // Deleting the body also deletes the widgets parented to it, so the pointers to them must be
    // cleared before fill tests them. The unavailable message is parented to the panel itself and
    // needs its own delete.
    delete unavailable_;
    delete body_;
    unavailable_ = nullptr;
    readout_ = nullptr;
    legend_ = nullptr;
    chart_ = nullptr;
    spark_ = nullptr;
    tiles_ = nullptr;
    rows_ = nullptr;
    footnote_ = nullptr;
    cores_ = nullptr;
    processNote_ = nullptr;
    gauge_ = nullptr;

    body_ = new QWidget(this);
    // With a message, it goes in at 1 and the body at 2; without one, the body goes in at 1. The
    // battery's lists and the stretch move down and stay below.
    int at = 1; // after the title row
    if (!shape.available) {
        unavailable_ = makeSecondaryText(metricUnavailableMessage(module_, store_), 11, 1, 0, environment_, this);
        column_->insertWidget(at++, unavailable_);
    }
    column_->insertWidget(at, body_);

    const auto addFootnote = [&](QVBoxLayout* layout) {
        if (shape.hasFootnote) {
            footnote_ = makeSecondaryText(spec.footnote, 10.5, 0.8, 3, environment_, body_);
            layout->addWidget(footnote_);
        }
    };
    if (!shape.available) {
        auto* layout = stack(body_, 0);
        // Other modules still list their rows and footnote under the message. The battery's body
        // stays empty, as its device list sits in the outer column.
        if (reading_ != ModuleID::bat) {
            rows_ = new RowList(spec, environment_, body_);
            layout->addWidget(rows_);
            addFootnote(layout);
        }
        return;
    }

    auto* layout = stack(body_, 10);
    const QString name = meta(module_).name;
    const auto addCores = [&] {
        if (shape.hasCores) {
            cores_ = new CpuCoresSection(store_.cpu(), environment_, body_);
            layout->addWidget(cores_);
        }
    };
    const auto addProcessNote = [&] {
        if (shape.hasProcessNote) {
            processNote_ = makeSecondaryText(store_.cpu().topProcessesNote, 10, 1, 0, environment_, body_);
            layout->addWidget(processNote_);
        }
    };
    switch (shape.layout) {
    case PanelLayout::classic:
        readout_ = new MetricReadout(MetricReadout::Style::classic, name, environment_, body_);
        layout->addWidget(readout_);
        addChargeGauge(layout);
        // The legend tells two lines apart, so it needs both a second series and a visible chart.
        if (shape.hasSecondary && shape.chartShown) {
            legend_ = new LegendRow(spec.legend, environment_, body_);
            layout->addWidget(legend_);
        }
        if (shape.chartShown) {
            if (reading_ == ModuleID::bat) {
                layout->addWidget(new SectionHeader(QString::fromUtf8(paneltexts::powerDrawHeader), 0, environment_, body_));
            }
            chart_ = new ChartBox(name + QString::fromUtf8(paneltexts::historyChartSuffix), environment_, body_);
            layout->addWidget(chart_);
        }
        addCores();
        rows_ = new RowList(spec, environment_, body_);
        layout->addWidget(rows_);
        addProcessNote();
        addFootnote(layout);
        break;
    // This layout creates no row list, so refresh has no rows to update and only a Shape change
    // rebuilds it.
    case PanelLayout::tiles:
        addChargeGauge(layout);
        if (shape.chartShown) {
            spark_ = new SparkBox(environment_, body_);
            layout->addWidget(spark_);
        }
        tiles_ = new TileGrid(spec.tiles, environment_, body_);
        layout->addWidget(tiles_);
        break;
    case PanelLayout::hero:
        readout_ = new MetricReadout(MetricReadout::Style::hero, name, environment_, body_);
        layout->addWidget(readout_);
        addChargeGauge(layout);
        addCores();
        rows_ = new RowList(spec, environment_, body_);
        layout->addWidget(rows_);
        addProcessNote();
        addFootnote(layout);
        break;
    }
}

// Must run after rebuild has set shape_, which is read here. Rows are not touched, because refresh
// has already updated them or rebuild has just created them from the same spec.
void MetricPanel::fill(const MetricSpec& spec, const ChartSeries& series, const std::vector<double>& primary,
                       const std::vector<double>& secondary) {
    const Theme& theme = environment_.theme;
    title_->setStatus(spec.status);
    if (readout_) {
        readout_->setTexts(spec.big, spec.unit, spec.sub);
        if (shape_->layout == PanelLayout::hero) {
            std::optional<SparklineSpec> mini;
            if (shape_->chartShown) {
                // Keeps the newest 30 samples: with 45 the copy starts at index 15, with 12 it
                // starts at 0 and takes them all.
                const std::size_t from = primary.size() > 30 ? primary.size() - 30 : 0;
                mini = SparklineSpec{{primary.begin() + static_cast<std::ptrdiff_t>(from), primary.end()},
                                     {series.primaryMax, series.primaryMin, 30},
                                     theme.accent,
                                     1.6,
                                     0.18,
                                     true,
                                     1,
                                     theme.hair,
                                     true};
            }
            // An empty optional is passed on as well, so the readout is told when there is no
            // chart to show.
            readout_->setMiniChart(std::move(mini));
        }
    }
    if (legend_) {
        legend_->setLegend(spec.legend);
    }
    if (chart_) {
        chart_->chart()->setData({primary, series.primaryMax, series.primaryMin, series.secondsPerSample, secondary,
                                  series.secondaryMax, series.hasSecondary(), spec.fmt, spec.fmt2, 60});
    }
    if (spark_) {
        std::optional<SparklineLineSpec> second;
        // Left empty for single-series modules, so that no second line is described from an empty
        // history.
        if (series.hasSecondary()) {
            second = SparklineLineSpec{secondary, {series.secondaryMax, 0, 60}, theme.accentSoft, 1.3, 1.0, 0.12};
        }
        spark_->setSeries({primary, {series.primaryMax, series.primaryMin, 60}, theme.accent, 1.6, 0.16, true, 1,
                           theme.hair, true},
                          std::move(second));
    }
    if (tiles_) {
        tiles_->setTiles(spec.tiles);
    }
    if (footnote_) {
        footnote_->setText(spec.footnote);
    }
    if (cores_) {
        cores_->setCpu(store_.cpu());
    }
    if (processNote_) {
        processNote_->setText(store_.cpu().topProcessesNote);
    }
    if (unavailable_) {
        unavailable_->setText(metricUnavailableMessage(module_, store_));
    }
    if (gauge_) {
        gauge_->setState(chargeGaugeState(store_.battery(), theme));
    }
    // Updated whether or not a battery is present, so connected devices are still listed on a
    // computer without one; only the history disclosure is hidden.
    if (devices_) {
        devices_->setRows(deviceRows(store_.peripherals(), theme));
        historyDisclosure_->setVisible(store_.battery().present);
    }
}

// Does nothing for other readings, so each layout can call it unconditionally at the place where
// the gauge belongs.
void MetricPanel::addChargeGauge(QVBoxLayout* layout) {
    if (reading_ == ModuleID::bat) {
        gauge_ = new BatteryChargeGauge(environment_, body_);
        layout->addWidget(gauge_);
    }
}

int MetricPanel::heightForWidth(int width) const { return layoutHeightForWidth(column_, width); }

QSize MetricPanel::sizeHint() const { return column_->sizeHint(); }

} // namespace kestrevane
