// Opening a metric panel: build its content from the laptop fixture machine with the module's
// own builder, measure its height at the panel's width, and paint it once offscreen. The CPU
// panel (the fullest: chart, cores section, processes) in the classic, tiles and hero layouts,
// the other hardware panels in classic. Goal: under 16 ms (one frame) each.
#include "panels/PanelFixtureStores.h"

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

using namespace kestrevane;

namespace {

void openPanel(benchmark::State& run, ModuleID module, PanelLayout layout) {
    panelfixtures::PanelFixture fixture(panelfixtures::Machine::laptop);
    AppState& state = fixture.state;
    state.modifyPrefs([layout](Prefs& prefs) { prefs.panelLayout = layout; });
    state.setActive(module);
    ViewEnvironment env;
    env.theme = state.theme();
    env.fonts = Fonts{state.skin()};
    const int width = static_cast<int>(panelDefaultWidth(module));
    for (auto _ : run) {
        auto* host = new PanelHost(module, fixture.store, state, env, PanelCallbacks{});
        const int height = host->heightForWidth(width) + static_cast<int>(panelControlsHeight(module));
        PanelViewport viewport(host, env, true, ViewportCallbacks{});
        viewport.resize(width, height);
        viewport.layout()->activate();
        QImage image(QSize(width, height), QImage::Format_ARGB32_Premultiplied);
        image.fill(chromeBackground(env.theme));
        viewport.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_OpenCpuPanelClassic(benchmark::State& run) { openPanel(run, ModuleID::cpu, PanelLayout::classic); }
void BM_OpenCpuPanelTiles(benchmark::State& run) { openPanel(run, ModuleID::cpu, PanelLayout::tiles); }
void BM_OpenCpuPanelHero(benchmark::State& run) { openPanel(run, ModuleID::cpu, PanelLayout::hero); }
void BM_OpenGpuPanelClassic(benchmark::State& run) { openPanel(run, ModuleID::gpu, PanelLayout::classic); }
void BM_OpenMemoryPanelClassic(benchmark::State& run) { openPanel(run, ModuleID::mem, PanelLayout::classic); }
void BM_OpenDiskPanelClassic(benchmark::State& run) { openPanel(run, ModuleID::dsk, PanelLayout::classic); }
void BM_OpenNetworkPanelClassic(benchmark::State& run) { openPanel(run, ModuleID::net, PanelLayout::classic); }

} // namespace

BENCHMARK(BM_OpenCpuPanelClassic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCpuPanelTiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCpuPanelHero)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenGpuPanelClassic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenMemoryPanelClassic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDiskPanelClassic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenNetworkPanelClassic)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerBundledFonts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
