// Painting the menu-bar strip at device pixel ratio 2: one full paint of all 17 items with their
// charts, and one sampling tick's typical repaint (new CPU, memory, network and temperature
// samples and the clock's second; only the items whose input changed are redrawn).
//
//   bench_StripPaint [--benchmark_filter=...]
#include "../tests/strip/StripScenes.h"

#include "core/AppState.h"
#include "core/MetricStore.h"
#include "strip/MenuBarStrip.h"
#include "strip/StripLayout.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cmath>

using namespace kestrevane;

namespace {

// Each benchmark builds its own scene before its timed loop, so filling the store and creating the
// strip are not timed. Data goes into the store, the strip lays itself out from store and state,
// and paint() renders it into an image held in memory. The strip is declared after the store,
// state and layout handed to it, so it is destroyed before them.
struct Scene {
    MetricStore store{Date::fromUnix(1765700000), nullptr};
    AppState state{false};
    StripLayout layout;
    std::unique_ptr<MenuBarStrip> strip;
    QImage image;

    Scene() {
        striptest::fillStore(store);
        state.setHidden({});
        // Charts on for every module that has one.
        std::map<ModuleID, MenuBarDisplayMode> modes;
        for (const ModuleID module : allModuleIDs()) {
            modes[module] = MenuBarDisplayMode::numbersAndChart;
        }
        state.setMenuBarDisplayModes(modes);
        strip = std::make_unique<MenuBarStrip>(store, state, &layout, MenuBarStrip::Callbacks{});
        DesktopSettings settings;
        settings.reduceMotion = true;
        strip->setDesktopSettings(settings);
        // Comes after the modes and desktop settings, because the image below takes its dimensions
        // from the strip's size.
        strip->resize(strip->sizeHint());
        image = QImage(strip->size() * 2, QImage::Format_ARGB32_Premultiplied);
        // The painter keeps using logical coordinates: a strip of 600 x 24 would fill 1200 x 48
        // pixels.
        image.setDevicePixelRatio(2);
    }

    void paint(const QRegion& region) {
        QPainter painter(&image);
        strip->render(&painter, QPoint(), region, QWidget::DrawChildren);
    }
};

void BM_StripFullPaint(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        // Clearing is part of the measured time; render() is called without the window background
        // flag, so earlier frames would otherwise show through.
        scene.image.fill(Qt::transparent);
        scene.paint(QRegion(scene.strip->rect()));
    }
    state.counters["items"] = static_cast<double>(scene.strip->items().size());
}
BENCHMARK(BM_StripFullPaint)->Unit(benchmark::kMicrosecond);

void BM_StripTickRepaint(benchmark::State& state) {
    Scene scene;
    double t = 0;
    int repainted = 0;
    for (auto _ : state) {
        t += 1;
        // At t = 1 this pushes about 70.2; the sine keeps the load between 15 and 75.
        scene.store.push(HistoryKey::cpu, 45 + 30 * std::sin(t));
        scene.store.push(HistoryKey::mem, 55 + 8 * std::sin(t * 0.3));
        scene.store.push(HistoryKey::up, 40 + 30 * std::fabs(std::sin(t)));
        scene.store.push(HistoryKey::dn, 300 + 800 * std::fabs(std::sin(t)));
        scene.store.push(HistoryKey::tmp, 55 + 10 * std::sin(t));
        // Changes one field of a copy, so the rest of the snapshot keeps its filled values.
        CPUSnapshot cpu = scene.store.cpu();
        cpu.total = 45 + 30 * std::sin(t);
        scene.store.setCpu(cpu);
        NetSnapshot net = scene.store.net();
        net.downKBs = 300 + 800 * std::fabs(std::sin(t));
        scene.store.setNet(net);
        scene.store.setNow(scene.store.now().adding(1));
        // Must run before lastRepaintRegion() is read, so that the region belongs to this tick.
        repainted = scene.strip->flushChanges();
        scene.paint(scene.strip->lastRepaintRegion());
    }
    // Holds the last iteration's result, not an average.
    state.counters["repainted"] = repainted;
}
BENCHMARK(BM_StripTickRepaint)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin while QApplication is constructed, so this has to be set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
