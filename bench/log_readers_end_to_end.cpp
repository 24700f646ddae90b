// Both log readers end to end, as the services run them, on generated corpora: the Claude Code
// reader's full scan (walk, reads, head backfill, snapshot) and its restart from the cache file;
// the Codex cost ledger's first update, the save and load of its file, and a restart from it (the
// cheapest of several runs in this process; the first update and the restart also once each in a
// fresh process, as the application makes them).
// CPU time is the whole process's (every thread) from getrusage; wall time is shown beside it.
//
//   bench_log_readers_end_to_end [claude-projects=40] [codex-sessions=1000]
// The defaults give a Claude corpus of about 400 MB and a Codex corpus of 43,000 turns (about 390 MB).
// KESTREVANE_BENCH_RUNS=<n> runs each full scan and restart n times instead of 5 (the cheapest
// counts; the median is shown beside it), for steadier figures on a busy machine.
#include "ClaudeLogCorpus.h"
#include "CodexRolloutCorpus.h"
#include "ai/AICalendar.h"
#include "ai/claude/ClaudeDirectoryScan.h"
#include "ai/codex/CodexCostLedger.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <sys/resource.h>
#include <vector>

using namespace kestrevane;

namespace {

struct Cost {
    double cpuSeconds = 0;
    double wallSeconds = 0;
    double medianCpuSeconds = 0;
};

double cpuNow() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double maxRssMiB() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// How often each full scan and restart runs (KESTREVANE_BENCH_RUNS, else 5).
int benchRuns() {
    const char* setting = std::getenv("KESTREVANE_BENCH_RUNS");
    return setting != nullptr ? std::max(1, std::atoi(setting)) : 5;
}

// The cheapest of `runs` runs of `work`, with the median CPU time of all runs.
Cost measure(int runs, const std::function<void()>& work) {
    Cost best{1e300, 1e300};
    std::vector<double> cpuTimes;
    for (int i = 0; i < runs; ++i) {
        const double cpu = cpuNow();
        const auto wall = std::chrono::steady_clock::now();
        work();
        const double cpuSpent = cpuNow() - cpu;
        const double wallSpent = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
        cpuTimes.push_back(cpuSpent);
        if (cpuSpent < best.cpuSeconds) {
            best = Cost{cpuSpent, wallSpent};
        }
    }
    std::sort(cpuTimes.begin(), cpuTimes.end());
    best.medianCpuSeconds = cpuTimes[cpuTimes.size() / 2];
    return best;
}

void report(const char* what, const Cost& cost, double bytes) {
    if (bytes > 0) {
        std::printf("%-34s cpu %8.1f ms  wall %8.1f ms  %6.2f GB per CPU-second\n", what, cost.cpuSeconds * 1e3,
                    cost.wallSeconds * 1e3, bytes / 1e9 / cost.cpuSeconds);
    } else {
        std::printf("%-34s cpu %8.1f ms  wall %8.1f ms\n", what, cost.cpuSeconds * 1e3, cost.wallSeconds * 1e3);
    }
}

ClaudeScanRequest claudeRequest(const benchcorpus::ClaudeLogCorpus& corpus) {
    ClaudeScanRequest request;
    request.fullScanDue = true;
    request.now = corpus.now;
    request.root = corpus.root;
    request.calendar = AICalendar{};
    return request;
}

void claude(int projects) {
    const benchcorpus::ClaudeLogCorpus corpus(projects, 50);
    std::printf("Claude corpus: %zu logs, %.0f MB\n", corpus.files.size(), static_cast<double>(corpus.bytes) / 1e6);
    double tokens = 0;
    const int runs = benchRuns();
    const Cost full = measure(runs, [&] { tokens = claudeScan(claudeRequest(corpus)).snapshot.tokensToday; });
    report("Claude full scan", full, static_cast<double>(corpus.bytes));
    std::printf("  best of %d runs; median cpu %.1f ms, %.2f GB per CPU-second\n", runs, full.medianCpuSeconds * 1e3,
                static_cast<double>(corpus.bytes) / 1e9 / full.medianCpuSeconds);

    QTemporaryDir appData;
    const QString file = appData.filePath(QStringLiteral("claude-usage-cache.json"));
    ClaudeScanRequest first = claudeRequest(corpus);
    first.persistence = ClaudePersistence{file, false, true, true, QStringLiteral("UTC")};
    claudeScan(std::move(first));
    const Cost restart = measure(benchRuns(), [&] {
        ClaudeScanRequest request = claudeRequest(corpus);
        request.persistence = ClaudePersistence{file, true, false, false, QStringLiteral("UTC")};
        tokens += claudeScan(std::move(request)).snapshot.tokensToday;
    });
    report("Claude restart from cache file", restart, 0);
    std::printf("  cache file %.1f MB, restart %.1fx faster than a full scan (CPU)\n",
                static_cast<double>(QFileInfo(file).size()) / 1e6, full.cpuSeconds / restart.cpuSeconds);
    std::printf("  (tokens today %.0f)\n", tokens);
}

void codex(int sessions) {
    const benchcorpus::RolloutCorpus corpus(sessions, 43, 2048, Date::now());
    std::printf("Codex corpus: %d rollouts, %.0f MB\n", sessions, static_cast<double>(corpus.bytes()) / 1e6);
    const AICalendar calendar = AICalendar::current();
    CodexCostLedger ledger;
    const Cost full = measure(benchRuns(), [&] {
        ledger = CodexCostLedger::update(corpus.root(), std::nullopt, corpus.now(), std::int64_t{1} << 40,
                                         std::nullopt, nullptr, calendar);
    });
    report("Codex ledger first update", full, static_cast<double>(corpus.bytes()));
    std::printf("  median cpu %.1f ms\n", full.medianCpuSeconds * 1e3);
    std::printf("  %lld entries, complete %d\n", static_cast<long long>(ledger.entries.size()), ledger.complete ? 1 : 0);

    QTemporaryDir appData;
    const QString file = appData.filePath(QStringLiteral("codex-cost-ledger.json"));
    const Cost save = measure(5, [&] { CodexCostLedger::save(ledger.files, file, corpus.root()); });
    report("Codex ledger save", save, 0);
    std::printf("  ledger file %.1f MB\n", static_cast<double>(QFileInfo(file).size()) / 1e6);
    // KESTREVANE_BENCH_KEEP_LEDGER=<path>: keep a copy of the saved ledger (to compare formats).
    if (const char* keep = std::getenv("KESTREVANE_BENCH_KEEP_LEDGER")) {
        QFile::remove(QString::fromLocal8Bit(keep));
        QFile::copy(file, QString::fromLocal8Bit(keep));
    }
    std::size_t loaded = 0;
    const Cost load = measure(5, [&] { loaded = CodexCostLedger::load(file, corpus.root()).size(); });
    report("Codex ledger load", load, 0);
    std::printf("  %zu files loaded\n", loaded);
    const Cost restart = measure(benchRuns(), [&] {
        const CodexCostLedger again = CodexCostLedger::update(corpus.root(), std::nullopt, corpus.now().adding(1),
                                                              CodexCostLedger::kServiceByteBudget, file, nullptr,
                                                              calendar);
        loaded = static_cast<std::size_t>(again.entries.size());
    });
    report("Codex restart from ledger file", restart, 0);
    std::printf("  %zu entries, restart %.1fx faster than a full scan (CPU; %.1fx by the medians)\n", loaded,
                full.cpuSeconds / restart.cpuSeconds, full.medianCpuSeconds / restart.medianCpuSeconds);

    // The first update and the restart once more, each in a process of its own as the application
    // makes them, where every byte of memory they fill is fresh.
    for (const char* mode : {"--codex-full", "--codex-restart"}) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(mode), corpus.root(), file,
                     QString::number(corpus.now().adding(1).secondsSinceReference, 'f', 3)});
        child.waitForFinished(-1);
        std::printf("%s", child.readAllStandardOutput().constData());
    }
}

// One first update (`fromFile` false) or restart in a fresh process (see above): prints its cost.
int codexAlone(bool fromFile, const QString& root, const QString& file, Date now) {
    std::size_t loaded = 0;
    const Cost cost = measure(1, [&] {
        const CodexCostLedger ledger =
            fromFile ? CodexCostLedger::update(root, std::nullopt, now, CodexCostLedger::kServiceByteBudget, file)
                     : CodexCostLedger::update(root, std::nullopt, now, std::int64_t{1} << 40, std::nullopt);
        loaded = static_cast<std::size_t>(ledger.entries.size());
    });
    report(fromFile ? "  restart, in a fresh process" : "  first update, in a fresh process", cost, 0);
    return loaded > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    ::setenv("TZ", "UTC", 1);
    QCoreApplication app(argc, argv);
    if (argc == 5 && (std::string_view(argv[1]) == "--codex-full" || std::string_view(argv[1]) == "--codex-restart")) {
        return codexAlone(std::string_view(argv[1]) == "--codex-restart", QString::fromLocal8Bit(argv[2]),
                          QString::fromLocal8Bit(argv[3]), Date{std::atof(argv[4])});
    }
    const int projects = argc > 1 ? std::atoi(argv[1]) : 40;
    const int sessions = argc > 2 ? std::atoi(argv[2]) : 1000;
    if (projects > 0) {
        claude(projects);
    }
    if (sessions > 0) {
        codex(sessions);
    }
    std::printf("peak RSS %.0f MiB\n", maxRssMiB());
    return 0;
}
