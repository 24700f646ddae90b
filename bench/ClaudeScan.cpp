// Claude Code log reading on a generated corpus: raw line accounting throughput, a cold full
// scan, a refresh when nothing changed over 2,000 logs, and a cold start from a warm cache file.
//
//   bench_ClaudeScan [--benchmark_filter=...]
// The corpus (40 projects x 50 sessions, about 100 MB) is written once per run to a temporary
// folder: assistant lines with usage, user lines, long tool outputs (some mentioning the word
// "assistant"), streamed messages repeated with growing output, and messages repeated across
// sessions.
#include "ai/AICalendar.h"
#include "ai/LogFile.h"
#include "ai/claude/ClaudeDirectoryScan.h"
#include "ai/claude/ClaudeLineParser.h"
#include "ai/claude/ClaudeLogReader.h"
#include "ClaudeLogCorpus.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

using namespace kestrevane;

namespace {

using Corpus = benchcorpus::ClaudeLogCorpus;

Corpus& corpus() {
    static Corpus instance;
    return instance;
}

ClaudeScanRequest request(ClaudeCache cache, bool full) {
    ClaudeScanRequest r;
    r.cache = std::move(cache);
    r.fullScanDue = full;
    r.now = corpus().now;
    r.root = corpus().root;
    r.calendar = AICalendar{};
    return r;
}

void reportMemory(benchmark::State& state) {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["max_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The scanner and the line accounting alone, one core, over every log of the corpus.
void BM_ClaudeLineAccounting(benchmark::State& state) {
    Corpus& c = corpus();
    const JsonlLineFilter filter{{std::string(kClaudeLineNeedle)}, std::nullopt};
    for (auto _ : state) {
        ClaudeParseCtx ctx(c.now, AICalendar{}, kClaudeCapBytes);
        ClaudeSeenIDs seen;
        double tokens = 0;
        for (const QString& path : c.files) {
            ClaudeFileAgg record;
            readJsonlFile(path, 0, std::nullopt, false, filter, nullptr,
                          [&](std::string_view line) { parseClaudeLine(line, record, seen, ctx); });
            for (const auto& [day, models] : record.byDayModel)
                for (const auto& [model, t] : models) tokens += t.total();
        }
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.bytes));
    reportMemory(state);
}
BENCHMARK(BM_ClaudeLineAccounting)->Unit(benchmark::kMillisecond);

// A first full scan of the corpus: walk, reads, head backfill, snapshot.
void BM_ClaudeFullScanCold(benchmark::State& state) {
    for (auto _ : state) {
        ClaudeParseResult result = claudeScan(request({}, true));
        benchmark::DoNotOptimize(result.snapshot.tokensToday);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * corpus().bytes));
    reportMemory(state);
}
BENCHMARK(BM_ClaudeFullScanCold)->Unit(benchmark::kMillisecond);

// A poll when nothing changed over 2,000 cached logs (quick refresh: fingerprint, hot logs,
// snapshot), and the periodic full scan when nothing changed.
void BM_ClaudeRefreshUnchanged(benchmark::State& state) {
    const bool full = state.range(0) != 0;
    ClaudeParseResult warm = claudeScan(request({}, true));
    ClaudeScanRequest settle = request(warm.cache, false);
    settle.previousFingerprint = warm.directoryFingerprint;
    settle.currentFile = warm.currentFile;
    warm = claudeScan(std::move(settle));
    const std::uint64_t bytesBefore = jsonlBytesReadTotal();
    for (auto _ : state) {
        state.PauseTiming();
        ClaudeScanRequest r = request(warm.cache, full);
        r.previousFingerprint = warm.directoryFingerprint;
        r.currentFile = warm.currentFile;
        state.ResumeTiming();
        ClaudeParseResult result = claudeScan(std::move(r));
        benchmark::DoNotOptimize(result.changed);
        state.PauseTiming();
        warm.cache = std::move(result.cache);
        state.ResumeTiming();
    }
    state.counters["files"] = static_cast<double>(warm.cache.size());
    state.counters["log_bytes_read"] = static_cast<double>(jsonlBytesReadTotal() - bytesBefore);
    reportMemory(state);
}
BENCHMARK(BM_ClaudeRefreshUnchanged)->Arg(0)->Arg(1)->ArgNames({"full"})->Unit(benchmark::kMillisecond);

// A restart: empty memory, a warm cache file. Reads the cache file and no log bytes.
void BM_ClaudeColdStartWarmCacheFile(benchmark::State& state) {
    QTemporaryDir appData;
    const QString file = appData.filePath(QStringLiteral("claude-usage-cache.json"));
    ClaudeScanRequest first = request({}, true);
    first.persistence = ClaudePersistence{file, false, true, true, QStringLiteral("UTC")};
    claudeScan(std::move(first));
    const std::uint64_t bytesBefore = jsonlBytesReadTotal();
    for (auto _ : state) {
        ClaudeScanRequest r = request({}, true);
        r.persistence = ClaudePersistence{file, true, false, false, QStringLiteral("UTC")};
        ClaudeParseResult result = claudeScan(std::move(r));
        benchmark::DoNotOptimize(result.snapshot.tokensToday);
    }
    state.counters["log_bytes_read"] = static_cast<double>(jsonlBytesReadTotal() - bytesBefore);
    state.counters["cache_file_MiB"] = static_cast<double>(QFileInfo(file).size()) / 1048576.0;
    reportMemory(state);
}
BENCHMARK(BM_ClaudeColdStartWarmCacheFile)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    ::setenv("TZ", "UTC", 1);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
