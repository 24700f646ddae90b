// Building the AI panel model: a month of Claude Code data (80 projects, 6 models, 30 days of
// spend) and a Codex snapshot with its limit ring, on the tab that is open. Goal: under 1 ms each.
#include "ai/AIPanelFixtures.h"

#include "ai/AICalc.h"
#include "ai/panels/AIDepthContent.h"
#include "ai/panels/AIPanelModel.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace kestrevane;

namespace {

const Date now = Date::fromQDateTime(QDateTime(QDate(2026, 12, 14), QTime(9, 41), Qt::UTC));

void buildModel(benchmark::State& run, ModuleID module, AITab tab) {
    const ClaudeSnapshot claude = aifixtures::claudeMonth(80, 6, 30, true);
    const CodexSnapshot codex = aifixtures::codexFresh(now);
    std::vector<double> ring;
    for (int i = 0; i < activitySlots; ++i) {
        ring.push_back(30 + i);
    }
    Prefs prefs;
    prefs.claudeMonthlyBudget = 200;
    prefs.codexMonthlyBudget = 80;
    const AICalendar calendar = AICalc::calendar();
    for (auto _ : run) {
        AIPanelModel model = buildAIPanelModel(AIPanelInputs{module, claude, codex, ring, tab, prefs, now, calendar});
        // The costs tab also breaks the depth view down for its picked project.
        AIDepthContent depth = aiDepthContent(model.costs.depth, std::nullopt);
        benchmark::DoNotOptimize(model);
        benchmark::DoNotOptimize(depth);
    }
}

void BM_ClaudePanelModelMonth(benchmark::State& run) { buildModel(run, ModuleID::cc, AITab::costs); }
void BM_CodexPanelModel(benchmark::State& run) { buildModel(run, ModuleID::cx, AITab::limits); }

} // namespace

BENCHMARK(BM_ClaudePanelModelMonth)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CodexPanelModel)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
