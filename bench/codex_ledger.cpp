// Codex cost ledger: a first update over a realistic rollout corpus (bytes per second), an
// update when nothing changed over 2,000 rollouts, and the per-line accounting alone.
//
// The generator writes hundreds of sessions: a session header, turn contexts, user and agent
// messages, reasoning, tool calls with outputs of very different lengths (some far longer than
// the marker window, some mentioning "token_count" deep inside), and one token count per turn.
#include "CodexRolloutCorpus.h"
#include "ai/codex/CodexCostLedger.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <memory>
#include <random>
#include <string>
#include <sys/stat.h>

using namespace kestrevane;

namespace {

using benchcorpus::RolloutCorpus;

void BM_LedgerFirstUpdate(benchmark::State& state) {
    static const RolloutCorpus corpus(200, 30, 256 * 1024, Date::now());
    std::size_t entries = 0;
    for (auto _ : state) {
        const CodexCostLedger ledger = CodexCostLedger::update(corpus.root(), std::nullopt, corpus.now(),
                                                               std::int64_t{1} << 40, std::nullopt);
        entries = static_cast<std::size_t>(ledger.entries.size());
        benchmark::DoNotOptimize(ledger.revision);
    }
    state.SetBytesProcessed(static_cast<int64_t>(corpus.bytes()) * state.iterations());
    state.counters["corpus_MB"] = static_cast<double>(corpus.bytes()) / 1e6;
    state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_LedgerFirstUpdate)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_LedgerUnchangedUpdate2000Files(benchmark::State& state) {
    static const RolloutCorpus corpus(2000, 6, 8000, Date::now());
    static const CodexCostLedger first =
        CodexCostLedger::update(corpus.root(), std::nullopt, corpus.now(), std::int64_t{1} << 40, std::nullopt);
    // 61 s later on the same day (the date itself does not matter to the work done).
    const Date later = corpus.now().adding(61);
    for (auto _ : state) {
        const CodexCostLedger ledger =
            CodexCostLedger::update(corpus.root(), first, later, CodexCostLedger::kServiceByteBudget, std::nullopt);
        benchmark::DoNotOptimize(ledger.revision);
    }
    state.counters["files"] = static_cast<double>(first.files.size());
    state.counters["complete"] = first.complete ? 1 : 0;
    state.counters["corpus_MB"] = static_cast<double>(corpus.bytes()) / 1e6;
    state.counters["entries"] = static_cast<double>(first.entries.size());
}
BENCHMARK(BM_LedgerUnchangedUpdate2000Files)->Unit(benchmark::kMillisecond);

void BM_LedgerTokenCountLine(benchmark::State& state) {
    const std::string line =
        R"({"timestamp":"2026-12-14T10:00:00.123Z","type":"event_msg","payload":{"type":"token_count","info":{"total_token_usage":{"input_tokens":500000,"cached_input_tokens":400000,"output_tokens":20000,"reasoning_output_tokens":0,"total_tokens":520000},"last_token_usage":{"input_tokens":30000,"cached_input_tokens":21000,"output_tokens":900,"reasoning_output_tokens":0,"total_tokens":30900},"model_context_window":272000},"rate_limits":{"primary":{"used_percent":12.0,"window_minutes":300,"resets_at":1797253200},"secondary":{"used_percent":30.0,"window_minutes":10080,"resets_at":1797600000},"plan_type":"pro"}}})";
    CodexLineDecoder decoder;
    CodexCostLedger::LineContext context{Date{0}, CodexCostLedger::kMaxEntries, Date::now(), &decoder};
    CodexCostLedger::FileCache file;
    for (auto _ : state) {
        file.cumulative.reset();
        file.entries.clear();
        CodexCostLedger::handleLine(line, file, context);
        benchmark::DoNotOptimize(file.entries.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(line.size()) * state.iterations());
}
BENCHMARK(BM_LedgerTokenCountLine);

} // namespace

BENCHMARK_MAIN();
