// The Settings window: opening it on each tab (the body built inside its window frame, laid out
// and painted once offscreen), and a control change reaching the strip's repaint (the General
// tab's appearance switched, then the strip painted in the new look). Goals: under 50 ms of
// processor time to open on any tab; under 5 ms from a control change to the strip's repaint.
//
//   bench_settings_window [--benchmark_filter=...]
#include "core/AppState.h"
#include "core/MemoryRelease.h"
#include "core/MetricStore.h"
#include "settings/GeneralTab.h"
#include "settings/SettingsView.h"
#include "shell/WindowHostView.h"
#include "strip/MenuBarStrip.h"
#include "theme/Chrome.h"
#include "theme/FontRegistration.h"
#include "theme/SegmentedControl.h"

#include <QApplication>
#include <QImage>
#include <QLayout>
#include <benchmark/benchmark.h>

using namespace kestrevane;

namespace {

ViewEnvironment environmentFor(const AppState& state) {
    ViewEnvironment env;
    env.theme = state.theme();
    env.fonts = Fonts{state.skin()};
    return env;
}

SettingsInputs inputs() {
    SettingsInputs made;
    made.loginItem.isEnabled = [] { return false; };
    made.loginItem.setEnabled = [](bool) { return std::optional<QString>(); };
    return made;
}

void openOnTab(benchmark::State& run, SettingsTab tab) {
    AppState state(false);
    MetricStore store;
    const QSize size(900, 620);
    for (auto _ : run) {
        state.setRequestedSettingsTab(rawValue(tab));
        const ViewEnvironment env = environmentFor(state);
        auto* view = new SettingsView(store, state, inputs(), env);
        WindowHostView host(env, QStringLiteral("Settings"), size, {}, view);
        host.resize(size);
        host.layout()->activate();
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(chromeBackground(env.theme));
        host.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_OpenGeneral(benchmark::State& run) { openOnTab(run, SettingsTab::general); }
void BM_OpenMenuBar(benchmark::State& run) { openOnTab(run, SettingsTab::menuBar); }
void BM_OpenNotifications(benchmark::State& run) { openOnTab(run, SettingsTab::notifications); }
void BM_OpenAIAccounts(benchmark::State& run) { openOnTab(run, SettingsTab::aiAccounts); }
void BM_OpenAdvanced(benchmark::State& run) { openOnTab(run, SettingsTab::advanced); }

// The appearance segment pressed (dark and light in turn), then the strip painted in the new look.
void BM_ControlChangeToStripRepaint(benchmark::State& run) {
    AppState state(false);
    MetricStore store;
    state.setAppearance(Appearance::light);
    GeneralTab tab(state, inputs().loginItem, WorldClockSource::standard(), environmentFor(state));
    MenuBarStrip strip(store, state, nullptr, MenuBarStrip::Callbacks{});
    const QSize size = strip.sizeHint();
    strip.resize(size);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    int segment = 1;
    for (auto _ : run) {
        tab.appearanceControl()->pressSegment(segment);
        image.fill(Qt::transparent);
        strip.render(&image);
        benchmark::DoNotOptimize(image.constBits());
        segment = segment == 1 ? 2 : 1;
    }
}

} // namespace

BENCHMARK(BM_OpenGeneral)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenMenuBar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenNotifications)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAIAccounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAdvanced)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ControlChangeToStripRepaint)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    setHeapLimits();  // as the application does at start
    const KeepFreedMemoryForReuse windowsBuilt;  // as the application does while its windows are built
    QApplication app(argc, argv);
    registerBundledFonts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
