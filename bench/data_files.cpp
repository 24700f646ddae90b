// The data folder's files at their worst: loading the largest state.json the app accepts (4 MiB,
// as many keys as fit, in the maps keyed by module), and saving the Claude usage cache of 40,000
// logs. Goals: the load under 100 ms, the save under 200 ms. And the resident memory of a worker
// that saves the cache again and again: flat.
#include "ai/AICalendar.h"
#include "ai/claude/ClaudeCacheFile.h"
#include "core/MemoryRelease.h"
#include "core/Persistence.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <thread>
#include <unistd.h>

using namespace kestrevane;

namespace {

// A state.json just under the 4 MiB cap: every module map full of keys that name no module.
QByteArray largestStateFile() {
    constexpr qsizetype cap = qsizetype(4) * 1024 * 1024;
    QByteArray sizes;
    QByteArray readouts;
    int index = 0;
    while (sizes.size() + readouts.size() < cap - 4096) {
        sizes += "\"panel" + QByteArray::number(index) + "\":[400,300],";
        readouts += "\"item" + QByteArray::number(index) + "\":\"compact\",";
        ++index;
    }
    return R"({"schemaVersion":2,"appearance":"dark","order":["cpu","mem"],"prefs":{"panelSizes":{)" + sizes +
           R"("cpu":[400,500]},"menuBarReadouts":{)" + readouts + R"("net":"compact"}}})";
}

void BM_LoadLargestStateFile(benchmark::State& state) {
    QTemporaryDir folder;
    const PersistencePaths paths{folder.path()};
    const QByteArray bytes = largestStateFile();
    QDir().mkpath(paths.currentFolder());
    QFile file(paths.currentFile());
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    file.close();
    Persistence persistence(paths);
    for (auto _ : state) {
        auto loaded = persistence.load();
        benchmark::DoNotOptimize(loaded);
    }
    state.counters["file_MB"] = double(bytes.size()) / 1e6;
}
BENCHMARK(BM_LoadLargestStateFile)->Unit(benchmark::kMillisecond);

ClaudeCache cacheOfLogs(int logs, const QString& root) {
    ClaudeCache cache;
    const Date day = Date::fromSecondsSinceReference(786240000);
    for (int index = 0; index < logs; ++index) {
        ClaudeFileAgg record;
        record.size = 100000 + index;
        record.mtime = 786240000.5 + index;
        record.inode = 4000000 + std::uint64_t(index);
        record.offset = 100000 + std::uint64_t(index);
        record.project = QStringLiteral("project-%1").arg(index % 80);
        record.projectResolved = true;
        record.byDayModel[day]["claude-sonnet-4-5"] = ClaudeTokens{1200, 3400, 500, 0, 90000, true};
        record.recent = {{day.adding(3600), 4100}};
        record.ids = {std::uint64_t(index) * 7919u, std::uint64_t(index) * 104729u};
        cache.emplace(root + QStringLiteral("/-home-dev-project-%1/session-%2.jsonl").arg(index % 80).arg(index),
                      std::move(record));
    }
    return cache;
}

void BM_SaveClaudeCacheOf40000Logs(benchmark::State& state) {
    QTemporaryDir folder;
    const QString root = QStringLiteral("/home/dev/.claude/projects");
    const QString file = folder.filePath(QStringLiteral("Kestrevane/claude-usage-cache.json"));
    const ClaudeCache cache = cacheOfLogs(40000, root);
    const Date now = Date::fromSecondsSinceReference(786250000);
    for (auto _ : state) {
        benchmark::DoNotOptimize(saveClaudeCache(cache, file, root, now, QStringLiteral("UTC"), AICalendar{}));
    }
    state.counters["file_MB"] = double(QFile(file).size()) / 1e6;
}
BENCHMARK(BM_SaveClaudeCacheOf40000Logs)->Unit(benchmark::kMillisecond);

double residentMiB() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// The reader's worker loads the cache once and then saves it every few minutes while a log grows:
// the process's resident memory after the first and after the tenth save on one worker thread.
// It must stay flat (no step per save).
void BM_ResidentMemoryOverTenCacheSaves(benchmark::State& state) {
    QTemporaryDir folder;
    const QString root = QStringLiteral("/home/dev/.claude/projects");
    const QString file = folder.filePath(QStringLiteral("Kestrevane/claude-usage-cache.json"));
    const Date now = Date::fromSecondsSinceReference(786250000);
    double afterFirst = 0;
    double afterTenth = 0;
    setHeapLimits();  // as the application does at start
    for (auto _ : state) {
        std::thread worker([&] {
            ClaudeCache cache = loadClaudeCache(file, root, QStringLiteral("UTC"));
            if (cache.empty()) {
                cache = cacheOfLogs(40000, root);
            }
            for (int save = 0; save < 10; ++save) {
                // The current log grew since the last save.
                ClaudeFileAgg& current = cache.begin()->second;
                current.size += 1000;
                current.recent.push_back({now, 100});
                saveClaudeCache(cache, file, root, now, QStringLiteral("UTC"), AICalendar{});
                (save == 0 ? afterFirst : afterTenth) = residentMiB();
                std::fprintf(stderr, "save %d rss %.1f\n", save, residentMiB());
            }
        });
        worker.join();
    }
    state.counters["rss_after_first_MiB"] = afterFirst;
    state.counters["rss_after_tenth_MiB"] = afterTenth;
}
BENCHMARK(BM_ResidentMemoryOverTenCacheSaves)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
