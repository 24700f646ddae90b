// The periodic polls of the Claude Code and Codex services on a month of real-sized logs, when
// nothing changed: what one poll costs the whole process (every thread, user and kernel, from
// getrusage), as the services run it (timer side on this thread, scan on their worker).
//
//   bench_log_polls [HOME] [polls=60]
// HOME holds .claude and .codex (bench/generate_usage_logs.py HOME writes a month of about
// 930 MB); without one, a month is generated into a temporary folder and removed afterwards.
// The services keep their cache files in a temporary folder; the logs are only read.
//
// Each service is first brought to rest (its caches warm, every older log head read). Then:
//   quiet poll   the clock moves on 5 s (the default interval) and nothing is walked
//   walk poll    the periodic walk is due (Claude Code every 600 s, Codex every 60 s)
//   per poll     the mean over a minute of 5 s polls: Claude 119 quiet + 1 walk per 600 s,
//                Codex 11 quiet + 1 walk per 60 s
// Between polls the CPU caches are flushed (a 64 MiB write, not counted), as 5 s of the rest of
// the desktop would. The median of each kind is shown with the cheapest and dearest.
#include "ai/LogFile.h"
#include "ai/claude/ClaudeUsage.h"
#include "ai/codex/CodexUsage.h"
#include "core/AppState.h"
#include "core/MetricStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sys/resource.h>
#include <string>
#include <utility>
#include <vector>

using namespace kestrevane;

namespace {

// A clock the bench moves by hand: wall and monotonic time apart, so that a walk can be made due
// without the day moving on.
class ManualClock final : public Clock {
public:
    explicit ManualClock(Date start) : wall_(start) {}
    Date now() const override { return wall_; }
    double monotonicSeconds() const override { return monotonic_; }
    void advance(double wall, double monotonic) {
        wall_ = wall_.adding(wall);
        monotonic_ += monotonic;
    }

private:
    Date wall_;
    double monotonic_ = 100000;
};

double cpuSecondsNow() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Writes a buffer larger than the last-level cache, so that the next poll starts cold.
void flushCaches() {
    static std::vector<char> buffer(64u << 20);
    static char value = 0;
    ++value;
    for (std::size_t i = 0; i < buffer.size(); i += 64) {
        buffer[i] = value;
    }
}

// Runs `poll` and waits until `finished` has been emitted by `service`; returns CPU seconds.
template <typename Service, typename Signal>
double timedPoll(Service& service, Signal finished, const std::function<void()>& poll) {
    QEventLoop loop;
    const QMetaObject::Connection connection = QObject::connect(&service, finished, &loop, [&loop] { loop.quit(); });
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    const double before = cpuSecondsNow();
    poll();
    loop.exec();
    const double spent = cpuSecondsNow() - before;
    QObject::disconnect(connection);
    return spent;
}

struct Figures {
    std::vector<double> samples;
    std::uint64_t bytesRead = 0;  // log bytes read by these polls
    double median() const {
        std::vector<double> sorted = samples;
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty() ? 0 : sorted[sorted.size() / 2];
    }
    double low() const { return samples.empty() ? 0 : *std::min_element(samples.begin(), samples.end()); }
    double high() const { return samples.empty() ? 0 : *std::max_element(samples.begin(), samples.end()); }
};

void report(const char* what, const Figures& figures) {
    std::printf("%-30s %9.1f us  (low %.1f, high %.1f, %zu polls, %.0f log bytes read per poll)\n", what,
                figures.median() * 1e6, figures.low() * 1e6, figures.high() * 1e6, figures.samples.size(),
                static_cast<double>(figures.bytesRead) / static_cast<double>(std::max<std::size_t>(1, figures.samples.size())));
}

void reportMean(const char* what, const Figures& quiet, int quietPerWalk, const Figures& walk) {
    const double mean = (quiet.median() * quietPerWalk + walk.median()) / (quietPerWalk + 1);
    std::printf("%-30s %9.1f us  (%.3f %% of a core at one poll per 5 s)\n", what, mean * 1e6, mean / 5 * 100);
}

// One measured poll of `service` into `figures`.
template <typename Service, typename Signal>
void measure(Figures& figures, Service& service, Signal finished) {
    flushCaches();
    const std::uint64_t bytesBefore = jsonlBytesReadTotal();
    figures.samples.push_back(timedPoll(service, finished, [&] { service.refresh(); }));
    figures.bytesRead += jsonlBytesReadTotal() - bytesBefore;
}

// Rounds of one poll after `walkGap` (wall and monotonic seconds: a walk is due), then
// `quietPerRound` polls 5 s apart; reports both kinds and their mean at the service's real
// cadence of `quietPerWalk` quiet polls per walk.
template <typename Service, typename Signal>
void measureRounds(const char* name, ManualClock& clock, Service& service, Signal finished, int polls,
                   std::pair<double, double> walkGap, int quietPerRound, int quietPerWalk) {
    Figures quiet;
    Figures walk;
    for (int round = 0; round < std::max(1, polls / quietPerRound); ++round) {
        clock.advance(walkGap.first, walkGap.second);
        measure(walk, service, finished);
        for (int i = 0; i < quietPerRound; ++i) {
            clock.advance(5, 5);
            measure(quiet, service, finished);
        }
    }
    const std::string title(name);
    report((title + " quiet poll").c_str(), quiet);
    report((title + " walk poll").c_str(), walk);
    reportMean((title + " per poll").c_str(), quiet, quietPerWalk, walk);
}

struct Surroundings {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(Date::now());
    MetricStore store{Date::now(), nullptr};
    AppState state{false};
    Surroundings() {
        // The timers stay out of the way; the bench polls by hand.
        state.modifyPrefs([](Prefs& prefs) {
            prefs.claudePollSeconds = 3600;
            prefs.codexPollSeconds = 3600;
        });
    }
};

void benchClaude(const QString& home, const QString& appData, int polls) {
    Surroundings s;
    ClaudeUsage::Environment env;
    env.home = home;
    env.cacheFile = appData + QStringLiteral("/claude-usage-cache.json");
    env.clock = s.clock;
    ClaudeUsage usage(env);
    const auto finished = &ClaudeUsage::scanFinished;
    const double first = timedPoll(usage, finished, [&] { usage.start(s.store, s.state); });
    std::printf("Claude Code: first scan %.1f ms of CPU\n", first * 1e3);
    // To rest: every older head read, and one more poll without a change.
    int settle = 0;
    while (settle < 500 && (s.store.claude().readingOlderSessions || settle < 2)) {
        s.clock->advance(5, 5);
        timedPoll(usage, finished, [&] { usage.refresh(); });
        ++settle;
    }
    measureRounds("Claude Code", *s.clock, usage, finished, polls, {5, ClaudeUsage::fullScanInterval}, 20, 119);
    usage.stop();
}

void benchCodex(const QString& home, const QString& appData, int polls) {
    Surroundings s;
    CodexUsageOptions options;
    options.home = home;
    options.ledgerFile = appData + QStringLiteral("/codex-cost-ledger.json");
    options.clock = s.clock;
    CodexUsage usage(options);
    const auto finished = &CodexUsage::scanApplied;
    const double first = timedPoll(usage, finished, [&] { usage.start(s.store, s.state); });
    std::printf("Codex: first scan %.1f ms of CPU\n", first * 1e3);
    // To rest: a walk that finds the ledger complete, then quiet polls.
    for (int i = 0; i < 3; ++i) {
        s.clock->advance(CodexUsage::kWalkInterval, CodexUsage::kWalkInterval);
        timedPoll(usage, finished, [&] { usage.refresh(); });
    }
    measureRounds("Codex", *s.clock, usage, finished, polls, {CodexUsage::kWalkInterval, CodexUsage::kWalkInterval}, 11,
                  11);
    usage.stop();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTemporaryDir scratch;
    QString home = args.size() > 1 ? args[1] : QString();
    const int polls = args.size() > 2 ? std::max(11, args[2].toInt()) : 60;
    if (home.isEmpty()) {
        home = scratch.filePath(QStringLiteral("home"));
        const QString script = QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("generate_usage_logs.py"));
        std::printf("Generating a month of logs into %s ...\n", qPrintable(home));
        std::fflush(stdout);
        if (QProcess::execute(QStringLiteral("python3"), {script, home}) != 0) {
            std::fprintf(stderr, "could not run %s\n", qPrintable(script));
            return 1;
        }
    }
    if (!QFileInfo(home + QStringLiteral("/.claude")).isDir() || !QFileInfo(home + QStringLiteral("/.codex")).isDir()) {
        std::fprintf(stderr, "usage: bench_log_polls [HOME with .claude and .codex] [polls]\n");
        return 2;
    }
    QTemporaryDir appData;
    std::printf("Logs in %s; CPU time of the whole process per poll, median of each kind\n", qPrintable(home));
    benchClaude(home, appData.path(), polls);
    benchCodex(home, appData.path(), polls);
    return 0;
}
