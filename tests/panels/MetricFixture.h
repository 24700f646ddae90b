/*
 * Supplies made-up data so that a metric panel can be built without live readings. fillStore puts
 * a CPU snapshot and a full ring of samples for two series into a store, and spec describes a
 * panel from that store; its signature lets PanelHost take it as the spec builder. Call fillStore
 * first: the big figure is the newest sample and turns into a dash when there is none, while the
 * other texts are fixed.
 */
#pragma once
// A fixture store and MetricSpec for the metric panel's sheets, probes and benchmark: a full
// minute of CPU history with efficiency cores, rows with meters and section headers, four tiles.
#include "core/AppState.h"
#include "core/MetricStore.h"
#include "panels/ChartValueFormatters.h"
#include "panels/MetricSpec.h"
#include "theme/ViewEnvironment.h"

#include <cmath>

namespace panelfixture {

inline void fillStore(kestrevane::MetricStore& store) {
    using namespace kestrevane;
    CPUSnapshot cpu;
    cpu.total = 37.4;
    cpu.usageAvailable = true;
    cpu.pCores = 8;
    cpu.eCores = 4;
    store.setCpu(cpu);
    // The samples depend on the index alone, so each run draws the same curves. The total stays
    // between 10 and 72 and the efficiency series between 4 and 20, both within a 0 to 100 scale.
    for (int i = 0; i < MetricStore::ringCapacity; ++i) {
        store.push(HistoryKey::cpu, 35 + 25 * std::sin(i * 0.21) + (i % 9 == 0 ? 12 : 0));
        store.push(HistoryKey::cpuEfficiency, 12 + 8 * std::sin(i * 0.33 + 1));
    }
}

inline kestrevane::MetricSpec spec(kestrevane::ModuleID, const kestrevane::MetricStore& store,
                                   const kestrevane::AppState&, const kestrevane::ViewEnvironment& environment) {
    using namespace kestrevane;
    MetricSpec spec;
    const auto samples = store.recentSamples(HistoryKey::cpu, 1);
    // The last character is cut off because the percent sign is shown separately as the unit.
    spec.big = samples.empty() ? QStringLiteral("—") : percentText(samples.back()).chopped(1);
    spec.unit = QStringLiteral("%");
    spec.sub = QStringLiteral("8P + 4E · 2.41 load");
    spec.status = QStringLiteral("Normal");
    spec.rows = {
        {QStringLiteral("Idle"), QStringLiteral("63%"), std::nullopt, std::nullopt},
        {QStringLiteral("firefox"), QStringLiteral("48%"), 4.0, environment.theme.accent},
        {QStringLiteral("kestrevane-with-a-rather-long-process-name"), QStringLiteral("12%"), 1.0,
         environment.theme.accent},
        {QStringLiteral("Uptime"), QStringLiteral("3d 4h"), std::nullopt, std::nullopt},
        {QStringLiteral("Threads"), QStringLiteral("1 204"), std::nullopt, std::nullopt},
    };
    // Idle stays above the first header, which stands before row 1, firefox.
    spec.sectionBreak = SectionBreak{1, QStringLiteral("Top processes")};
    spec.sectionTitles = {{3, QStringLiteral("System")}};
    spec.tiles = {{QStringLiteral("Usage"), QStringLiteral("37%"), QStringLiteral("now")},
                  {QStringLiteral("Load"), QStringLiteral("2.41"), QStringLiteral("1 min")},
                  {QStringLiteral("Processes"), QStringLiteral("412"), QStringLiteral("total")}};
    spec.footnote = QStringLiteral("Your processes only.");
    spec.legend = {QStringLiteral("Total"), QStringLiteral("Efficiency")};
    spec.fmt = &percentText;
    spec.fmt2 = &efficiencyPercentText;
    return spec;
}

} // namespace panelfixture
