// Opening a panel: build its content from the laptop fixture machine with the module's own
// builder, measure its height at the panel's width, and paint it once offscreen. The CPU panel
// (the fullest: chart, cores section, processes) in the classic, tiles and hero layouts, the
// other hardware panels (sensors and battery included) in classic, the dashboard with every card
// filled, the app menu, and the Claude Code and Codex panels on each tab with a month of usage.
// Goal: under 16 ms (one frame) each.
//
// A second of an open AI panel: the Claude Code panel on Costs (a month of usage) and the Codex
// panel on Limits, shown in their window, while the samplers push one reading to each of their
// rings (the Codex limit ring included) and the time moves on: the work the panel does for
// readings it doesn't show.
//
// A second of an open panel: the dashboard and the CPU panel shown in their window (offscreen),
// a tick's readings arriving (CPU, memory, network, the time) and the repaint they cause, without
// animations; and one step of the dashboard's breathing dot. Reported per tick or step: the
// painting the app does on screen every second a panel stays open.
#include "core/MemoryRelease.h"
#include "panels/DashboardFixture.h"
#include "panels/PanelFixtureStores.h"
#include "ai/AIPanelFixtures.h"

#include "ai/panels/AIPanelBody.h"

#include "core/AppState.h"
#include "core/MetricStore.h"
#include "panels/DashboardHeader.h"
#include "panels/DashboardPanel.h"
#include "panels/PanelHost.h"
#include "panels/PanelSizing.h"
#include "panels/PanelViewport.h"
#include "panels/PanelWindow.h"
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

// The panel of `module` open in its window, painted once.
struct ShownPanel {
    explicit ShownPanel(ModuleID module) : fixture(panelfixtures::Machine::laptop) {
        if (module == ModuleID::dash) {
            dashfixture::fillLaptop(fixture.store);
        }
        fixture.state.setActive(module);
        ViewEnvironment env;
        env.theme = fixture.state.theme();
        env.fonts = Fonts{fixture.state.skin()};
        env.reduceMotion = true;
        host = new PanelHost(module, fixture.store, fixture.state, env, PanelCallbacks{});
        window.setViewport(new PanelViewport(host, env, panelShowsControls(module), ViewportCallbacks{}), env);
        const int width = static_cast<int>(panelDefaultWidth(module));
        window.resize(width, host->heightForWidth(width) + static_cast<int>(panelControlsHeight(module)));
        window.show();
        settle();
    }
    static void settle() {
        for (int turn = 0; turn < 4; ++turn) {
            QCoreApplication::processEvents();
        }
    }
    // One tick's readings, alternating between two values so every figure changes.
    void tick(int n) {
        MetricStore& store = fixture.store;
        CPUSnapshot cpu = store.cpu();
        cpu.total = 20 + n % 2 * 17;
        for (std::size_t i = 0; i < cpu.perCore.size(); ++i) {
            cpu.perCore[i] = (static_cast<int>(i) * 13 + n % 2 * 29) % 100;
        }
        store.setCpu(cpu);
        MemSnapshot mem = store.mem();
        mem.usedGB = 9 + n % 2;
        store.setMem(mem);
        NetSnapshot net = store.net();
        net.downKBs = 800 + n % 2 * 700;
        store.setNet(net);
        store.setNow(store.now().adding(1));
        settle();
    }

    panelfixtures::PanelFixture fixture;
    PanelWindow window;
    PanelHost* host = nullptr;
};

void readingArrives(benchmark::State& run, ModuleID module) {
    ShownPanel shown(module);
    int n = 0;
    for (auto _ : run) {
        shown.tick(++n);
    }
}

void BM_DashboardReadingArrives(benchmark::State& run) { readingArrives(run, ModuleID::dash); }
void BM_CpuPanelReadingArrives(benchmark::State& run) { readingArrives(run, ModuleID::cpu); }

void aiPanelTick(benchmark::State& run, ModuleID module, AITab tab) {
    panelfixtures::PanelFixture fixture(panelfixtures::Machine::laptop);
    fixture.store.setClaude(aifixtures::claudeMonth(80, 6, 30, true));
    fixture.store.setCodex(aifixtures::codexFresh(fixture.store.now()));
    fixture.state.setAiTab(tab);
    fixture.state.setActive(module);
    ViewEnvironment env;
    env.theme = fixture.state.theme();
    env.fonts = Fonts{fixture.state.skin()};
    env.reduceMotion = true;
    auto* host = new PanelHost(module, fixture.store, fixture.state, env, PanelCallbacks{}, {}, nullptr, makeAIPanelBody);
    PanelWindow window;
    window.setViewport(new PanelViewport(host, env, true, ViewportCallbacks{}), env);
    const int width = static_cast<int>(panelDefaultWidth(module));
    window.resize(width, host->heightForWidth(width) + static_cast<int>(panelControlsHeight(module)));
    window.show();
    ShownPanel::settle();
    int n = 0;
    for (auto _ : run) {
        ++n;
        for (const HistoryKey key : allHistoryKeys) {
            // The Codex limit moves once a minute; every other ring takes a reading each second.
            if (key != HistoryKey::cxWeek || n % 60 == 0) {
                fixture.store.push(key, 20 + (n + static_cast<int>(key)) % 50);
            }
        }
        fixture.store.setNow(fixture.store.now().adding(1));
        ShownPanel::settle();
    }
}

void BM_ClaudeCostsPanelTick(benchmark::State& run) { aiPanelTick(run, ModuleID::cc, AITab::costs); }
void BM_CodexLimitsPanelTick(benchmark::State& run) { aiPanelTick(run, ModuleID::cx, AITab::limits); }

void BM_DashboardDotStep(benchmark::State& run) {
    ShownPanel shown(ModuleID::dash);
    DashboardHeader* header = static_cast<DashboardPanel*>(shown.host->moduleView())->header();
    for (auto _ : run) {
        header->update(QRect(0, header->height() / 2 - 5, 10, 10));  // what a step of the dot repaints
        ShownPanel::settle();
    }
}

} // namespace

BENCHMARK(BM_DashboardReadingArrives)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CpuPanelReadingArrives)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DashboardDotStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClaudeCostsPanelTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CodexLimitsPanelTick)->Unit(benchmark::kMicrosecond);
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
    setHeapLimits();  // as the application does at start
    const KeepFreedMemoryForReuse panelShown;  // as the application does while a panel is shown
    QApplication app(argc, argv);
    registerBundledFonts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
