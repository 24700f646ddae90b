// The menu-bar editor: one frame of the stage while a palette module is dragged over the bar (all
// sixteen modules visible, the gap open, the ghost drawn) at device pixel ratio 2, and the space
// row's width estimate after a change of the settings. The shown editor, as a window paints it, in
// process CPU (every thread): one pointer move of a drag over the palette and over the bar, one new
// reading, and one reading while the editor is hidden.
//
//   bench_MenuBarEditorStage [--benchmark_filter=...]
#include "../tests/strip/StripScenes.h"

#include "core/AppState.h"
#include "core/MetricStore.h"
#include "editor/DragGhost.h"
#include "editor/EditorStage.h"
#include "editor/MenuBarEditor.h"
#include "editor/SpaceRow.h"

#include <QScrollArea>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace kestrevane;

namespace {

struct Scene {
    MetricStore store{Date::fromUnix(1765700000), nullptr};
    AppState state{false};
    std::unique_ptr<MenuBarEditor> editor;

    Scene() {
        striptest::fillStore(store);
        state.setHidden({});
        std::map<ModuleID, MenuBarDisplayMode> modes;
        for (const ModuleID module : allModuleIDs()) {
            modes[module] = MenuBarDisplayMode::numbersAndChart;
        }
        state.setMenuBarDisplayModes(modes);
        editor = std::make_unique<MenuBarEditor>(store, state);
        editor->resize(900, 900);
        editor->show();
        QApplication::processEvents();
    }
};

void BM_StageFrameWhileDragging(benchmark::State& state) {
    Scene scene;
    EditorStage* stage = scene.editor->stageView();
    const QRectF row = scene.editor->rowFrame();
    QImage image(QSize(scene.editor->width(), scene.editor->stageFrame().bottom() + 80) * 2,
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    const QPoint stageAt = stage->mapTo(scene.editor.get(), QPoint(0, 0));
    auto* ghost = scene.editor->findChild<DragGhost*>();
    double x = row.left() + 20;
    for (auto _ : state) {
        // The pointer moves a little each frame, sweeping along the row.
        x = x > row.right() ? row.left() + 20 : x + 7;
        scene.editor->trackDrag(QPointF(x, row.center().y()), ModuleID::cpu, EditorDrag::Source::palette);
        QPainter painter(&image);
        stage->render(&painter, stageAt, QRegion(), QWidget::DrawChildren);
        ghost->paintGhost(painter);
    }
    state.counters["items"] = static_cast<double>(scene.state.visibleModules().size());
    state.counters["gap"] = scene.editor->barSlots().gapOpen ? 1 : 0;
}
BENCHMARK(BM_StageFrameWhileDragging)->Unit(benchmark::kMicrosecond);

// One pointer move of a drag of the shown editor and the paint pass it causes.
void shownDragMove(benchmark::State& state, bool overBar) {
    Scene scene;
    MenuBarEditor& editor = *scene.editor;
    const QRectF row = editor.rowFrame();
    const QRectF palette(QPointF(editor.paletteScroll()->mapTo(&editor, QPoint(0, 0))),
                         QSizeF(editor.paletteScroll()->size()));
    const QRectF sweep = overBar ? QRectF(row.left() + 20, row.center().y(), row.width() - 40, 0)
                                 : QRectF(palette.left() + 60, palette.center().y(), palette.width() - 120, 0);
    double x = sweep.left();
    for (auto _ : state) {
        x = x > sweep.right() ? sweep.left() : x + 7;
        editor.trackDrag(QPointF(x, sweep.top()), ModuleID::cpu, EditorDrag::Source::palette);
        QApplication::processEvents();
    }
    editor.finishDrag();
}
void BM_ShownEditorDragOverPalette(benchmark::State& state) { shownDragMove(state, false); }
void BM_ShownEditorDragOverBar(benchmark::State& state) { shownDragMove(state, true); }
BENCHMARK(BM_ShownEditorDragOverPalette)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_ShownEditorDragOverBar)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();

// One new reading reaching the editor (shown or hidden) and what it repaints.
void readingTick(benchmark::State& state, bool shown) {
    Scene scene;
    if (!shown) {
        scene.editor->hide();
        QApplication::processEvents();
    }
    double seconds = 1765700000;
    for (auto _ : state) {
        seconds += 1;
        scene.store.setNow(Date::fromUnix(seconds));
        QApplication::processEvents();
    }
}
void BM_ShownEditorReading(benchmark::State& state) { readingTick(state, true); }
void BM_HiddenEditorReading(benchmark::State& state) { readingTick(state, false); }
BENCHMARK(BM_ShownEditorReading)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_HiddenEditorReading)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();

// A change of the settings (compact charts on and off, which also switches the clock's default
// layout) followed by the estimate the space row shows; no editor is listening, so only the
// estimate and the change are timed.
void BM_SpaceEstimateAfterChange(benchmark::State& state) {
    MetricStore store(Date::fromUnix(1765700000), nullptr);
    AppState appState(false);
    striptest::fillStore(store);
    appState.setHidden({});
    bool compact = false;
    double sink = 0;
    for (auto _ : state) {
        compact = !compact;
        appState.modifyPrefs([compact](Prefs& prefs) { prefs.compactMenuBar = compact; });
        sink += space::estimatedWidth(store, appState);
    }
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_SpaceEstimateAfterChange)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
