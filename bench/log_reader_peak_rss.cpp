// Peak memory of the log readers on hostile input: a log with one 100 MiB line that holds the
// reader's needle at its start, between ordinary lines. Each case runs in a process of its own
// and reports that process's peak RSS (getrusage), the time the read took (the log is written
// before the clock starts) and the tokens the ordinary lines hold, which must still be counted.
// claude-escapes fills the long string with escapes and no quotes (file contents with "\n"
// about every 40 bytes), the case that shows whether the long string is compacted in one pass.
//
//   bench_log_reader_peak_rss            all cases, one child process each
//   bench_log_reader_peak_rss <case>     one case: claude-text, claude-escapes, claude-numbers,
//                                        codex-text
#include "ClaudeLogCorpus.h"
#include "ai/AICalendar.h"
#include "ai/claude/ClaudeDirectoryScan.h"
#include "ai/codex/CodexCostLedger.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kestrevane;

namespace {

// Builds a small log tree in a temporary folder, runs one reader over it once and prints a single
// result line. main picks the case: without an argument it starts itself again once per case, with
// one it goes to claude() or codex(). Both follow the same order: write the log through
// writeHugeLine, close it, start the clock, read, take the time, then print. The peak is taken for
// the process's whole life, so whatever the writing step holds in memory counts towards the figure
// too.
constexpr std::size_t kHugeLineBytes = std::size_t{100} << 20;

double peakRssMiB() {
    // On Linux ru_maxrss is in KiB, hence one division by 1024 for MiB. It is a high-water mark
    // that never falls, so a second case in the same process could not show a lower peak than the
    // first.
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

enum class ClaudeFiller { Text, Escapes, Numbers };

// Gives both the label in the result line and the word main compares with argv[1], so a renamed
// case changes in both places at once.
const char* claudeCaseName(ClaudeFiller filler) {
    switch (filler) {
    case ClaudeFiller::Text: return "claude-text";
    case ClaudeFiller::Escapes: return "claude-escapes";
    case ClaudeFiller::Numbers: return "claude-numbers";
    }
    return "claude";
}

// Writes `head`, then `filler` repeated up to kHugeLineBytes, then `tail`, in pieces (so the
// writer itself stays small).
void writeHugeLine(std::FILE* out, const std::string& head, const std::string& filler, const std::string& tail) {
    std::fwrite(head.data(), 1, head.size(), out);
    std::string piece;
    // The piece is made of whole fillers, so an escape such as \n is never cut in two. An empty
    // filler would keep this loop from ending.
    while (piece.size() < (std::size_t{1} << 20)) {
        piece += filler;
    }
    // Only whole pieces are written, so the filler can exceed kHugeLineBytes by less than one
    // piece. With ",1" the piece is exactly 1,048,576 bytes and 100 writes give exactly 100 MiB.
    for (std::size_t written = 0; written < kHugeLineBytes; written += piece.size()) {
        std::fwrite(piece.data(), 1, piece.size(), out);
    }
    std::fwrite(tail.data(), 1, tail.size(), out);
}

int claude(ClaudeFiller filler) {
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral(".claude"));
    const QString folder = root + QStringLiteral("/projects/-home-dev-huge");
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/session.jsonl");
    const Date now = Date::now();
    // The fixed seed gives the same sequence of random numbers on every run.
    std::mt19937 rng(7);
    std::FILE* out = std::fopen(QFile::encodeName(path).constData(), "wb");
    const std::string before = benchcorpus::assistantLine(rng, "req_1", "msg_1", now.adding(-60), 100, "claude-sonnet-4-5");
    std::fwrite(before.data(), 1, before.size(), out);
    const char* const textHead = R"({"type":"assistant","message":{"content":[{"type":"text","text":")";
    switch (filler) {
    case ClaudeFiller::Text:
        // After C++ unescaping the file holds \" and \n as two-character JSON escapes, so the
        // quotes do not end the string and the newlines do not end the line. The tail closes the
        // string, the content array and the three open objects.
        writeHugeLine(out, textHead, "tool output line \\\"quoted\\\" \\n", R"("}]}})" "\n");
        break;
    case ClaudeFiller::Escapes:
        writeHugeLine(out, textHead, "    const int value = compute(a, b, c);\\n", R"("}]}})" "\n");
        break;
    case ClaudeFiller::Numbers:
        // No long string here: the line is one array of about 52 million ones, with a comma
        // between each pair.
        writeHugeLine(out, R"({"type":"assistant","values":[1)", ",1", "]}\n");
        break;
    }
    const std::string after = benchcorpus::assistantLine(rng, "req_2", "msg_2", now.adding(-30), 200, "claude-sonnet-4-5");
    std::fwrite(after.data(), 1, after.size(), out);
    // Closing flushes what stdio still buffers; without it the scan could miss the end of the log,
    // where the second ordinary line stands.
    std::fclose(out);

    ClaudeScanRequest request;
    request.fullScanDue = true;
    request.now = now;
    request.root = root;
    request.calendar = AICalendar{};
    const auto start = std::chrono::steady_clock::now();
    const ClaudeParseResult result = claudeScan(std::move(request));
    const double seconds = secondsSince(start);
    std::printf("%-16s peak RSS %6.1f MiB  read %6.2f s  tokens today %.0f\n", claudeCaseName(filler), peakRssMiB(),
                seconds, result.snapshot.tokensToday);
    return 0;
}

int codex() {
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral(".codex"));
    const Date now = Date::now();
    const QString day = now.toQDateTime().toUTC().toString(QStringLiteral("yyyy/MM/dd"));
    const QString folder = root + QStringLiteral("/sessions/") + day;
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/rollout-huge.jsonl");
    const std::string ts = now.adding(-60).toQDateTime().toUTC().toString(Qt::ISODateWithMs).toStdString();
    std::FILE* out = std::fopen(QFile::encodeName(path).constData(), "wb");
    // The model follows the huge instructions string, so it can be found only by getting past that
    // string, while id and cwd stand before it.
    writeHugeLine(out, R"({"timestamp":")" + ts + R"(","type":"session_meta","payload":{"id":"s","cwd":"/home/dev/huge","instructions":")",
                  "instructions \\\"quoted\\\" \\n", R"(","model":"gpt-5-codex"}})" "\n");
    // The totals are cumulative and last_token_usage is one turn's share: turn 1 has a total of
    // 1,100, turn 2 has 2,200, and each adds 1,100. The log therefore stands for 2,200 tokens, not
    // 3,300.
    for (int turn = 1; turn <= 2; ++turn) {
        const std::string line =
            R"({"timestamp":")" + ts + R"(","type":"event_msg","payload":{"type":"token_count","info":{"total_token_usage":{"input_tokens":)" +
            std::to_string(1000 * turn) + R"(,"cached_input_tokens":0,"output_tokens":)" + std::to_string(100 * turn) +
            R"(,"reasoning_output_tokens":0,"total_tokens":)" + std::to_string(1100 * turn) +
            R"(},"last_token_usage":{"input_tokens":1000,"cached_input_tokens":0,"output_tokens":100,"reasoning_output_tokens":0,"total_tokens":1100}}}})" "\n";
        std::fwrite(line.data(), 1, line.size(), out);
    }
    std::fclose(out);

    const auto start = std::chrono::steady_clock::now();
    const CodexCostLedger ledger = CodexCostLedger::update(root, std::nullopt, now, CodexCostLedger::kServiceByteBudget,
                                                           std::nullopt, nullptr, AICalendar::current());
    const double seconds = secondsSince(start);
    double tokens = 0;
    for (const CodexCostLedger::Entry& entry : ledger.entries) {
        tokens += entry.recordedTokens;
    }
    std::printf("%-16s peak RSS %6.1f MiB  read %6.2f s  recorded tokens %.0f in %lld entries\n", "codex-text",
                peakRssMiB(), seconds, tokens, static_cast<long long>(ledger.entries.size()));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    ::setenv("TZ", "UTC", 1);
    if (argc < 2) {
        // Each child is waited for before the next starts, so the cases do not compete for memory
        // or CPU and their lines come out in this order.
        for (const char* name : {"claude-text", "claude-escapes", "claude-numbers", "codex-text"}) {
            const pid_t child = ::fork();
            if (child == 0) {
                ::execl("/proc/self/exe", argv[0], name, static_cast<char*>(nullptr));
                // Reached only when execl fails. _Exit skips exit handlers and the flushing of
                // stdio buffers copied from the parent, and keeps the child from going on with the
                // parent's loop.
                std::_Exit(127);
            }
            int status = 0;
            ::waitpid(child, &status, 0);
        }
        return 0;
    }
    QCoreApplication app(argc, argv);
    for (const ClaudeFiller filler : {ClaudeFiller::Text, ClaudeFiller::Escapes, ClaudeFiller::Numbers}) {
        if (std::strcmp(argv[1], claudeCaseName(filler)) == 0) {
            return claude(filler);
        }
    }
    if (std::strcmp(argv[1], "codex-text") == 0) {
        return codex();
    }
    std::fprintf(stderr, "unknown case %s\n", argv[1]);
    return 2;
}
