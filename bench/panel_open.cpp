// Opening a panel: build its content from the laptop fixture machine with the module's own
// builder, measure its height at the panel's width, and paint it once offscreen. The CPU panel
// (the fullest: chart, cores section, processes) in the classic, tiles and hero layouts, the
// other hardware panels (sensors and battery included) in classic, the dashboard with every card
// filled, the app menu, and the Claude Code and Codex panels on each tab with a month of usage.
// Goal: under 16 ms (one frame) each.
#include "panels/DashboardFixture.h"
#include "panels/PanelFixtureStores.h"
#include "ai/AIPanelFixtures.h"

#include "ai/panels/AIPanelBody.h"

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

void openPanel(benchmark::State& run, ModuleID module, PanelLayout layout, std::optional<AITab> tab = std::nullopt) {
    panelfixtures::PanelFixture fixture(panelfixtures::Machine::laptop);
    AppState& state = fixture.state;
    state.modifyPrefs([layout](Prefs& prefs) {
        prefs.panelLayout = layout;
        prefs.claudeMonthlyBudget = 200;
        prefs.codexMonthlyBudget = 80;
    });
    PanelBodyFactory body;
    if (module == ModuleID::dash) {
        dashfixture::fillLaptop(fixture.store);
    }
    if (tab) {
        fixture.store.setClaude(aifixtures::claudeMonth(80, 6, 30, true));
        fixture.store.setCodex(aifixtures::codexFresh(fixture.store.now()));
        state.setAiTab(*tab);
        body = makeAIPanelBody;
    }
    state.setActive(module);
    ViewEnvironment env;
    env.theme = state.theme();
    env.fonts = Fonts{state.skin()};
    const int width = static_cast<int>(panelDefaultWidth(module));
    for (auto _ : run) {
        auto* host = new PanelHost(module, fixture.store, state, env, PanelCallbacks{}, {}, nullptr, body);
        const int height = host->heightForWidth(width) + static_cast<int>(panelControlsHeight(module));
        PanelViewport viewport(host, env, panelShowsControls(module), ViewportCallbacks{});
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
void BM_OpenSensorsPanelClassic(benchmark::State& run) { openPanel(run, ModuleID::sen, PanelLayout::classic); }
void BM_OpenBatteryPanelClassic(benchmark::State& run) { openPanel(run, ModuleID::bat, PanelLayout::classic); }
void BM_OpenDashboard(benchmark::State& run) { openPanel(run, ModuleID::dash, PanelLayout::classic); }
void BM_OpenAppMenu(benchmark::State& run) { openPanel(run, ModuleID::app, PanelLayout::classic); }
void BM_OpenClaudePanelLimits(benchmark::State& run) {
    openPanel(run, ModuleID::cc, PanelLayout::classic, AITab::limits);
}
void BM_OpenClaudePanelCosts(benchmark::State& run) { openPanel(run, ModuleID::cc, PanelLayout::classic, AITab::costs); }
void BM_OpenCodexPanelLimits(benchmark::State& run) { openPanel(run, ModuleID::cx, PanelLayout::classic, AITab::limits); }
void BM_OpenCodexPanelCosts(benchmark::State& run) { openPanel(run, ModuleID::cx, PanelLayout::classic, AITab::costs); }

} // namespace

BENCHMARK(BM_OpenCpuPanelClassic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCpuPanelTiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCpuPanelHero)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenGpuPanelClassic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenMemoryPanelClassic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDiskPanelClassic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenNetworkPanelClassic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSensorsPanelClassic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenBatteryPanelClassic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDashboard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAppMenu)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenClaudePanelLimits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenClaudePanelCosts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCodexPanelLimits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCodexPanelCosts)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerBundledFonts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
