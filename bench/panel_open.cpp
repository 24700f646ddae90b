// Opening a metric panel: build its content for a full store, measure its height at the panel's
// width, and paint it once offscreen, for the classic, tiles and hero layouts. Goal: under 16 ms
// (one frame) each.
#include "../tests/panels/MetricFixture.h"

#include "core/AppState.h"
#include "core/MetricStore.h"
#include "panels/PanelHost.h"
#include "panels/PanelSizing.h"
#include "panels/PanelViewport.h"
#include "theme/Chrome.h"
#include "theme/FontRegistration.h"

#include <QApplication>
#include <QImage>
#include <QLayout>
#include <benchmark/benchmark.h>

#include <cmath>

using namespace kestrevane;

namespace {

// Every ring full and every snapshot the metric panels read set.
void fillFullStore(MetricStore& store) {
    panelfixture::fillStore(store);
    for (const HistoryKey key : allHistoryKeys) {
        if (key == HistoryKey::cpu || key == HistoryKey::cpuEfficiency) {
            continue;
        }
        for (int i = 0; i < MetricStore::ringCapacity; ++i) {
            store.push(key, 40 + 30 * std::sin(i * 0.17 + static_cast<int>(key)));
        }
    }
    DiskSnapshot disk;
    disk.totalGB = 1000;
    disk.ioAvailable = true;
    store.setDisk(disk);
    GPUSnapshot gpu;
    gpu.utilAvailable = true;
    store.setGpu(gpu);
}

void openPanel(benchmark::State& run, PanelLayout layout) {
    MetricStore store;
    fillFullStore(store);
    AppState state(false);
    state.modifyPrefs([layout](Prefs& prefs) { prefs.panelLayout = layout; });
    state.setActive(ModuleID::cpu);
    ViewEnvironment env;
    env.theme = state.theme();
    env.fonts = Fonts{state.skin()};
    const int width = static_cast<int>(panelDefaultWidth(ModuleID::cpu));
    for (auto _ : run) {
        auto* host = new PanelHost(ModuleID::cpu, store, state, env, PanelCallbacks{}, &panelfixture::spec);
        const int height = host->heightForWidth(width) + static_cast<int>(panelControlsHeight(ModuleID::cpu));
        PanelViewport viewport(host, env, true, ViewportCallbacks{});
        viewport.resize(width, height);
        viewport.layout()->activate();
        QImage image(QSize(width, height), QImage::Format_ARGB32_Premultiplied);
        image.fill(chromeBackground(env.theme));
        viewport.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_OpenMetricPanelClassic(benchmark::State& run) { openPanel(run, PanelLayout::classic); }
void BM_OpenMetricPanelTiles(benchmark::State& run) { openPanel(run, PanelLayout::tiles); }
void BM_OpenMetricPanelHero(benchmark::State& run) { openPanel(run, PanelLayout::hero); }

} // namespace

BENCHMARK(BM_OpenMetricPanelClassic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenMetricPanelTiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenMetricPanelHero)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerBundledFonts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
