// Both log readers end to end, as the services run them, on generated months of sessions shaped
// like real ones (most bytes in long tool-result lines that carry no usage, full of escapes and
// non-ASCII text; a long tail of small logs beside a few long sessions; see ClaudeSessionMonth and
// CodexSessionMonth): the Claude Code
// reader's full scan (walk, reads, head backfill, snapshot) and its restart from the cache file;
// the Codex cost ledger's first update, the save and load of its file, and a restart from it (the
// cheapest of several runs in this process; the first update and the restart also once each in a
// fresh process, as the application makes them).
// CPU time is the whole process's (every thread, user and kernel) from getrusage, page cache warm;
// wall time and the user/kernel split are shown beside it.
//
//   bench_log_readers_end_to_end [claude-MB=325] [codex-MB=150]
// A month at full size: 1,500 Claude Code logs of about 325 MB and 600 Codex rollouts of about
// 150 MB (the number of files scales with the size; 0 skips a reader).
// Goals, counting kernel time: the Claude full scan at least 2 GB per CPU-second, the Codex first
// update at least 1 (each line ending "GB per CPU-second" is judged against its reader's goal).
// KESTREVANE_BENCH_RUNS=<n> runs each full scan and restart n times instead of 5 (the cheapest
// counts; the median is shown beside it), for steadier figures on a busy machine;
// KESTREVANE_BENCH_FRESH_RUNS=<n> makes the full Claude scan in n fresh processes instead of 5
// (each is shown, then the spread and the load); KESTREVANE_BENCH_CODEX_SHAPE=dense makes the Codex
// month carry token counts as densely as real rollouts do (CodexSessionMonth::Shape::dense).
#include "ClaudeLogCorpus.h"
#include "CodexRolloutCorpus.h"
#include "ai/AICalendar.h"
#include "ai/claude/ClaudeDirectoryScan.h"
#include "ai/codex/CodexCostLedger.h"
#include "core/MemoryRelease.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <string>
#include <sys/resource.h>
#include <vector>

using namespace kestrevane;

namespace {

struct Cost {
    double cpuSeconds = 0;
    double wallSeconds = 0;
    double medianCpuSeconds = 0;
    double userSeconds = 0;
    double kernelSeconds = 0;
};

struct CpuTimes {
    double user = 0;
    double kernel = 0;
};

CpuTimes cpuTimesNow() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return CpuTimes{static_cast<double>(usage.ru_utime.tv_sec) + static_cast<double>(usage.ru_utime.tv_usec) / 1e6,
                    static_cast<double>(usage.ru_stime.tv_sec) + static_cast<double>(usage.ru_stime.tv_usec) / 1e6};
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
        const CpuTimes before = cpuTimesNow();
        const auto wall = std::chrono::steady_clock::now();
        work();
        const CpuTimes after = cpuTimesNow();
        const double user = after.user - before.user;
        const double kernel = after.kernel - before.kernel;
        const double cpuSpent = user + kernel;
        const double wallSpent = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
        cpuTimes.push_back(cpuSpent);
        if (cpuSpent < best.cpuSeconds) {
            best = Cost{cpuSpent, wallSpent, 0, user, kernel};
        }
    }
    std::sort(cpuTimes.begin(), cpuTimes.end());
    best.medianCpuSeconds = cpuTimes[cpuTimes.size() / 2];
    return best;
}

// How many fresh processes make the full Claude scan (KESTREVANE_BENCH_FRESH_RUNS, else 5).
int freshRuns() {
    const char* setting = std::getenv("KESTREVANE_BENCH_FRESH_RUNS");
    return setting != nullptr ? std::max(1, std::atoi(setting)) : 5;
}

// The figure before "GB per CPU-second" in a report line (0 when there is none).
double rateIn(const QByteArray& output) {
    const qsizetype at = output.indexOf(" GB per CPU-second");
    if (at < 0) {
        return 0;
    }
    const qsizetype from = output.lastIndexOf(' ', at - 1);
    return output.mid(from + 1, at - from - 1).toDouble();
}

// The system's load averages (1, 5 and 15 minutes) as /proc/loadavg shows them.
std::string loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly)) {
        return "unknown";
    }
    const QList<QByteArray> fields = file.readAll().split(' ');
    return fields.size() >= 3 ? (fields[0] + ' ' + fields[1] + ' ' + fields[2]).toStdString() : "unknown";
}

// The goals, in GB per CPU-second.
constexpr double kClaudeGoal = 2.0;
constexpr double kCodexGoal = 1.0;

// How the bytes of a corpus lie: the share in lines that carry usage, and how many of its files
// are small.
void describeShape(const std::vector<std::uint64_t>& fileBytes, double bytes, double usageBytes) {
    std::vector<std::uint64_t> sizes = fileBytes;
    std::sort(sizes.begin(), sizes.end());
    const auto small = std::count_if(sizes.begin(), sizes.end(), [](std::uint64_t size) { return size < 64 * 1024; });
    std::printf("  %.0f %% of the bytes in lines with usage; files: median %.0f KB, largest %.1f MB, %lld of %zu under 64 KB\n",
                100.0 * usageBytes / bytes, static_cast<double>(sizes[sizes.size() / 2]) / 1e3,
                static_cast<double>(sizes.back()) / 1e6, static_cast<long long>(small), sizes.size());
}

// The sizes of the regular files under `root`.
std::vector<std::uint64_t> fileSizesUnder(const QString& root) {
    std::vector<std::uint64_t> sizes;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        sizes.push_back(static_cast<std::uint64_t>(it.nextFileInfo().size()));
    }
    return sizes;
}

void report(const char* what, const Cost& cost, double bytes, double goal = 0) {
    if (bytes > 0) {
        const double rate = bytes / 1e9 / cost.cpuSeconds;
        std::printf("%-34s cpu %8.1f ms (user %.1f, kernel %.1f)  wall %8.1f ms  %6.2f GB per CPU-second%s\n", what,
                    cost.cpuSeconds * 1e3, cost.userSeconds * 1e3, cost.kernelSeconds * 1e3, cost.wallSeconds * 1e3,
                    rate, goal <= 0 ? "" : rate >= goal ? " (goal met)" : " (goal missed)");
    } else {
        std::printf("%-34s cpu %8.1f ms (user %.1f, kernel %.1f)  wall %8.1f ms\n", what, cost.cpuSeconds * 1e3,
                    cost.userSeconds * 1e3, cost.kernelSeconds * 1e3, cost.wallSeconds * 1e3);
    }
}

// The number of files of a corpus of `megabytes` MB, as many as a month of `fullCount` files of
// `fullMegabytes` MB has per megabyte (at least one).
int filesFor(double megabytes, int fullCount, double fullMegabytes) {
    return std::max(1, static_cast<int>(std::lround(fullCount * megabytes / fullMegabytes)));
}

ClaudeScanRequest claudeRequest(const benchcorpus::ClaudeSessionMonth& corpus) {
    ClaudeScanRequest request;
    request.fullScanDue = true;
    request.now = corpus.now;
    request.root = corpus.root;
    request.calendar = AICalendar{};
    return request;
}

void claude(double megabytes) {
    benchcorpus::ClaudeSessionMonth corpus(filesFor(megabytes, 1500, 325), megabytes);
    std::printf("Claude corpus: %zu logs, %.0f MB, %llu usage lines\n", corpus.files.size(),
                static_cast<double>(corpus.bytes) / 1e6, static_cast<unsigned long long>(corpus.usageLines));
    describeShape(fileSizesUnder(corpus.root), static_cast<double>(corpus.bytes), static_cast<double>(corpus.usageBytes));
    double tokens = 0;
    const int runs = benchRuns();
    const Cost full = measure(runs, [&] { tokens = claudeScan(claudeRequest(corpus)).snapshot.tokensToday; });
    report("Claude full scan", full, static_cast<double>(corpus.bytes), kClaudeGoal);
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

    // The full scan once more in processes of their own, as the application makes it at start.
    const QStringList arguments{QStringLiteral("--claude-full"), corpus.root,
                                QString::number(static_cast<double>(corpus.bytes), 'f', 0),
                                QString::number(corpus.now.secondsSinceReference, 'f', 3)};
    std::vector<double> rates;
    for (int i = 0; i < freshRuns(); ++i) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), arguments);
        child.waitForFinished(-1);
        const QByteArray output = child.readAllStandardOutput();
        std::printf("%s", output.constData());
        rates.push_back(rateIn(output));
    }
    std::sort(rates.begin(), rates.end());
    std::printf("  fresh processes: %zu runs, %.2f / %.2f / %.2f GB per CPU-second (least / median / most), load %s\n",
                rates.size(), rates.front(), rates[rates.size() / 2], rates.back(), loadAverage().c_str());
    // KESTREVANE_BENCH_KEEP_CORPUS=1: keep the corpus and print how to scan it again alone.
    if (std::getenv("KESTREVANE_BENCH_KEEP_CORPUS") != nullptr) {
        corpus.dir.setAutoRemove(false);
        std::printf("  corpus kept: %s %s\n", qPrintable(QCoreApplication::applicationFilePath()),
                    qPrintable(arguments.join(QLatin1Char(' '))));
    }
}

// One full Claude scan in a fresh process (see above): prints its cost.
int claudeAlone(const QString& root, double bytes, Date now) {
    ClaudeScanRequest request;
    request.fullScanDue = true;
    request.now = now;
    request.root = root;
    request.calendar = AICalendar{};
    double tokens = 0;
    struct rusage before {};
    ::getrusage(RUSAGE_SELF, &before);
    const Cost cost = measure(1, [&] { tokens = claudeScan(std::move(request)).snapshot.tokensToday; });
    struct rusage after {};
    ::getrusage(RUSAGE_SELF, &after);
    report("  full scan, in a fresh process", cost, bytes, kClaudeGoal);
    // Every page of fresh memory the scan touches faults in, which costs more than reading many
    // kilobytes of log, most of all in a virtual machine.
    std::printf("  page faults during the scan %ld\n", after.ru_minflt - before.ru_minflt + after.ru_majflt - before.ru_majflt);
    std::printf("  peak RSS of that process %.0f MiB\n", maxRssMiB());
    return tokens > 0 ? 0 : 1;
}

void codex(double megabytes) {
    const int rollouts = filesFor(megabytes, 600, 150);
    const char* shape = std::getenv("KESTREVANE_BENCH_CODEX_SHAPE");
    const bool dense = shape != nullptr && std::string_view(shape) == "dense";
    benchcorpus::CodexSessionMonth corpus(rollouts, megabytes, Date::now(),
                                          dense ? benchcorpus::CodexSessionMonth::Shape::dense
                                                : benchcorpus::CodexSessionMonth::Shape::month);
    std::printf("Codex corpus%s: %d rollouts, %.0f MB, %zu token counts\n", dense ? " (dense)" : "", rollouts,
                static_cast<double>(corpus.bytes()) / 1e6, corpus.usageLines());
    describeShape(fileSizesUnder(corpus.root()), static_cast<double>(corpus.bytes()), static_cast<double>(corpus.usageBytes()));
    const AICalendar calendar = AICalendar::current();
    CodexCostLedger ledger;
    const Cost full = measure(benchRuns(), [&] {
        ledger = CodexCostLedger::update(corpus.root(), std::nullopt, corpus.now(), std::int64_t{1} << 40,
                                         std::nullopt, nullptr, calendar);
    });
    report("Codex ledger first update", full, static_cast<double>(corpus.bytes()), kCodexGoal);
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
                     QString::number(corpus.now().adding(1).secondsSinceReference, 'f', 3),
                     QString::number(static_cast<double>(corpus.bytes()), 'f', 0)});
        child.waitForFinished(-1);
        std::printf("%s", child.readAllStandardOutput().constData());
    }
    // KESTREVANE_BENCH_KEEP_CORPUS=1: keep the corpus and print how to update from it again alone.
    if (std::getenv("KESTREVANE_BENCH_KEEP_CORPUS") != nullptr) {
        corpus.keep();
        std::printf("  corpus kept: %s --codex-full %s %s %.3f %.0f\n", qPrintable(QCoreApplication::applicationFilePath()),
                    qPrintable(corpus.root()), qPrintable(file), corpus.now().adding(1).secondsSinceReference,
                    static_cast<double>(corpus.bytes()));
    }
}

// One first update (`fromFile` false) or restart in a fresh process (see above): prints its cost.
int codexAlone(bool fromFile, const QString& root, const QString& file, Date now, double codexBytes) {
    std::size_t loaded = 0;
    const Cost cost = measure(1, [&] {
        const CodexCostLedger ledger =
            fromFile ? CodexCostLedger::update(root, std::nullopt, now, CodexCostLedger::kServiceByteBudget, file)
                     : CodexCostLedger::update(root, std::nullopt, now, std::int64_t{1} << 40, std::nullopt);
        loaded = static_cast<std::size_t>(ledger.entries.size());
    });
    report(fromFile ? "  restart, in a fresh process" : "  first update, in a fresh process", cost,
           fromFile ? 0 : codexBytes, kCodexGoal);
    if (!fromFile) {
        std::printf("  peak RSS of that process %.0f MiB\n", maxRssMiB());
    }
    return loaded > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    ::setenv("TZ", "UTC", 1);
    setHeapLimits();  // as the application does at start
    QCoreApplication app(argc, argv);
    if (argc == 6 && (std::string_view(argv[1]) == "--codex-full" || std::string_view(argv[1]) == "--codex-restart")) {
        return codexAlone(std::string_view(argv[1]) == "--codex-restart", QString::fromLocal8Bit(argv[2]),
                          QString::fromLocal8Bit(argv[3]), Date{std::atof(argv[4])}, std::atof(argv[5]));
    }
    if (argc == 5 && std::string_view(argv[1]) == "--claude-full") {
        return claudeAlone(QString::fromLocal8Bit(argv[2]), std::atof(argv[3]), Date{std::atof(argv[4])});
    }
    const double claudeMegabytes = argc > 1 ? std::atof(argv[1]) : 325;
    const double codexMegabytes = argc > 2 ? std::atof(argv[2]) : 150;
    if (claudeMegabytes > 0) {
        claude(claudeMegabytes);
    }
    if (codexMegabytes > 0) {
        codex(codexMegabytes);
    }
    std::printf("peak RSS %.0f MiB\n", maxRssMiB());
    return 0;
}
