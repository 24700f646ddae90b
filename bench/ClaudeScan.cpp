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

constexpr int kProjects = 40;
constexpr int kSessionsPerProject = 50;

std::string isoTime(Date date) {
    return date.toQDateTime().toString(Qt::ISODateWithMs).toStdString();
}

std::string assistantLine(std::mt19937& rng, const std::string& requestId, const std::string& messageId, Date when,
                          int output, const char* model) {
    std::uniform_int_distribution<int> small(1, 4000);
    std::string text(600 + small(rng) % 600, 'a');
    char usage[512];
    std::snprintf(usage, sizeof usage,
                  "{\"input_tokens\":%d,\"cache_creation_input_tokens\":%d,\"cache_read_input_tokens\":%d,"
                  "\"cache_creation\":{\"ephemeral_5m_input_tokens\":0,\"ephemeral_1h_input_tokens\":%d},"
                  "\"output_tokens\":%d,\"service_tier\":\"standard\"}",
                  small(rng), small(rng), small(rng) * 20, small(rng) / 4, output);
    return std::string("{\"parentUuid\":\"3f1c\",\"isSidechain\":false,\"userType\":\"external\",\"cwd\":\"/home/dev/code/") +
           "proj\",\"sessionId\":\"s\",\"version\":\"2.0.1\",\"gitBranch\":\"main\",\"message\":{\"id\":\"" + messageId +
           "\",\"type\":\"message\",\"role\":\"assistant\",\"model\":\"" + model +
           "\",\"content\":[{\"type\":\"text\",\"text\":\"" + text + "\"}],\"stop_reason\":null,\"usage\":" + usage +
           "},\"requestId\":\"" + requestId + "\",\"type\":\"assistant\",\"uuid\":\"u\",\"timestamp\":\"" + isoTime(when) +
           "\"}\n";
}

std::string userLine(std::size_t contentBytes, bool mentionAssistant, Date when) {
    std::string content(contentBytes, 'x');
    if (mentionAssistant && contentBytes > 100) {
        content.replace(contentBytes / 2, 9, "assistant");
    }
    return "{\"parentUuid\":\"3f1c\",\"type\":\"user\",\"message\":{\"role\":\"user\",\"content\":[{\"type\":\"tool_result\","
           "\"content\":\"" + content + "\"}]},\"timestamp\":\"" + isoTime(when) + "\"}\n";
}

void setMtime(const QString& path, Date when) {
    const double unixSeconds = when.toUnix();
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(unixSeconds);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

struct Corpus {
    QTemporaryDir dir;
    QString root;
    std::vector<QString> files;
    std::uint64_t bytes = 0;
    Date now = Date::now();

    Corpus() {
        root = dir.filePath(QStringLiteral(".claude"));
        std::mt19937 rng(42);
        const char* models[] = {"claude-sonnet-4-5-20250929", "claude-opus-4-1-20250805", "claude-haiku-4-5"};
        std::vector<std::pair<std::string, std::string>> shared;  // messages repeated across sessions
        int counter = 0;
        for (int p = 0; p < kProjects; ++p) {
            const QString project = root + QStringLiteral("/projects/-home-dev-code-proj%1").arg(p);
            QDir().mkpath(project);
            for (int s = 0; s < kSessionsPerProject; ++s) {
                const QString path = project + QStringLiteral("/session-%1.jsonl").arg(s);
                std::string data;
                const int session = p * kSessionsPerProject + s;
                const Date base = now.adding(-(session % 20) * 86400.0 - 3600);
                for (int i = 0; i < 18; ++i) {
                    const Date when = base.adding(i * 30);
                    data += userLine(150, false, when);
                    const std::string req = "req_" + std::to_string(++counter);
                    const std::string msg = "msg_" + std::to_string(counter);
                    const char* model = models[i % 3];
                    data += assistantLine(rng, req, msg, when, 10, model);
                    data += assistantLine(rng, req, msg, when.adding(2), 200, model);  // streamed, grown
                    if (i % 5 == 0) {
                        shared.emplace_back(req, msg);
                    }
                    if (i % 6 == 0 && shared.size() > 3) {
                        const auto& [r, m] = shared[rng() % shared.size()];  // seen in another session
                        data += assistantLine(rng, r, m, when, 200, model);
                    }
                    if (i % 4 == 0) {
                        data += userLine(8000 + rng() % 40000, rng() % 10 == 0, when);  // long tool output
                    }
                }
                QFile f(path);
                f.open(QIODevice::WriteOnly);
                f.write(data.data(), static_cast<qint64>(data.size()));
                f.close();
                setMtime(path, session < 60 ? now.adding(-600 - session) : base.adding(600));
                files.push_back(path);
                bytes += data.size();
            }
        }
    }
};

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
