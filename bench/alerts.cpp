// The alerts: evaluating every rule after a tick with every rule switched on (goal: under 20 µs),
// over readings that stay below their thresholds and over readings that stay past them (latched,
// after the first alert); and showing a card: posting it, the overlay window laying out its stack
// and painting it once (goal: under 16 ms of CPU time).
#include "alerts/NotificationOverlayController.h"
#include "alerts/NotificationRules.h"
#include "alerts/NotificationStackView.h"
#include "alerts/Notifier.h"
#include "core/AppState.h"
#include "core/MetricStore.h"
#include "theme/FontRegistration.h"

#include <QApplication>
#include <QImage>
#include <QTimeZone>
#include <benchmark/benchmark.h>

using namespace kestrevane;

namespace {

// Scheduling through this pair drops the function it is given and answers with the same id, 1, and
// the second callback ignores the id it gets. No timer work can therefore run in the middle of a
// measurement.
Notifier::Timers noTimers() {
    return Notifier::Timers{[](double, std::function<void()>) { return std::uint64_t{1}; }, [](std::uint64_t) {}};
}

// One level drives every module, and the availability flags are set with it. Level 3 gives 3 %
// load, 3,000 KB/s down and 97 % charge; level 99 gives 99 %, 99,000 KB/s and 1 %.
void setReadings(MetricStore& store, double level, Date now) {
    CPUSnapshot cpu;
    cpu.usageAvailable = true;
    cpu.total = level;
    store.setCpu(cpu);
    GPUSnapshot gpu;
    gpu.utilAvailable = true;
    gpu.util = level;
    store.setGpu(gpu);
    MemSnapshot mem;
    mem.pressureAvailable = true;
    mem.pressurePct = level;
    store.setMem(mem);
    SensorsSnapshot sensors;
    sensors.cpuTempAvailable = true;
    sensors.cpuTempC = level;
    store.setSensors(sensors);
    NetSnapshot net;
    net.rateValid = true;
    net.downKBs = level * 1000;
    net.upKBs = 10;
    store.setNet(net);
    BatterySnapshot battery;
    battery.present = true;
    battery.discharging = true;
    // Inverted, because low charge is the alarming side: a higher level has to mean a battery
    // closer to empty.
    battery.chargePct = 100 - level;
    store.setBattery(battery);
    CodexSnapshot codex;
    codex.usageAvailable = true;
    codex.hasWeeklyLimit = true;
    codex.sessionPct = level;
    codex.weeklyPct = level;
    codex.sessionResetAt = now.adding(3 * 3600);
    codex.weeklyResetAt = now.adding(5 * 86400);
    codex.scanComplete = true;
    codex.costMTDAvailable = true;
    codex.costMTD = level;
    store.setCodex(codex);
    ClaudeSnapshot claude;
    claude.scanComplete = true;
    claude.costMTDAvailable = true;
    claude.costMTD = level;
    store.setClaude(claude);
}

// The readings are stored once, before the loop; after that only the clocks move, so the timing
// covers two clock updates and one evaluation.
void evaluateAll(benchmark::State& run, double level) {
    AppState state(false);
    const Date start = Date::fromQDateTime(QDateTime(QDate(2026, 3, 10), QTime(12, 0), QTimeZone::utc()));
    MetricStore store(start, nullptr);
    Notifier notifier(state, noTimers());
    NotificationRules rules(state, notifier);
    // Starts from the effective settings and changes only the switches and durations, so each rule
    // keeps its other values.
    state.modifyPrefs([](Prefs& prefs) {
        NotificationSettings settings = prefs.effectiveNotificationSettings();
        settings.enabled = true;
        for (auto& [key, rule] : settings.rules) {
            rule.enabled = true;
            rule.durationSeconds = 30;
        }
        prefs.notificationSettings = settings;
        // With a budget of 50, month-to-date costs of 3 and 99 come to 6 % and 198 % of it.
        prefs.claudeMonthlyBudget = 50;
        prefs.codexMonthlyBudget = 50;
    });
    setReadings(store, level, start);
    double seconds = 0;
    for (auto _ : run) {
        // Each iteration is one simulated second on both clocks, so a 30-second duration passes
        // after about 30 iterations without real waiting.
        seconds += 1;
        store.setNow(start.adding(seconds));
        store.setMonotonicNow(seconds);
        rules.evaluate(store);
    }
    benchmark::DoNotOptimize(state.alertLog().size());
}

void BM_EvaluateEveryRuleBelowThresholds(benchmark::State& run) { evaluateAll(run, 3); }
void BM_EvaluateEveryRulePastThresholds(benchmark::State& run) { evaluateAll(run, 99); }

void BM_ShowCard(benchmark::State& run) {
    AppState state(false);
    Notifier notifier(state, noTimers());
    NotificationOverlayController overlay(state, notifier);
    notifier.setOverlay(&overlay);
    for (auto _ : run) {
        notifier.post(ModuleID::sen, QStringLiteral("CPU temperature: 203°F"),
                      QStringLiteral("At or above your 185°F threshold for 2 min 30 s."), Date::now(),
                      AlertLink::moduleDefault());
        QWidget* window = overlay.window();
        QImage image(window->size(), QImage::Format_ARGB32_Premultiplied);
        // Paints synchronously into the image, so the cost falls inside the timed part without an
        // event loop running.
        window->render(&image);
        benchmark::DoNotOptimize(image.constBits());
        run.PauseTiming();
        // Removes the card just posted, untimed, so that every iteration starts from an empty
        // stack.
        notifier.dismiss(state.notifications().front().id);
        // No event loop runs here, so pending deferred deletions are delivered by hand; otherwise
        // widgets released with deleteLater would pile up across iterations.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        run.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_EvaluateEveryRuleBelowThresholds)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EvaluateEveryRulePastThresholds)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShowCard)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Must precede the QApplication, which picks its platform plugin while being constructed;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Qt's font database needs the application object, so this comes after it and before anything
    // is laid out.
    registerBundledFonts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
