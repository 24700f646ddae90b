#pragma once
// Generated Codex rollout corpora for the benchmarks (CodexSessionMonth below: shaped like real
// sessions). RolloutCorpus: a generated Codex rollout corpus for the benchmarks: hundreds of sessions with a session header,
// turn contexts, user and agent messages, reasoning, tool calls with outputs of very different
// lengths (some far longer than the marker window, some mentioning "token_count" deep inside), and
// one token count per turn, in a temporary folder.
#include "SessionTextGenerator.h"
#include "core/Date.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>

namespace benchcorpus {

using kestrevane::Date;

inline std::string utcIsoTime(Date date) {
    return date.toQDateTime().toUTC().toString(Qt::ISODateWithMs).toStdString();
}

inline void setModified(const QString& path, Date date) {
    struct timespec times[2];
    times[0].tv_sec = static_cast<time_t>(date.toUnix());
    times[0].tv_nsec = 0;
    times[1] = times[0];
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

class RolloutCorpus {
public:
    // `sessions` rollouts of about `turns` turns each, dated within the last days before `now`.
    RolloutCorpus(int sessions, int turns, std::size_t maxOutput, Date now) : now_(now) {
        std::mt19937 random(42);
        const QString base = dir_.path() + "/.codex/sessions/";
        for (int s = 0; s < sessions; ++s) {
            const Date start = now.adding(-3600.0 * (s % 240) - 120 * turns);
            const QString folder = base + QString::fromStdString(utcIsoTime(start).substr(0, 10)).replace('-', '/');
            QDir().mkpath(folder);
            const QString path = folder + QStringLiteral("/rollout-%1-%2.jsonl").arg(s).arg(random());
            const std::string data = session(random, start, turns, maxOutput, s);
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(data.data(), static_cast<qint64>(data.size()));
            file.close();
            setModified(path, now.adding(-60));
            bytes_ += data.size();
        }
    }

    QString root() const { return dir_.path() + "/.codex"; }
    std::size_t bytes() const { return bytes_; }
    Date now() const { return now_; }

private:
    static std::string text(std::mt19937& random, std::size_t size) {
        static const char words[] = "the quick brown fox jumps over a lazy dog while compiling src/main.rs \\n";
        std::string out;
        out.reserve(size);
        while (out.size() < size) {
            out.append(words, sizeof words - 1);
        }
        out.resize(size);
        out[random() % size] = 'Z';
        return validEscapes(std::move(out));
    }

    // Cutting or marking the text can leave a backslash that starts no "\n" escape (or an "n"
    // that lost its backslash, which is harmless): such backslashes become spaces, so every line
    // is valid JSON like a real rollout's.
    static std::string validEscapes(std::string text) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '\\') {
                continue;
            }
            if (i + 1 < text.size() && text[i + 1] == 'n') {
                ++i;
            } else {
                text[i] = ' ';
            }
        }
        return text;
    }

    static std::string session(std::mt19937& random, Date start, int turns, std::size_t maxOutput, int index) {
        std::string out;
        const std::string model = index % 5 == 0 ? "gpt-5-mini" : "gpt-5-codex";
        out += R"({"timestamp":")" + utcIsoTime(start) +
               R"(","type":"session_meta","payload":{"id":"s)" + std::to_string(index) +
               R"(","cwd":"/home/dev/project)" + std::to_string(index % 12) +
               R"(","originator":"codex_cli_rs","cli_version":"0.50.0","instructions":")" + text(random, 3000) +
               R"(","model":")" + model + "\"}}\n";
        double cumulative = 0;
        for (int t = 0; t < turns; ++t) {
            const Date when = start.adding(120.0 * t);
            const std::string ts = utcIsoTime(when);
            out += R"({"timestamp":")" + ts + R"(","type":"turn_context","payload":{"cwd":"/home/dev/project)" +
                   std::to_string(index % 12) + R"(","approval_policy":"on-request","model":")" + model +
                   R"(","effort":"medium","summary":"auto"}})" "\n";
            out += R"({"timestamp":")" + ts + R"(","type":"response_item","payload":{"type":"message","role":"user","content":[{"type":"input_text","text":")" +
                   text(random, 200 + random() % 400) + "\"}]}}\n";
            out += R"({"timestamp":")" + ts + R"(","type":"response_item","payload":{"type":"reasoning","summary":[{"type":"summary_text","text":")" +
                   text(random, 500 + random() % 1500) + "\"}]}}\n";
            const int calls = 1 + static_cast<int>(random() % 4);
            for (int c = 0; c < calls; ++c) {
                out += R"({"timestamp":")" + ts + R"(","type":"response_item","payload":{"type":"function_call","name":"shell","arguments":"{\"command\":[\"bash\",\"-lc\",\"rg -n todo src\"]}","call_id":"call_)" +
                       std::to_string(t * 10 + c) + "\"}}\n";
                std::size_t size = 200 + random() % 8000;
                if (random() % 6 == 0) size = 20000 + random() % 60000;
                if (random() % 40 == 0) size = maxOutput;
                size = std::min(size, maxOutput);
                std::string output = text(random, size);
                if (random() % 5 == 0 && size > 4000) {
                    output.replace(size - 40, 11, "token_count");
                    output = validEscapes(std::move(output));
                }
                out += R"({"timestamp":")" + ts + R"(","type":"response_item","payload":{"type":"function_call_output","call_id":"call_)" +
                       std::to_string(t * 10 + c) + R"(","output":")" + output + "\"}}\n";
            }
            out += R"({"timestamp":")" + ts + R"(","type":"event_msg","payload":{"type":"agent_message","message":")" +
                   text(random, 300 + random() % 700) + "\"}}\n";
            const double input = 8000 + static_cast<double>(random() % 40000);
            const double cached = std::floor(input * 0.7);
            const double output = 200 + static_cast<double>(random() % 3000);
            cumulative += input + output;
            char line[1024];
            std::snprintf(line, sizeof line,
                          R"({"timestamp":"%s","type":"event_msg","payload":{"type":"token_count","info":{"total_token_usage":{"input_tokens":%.0f,"cached_input_tokens":%.0f,"output_tokens":%.0f,"reasoning_output_tokens":0,"total_tokens":%.0f},"last_token_usage":{"input_tokens":%.0f,"cached_input_tokens":%.0f,"output_tokens":%.0f,"reasoning_output_tokens":0,"total_tokens":%.0f},"model_context_window":272000},"rate_limits":{"primary":{"used_percent":%d.0,"window_minutes":300,"resets_at":1797253200},"secondary":{"used_percent":%d.0,"window_minutes":10080,"resets_at":1797600000},"plan_type":"pro"}}})" "\n",
                          ts.c_str(), cumulative * 0.9, cumulative * 0.6, cumulative * 0.1, cumulative, input, cached,
                          output, input + output, t % 100, (t / 3) % 100);
            out += line;
        }
        return out;
    }

    QTemporaryDir dir_;
    Date now_;
    std::size_t bytes_ = 0;
};

// Escapes JSON string text once more, as a JSON document quoted inside a JSON string is written.
inline std::string escapedAgain(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out.push_back('\\');
        }
        out.push_back(c);
    }
    return out;
}

// A month of Codex sessions shaped like real rollouts: a session header with long instructions;
// per turn its context, the prompt (as a response item and as an event), reasoning with its
// encrypted content and summary, shell calls whose outputs (a few bytes to tens of kilobytes,
// about 3 KB on average) are JSON documents quoted inside the line, so every escape is escaped
// twice, a token count after every model call, and the answer as an event and a response item.
// So most bytes lie in long lines that carry no token count. About `megabytes` MB over `rollouts`
// files: a long tail of small rollouts and a few long sessions that hold most of the bytes, all
// within the last 13 days (inside the ledger's window whatever the date). Seeded: the same
// arguments give the same bytes.
//
// Shape::dense carries usage as densely as real months of rollouts do (about 2.6 times the token
// counts per byte of Shape::month): the same sessions with shorter tool outputs, reasoning blobs
// and instructions, as most real turns are quick looks at a file or a short command's output.
class CodexSessionMonth {
public:
    enum class Shape { month, dense };

    explicit CodexSessionMonth(int rollouts = 600, double megabytes = 150, Date now = Date::now(),
                               Shape shape = Shape::month)
        : now_(now) {
        // How much of each long text the shape keeps.
        const double keep = shape == Shape::dense ? 0.22 : 1.0;
        const auto kept = [keep](std::uint64_t bytes) {
            return std::max<std::size_t>(4, static_cast<std::size_t>(static_cast<double>(bytes) * keep));
        };
        SessionTextGenerator gen(20251202);
        const double meanBytes = megabytes * 1e6 / std::max(1, rollouts);
        const QString base = dir_.path() + "/.codex/sessions/";
        for (int r = 0; r < rollouts; ++r) {
            const double ageDays = 13.0 * r / std::max(1, rollouts);
            Date when = now.adding(-ageDays * 86400.0 - 3600.0 * static_cast<double>(gen.between(2, 8)));
            const std::string start = utcIsoTime(when);
            const QString folder = base + QString::fromStdString(start.substr(0, 10)).replace('-', '/');
            QDir().mkpath(folder);
            std::string stamp = start.substr(0, 19);
            std::replace(stamp.begin(), stamp.end(), ':', '-');
            const std::string id = gen.uuid();
            const QString path = folder + QString::fromStdString("/rollout-" + stamp + "-" + id + ".jsonl");
            const std::size_t target = static_cast<std::size_t>(meanBytes * gen.logSizeFactor());
            std::string data;
            data.reserve(target + 65536);
            const std::string model = r % 5 == 0 ? "gpt-5" : "gpt-5-codex";
            const std::string cwd = "/home/dev/code/app" + std::to_string(r % 12);
            data += R"({"timestamp":")" + start + R"(","type":"session_meta","payload":{"id":")" + id +
                    R"(","timestamp":")" + start + R"(","cwd":")" + cwd +
                    R"(","originator":"codex_cli_rs","cli_version":"0.46.0","instructions":")" +
                    gen.text(kept(gen.between(2000, 8000)), SessionTextGenerator::Kind::prose) +
                    R"(","source":"cli","model_provider":"openai","git":{"commit_hash":")" + gen.id(40) +
                    R"(","branch":"main","repository_url":"git@example.com:dev/app.git"}}})" "\n";
            double total = 0;
            double input = 0;
            double cached = 0;
            double output = 0;
            double reasoning = 0;
            while (data.size() < target) {
                const auto step = [&](double seconds) { when = std::min(when.adding(seconds), now.adding(-1)); };
                std::string ts = utcIsoTime(when);
                const std::string prompt = gen.text(gen.between(20, 900), SessionTextGenerator::Kind::prose);
                data += R"({"timestamp":")" + ts + R"(","type":"turn_context","payload":{"cwd":")" + cwd +
                        R"(","approval_policy":"on-request","sandbox_policy":{"mode":"workspace-write","network_access":false,"exclude_tmpdir_env_var":false,"exclude_slash_tmp":false},"model":")" +
                        model + R"(","effort":"medium","summary":"auto"}})" "\n";
                data += R"({"timestamp":")" + ts + R"(","type":"response_item","payload":{"type":"message","role":"user","content":[{"type":"input_text","text":")" +
                        prompt + R"("}]}})" "\n";
                data += R"({"timestamp":")" + ts + R"(","type":"event_msg","payload":{"type":"user_message","message":")" + prompt +
                        R"(","images":[]}})" "\n";
                const int calls = static_cast<int>(gen.between(1, 8));
                for (int c = 0; c <= calls; ++c) {
                    step(static_cast<double>(gen.between(2, 40)));
                    ts = utcIsoTime(when);
                    const std::string summary = gen.text(gen.between(60, 500), SessionTextGenerator::Kind::prose);
                    data += R"({"timestamp":")" + ts + R"(","type":"event_msg","payload":{"type":"agent_reasoning","text":")" + summary +
                            R"("}})" "\n";
                    data += R"({"timestamp":")" + ts + R"(","type":"response_item","payload":{"type":"reasoning","summary":[{"type":"summary_text","text":")" +
                            summary + R"("}],"content":null,"encrypted_content":")" + gen.base64(kept(gen.between(600, 4000))) + R"("}})" "\n";
                    const double in = static_cast<double>(gen.between(2000, 60000));
                    const double cachedIn = std::floor(in * 0.8);
                    const double out = static_cast<double>(gen.between(50, 3000));
                    const double thought = std::floor(out * 0.4);
                    input += in;
                    cached += cachedIn;
                    output += out;
                    reasoning += thought;
                    total += in + out;
                    char line[1400];
                    std::snprintf(line, sizeof line,
                                  R"({"timestamp":"%s","type":"event_msg","payload":{"type":"token_count","info":{"total_token_usage":{"input_tokens":%.0f,"cached_input_tokens":%.0f,"output_tokens":%.0f,"reasoning_output_tokens":%.0f,"total_tokens":%.0f},"last_token_usage":{"input_tokens":%.0f,"cached_input_tokens":%.0f,"output_tokens":%.0f,"reasoning_output_tokens":%.0f,"total_tokens":%.0f},"model_context_window":272000},"rate_limits":{"primary":{"used_percent":%d.0,"window_minutes":300,"resets_at":1797253200},"secondary":{"used_percent":%d.0,"window_minutes":10080,"resets_at":1797600000},"plan_type":"pro"}}})" "\n",
                                  ts.c_str(), input, cached, output, reasoning, total, in, cachedIn, out, thought, in + out,
                                  static_cast<int>(gen.between(0, 99)), static_cast<int>(gen.between(0, 99)));
                    if (c == calls) {
                        const std::string answer = gen.text(gen.between(200, 4000), SessionTextGenerator::Kind::prose);
                        data += R"({"timestamp":")" + ts + R"(","type":"event_msg","payload":{"type":"agent_message","message":")" + answer +
                                R"("}})" "\n";
                        data += R"({"timestamp":")" + ts + R"(","type":"response_item","payload":{"type":"message","role":"assistant","content":[{"type":"output_text","text":")" +
                                answer + R"("}]}})" "\n";
                        data += line;
                        usageBytes_ += std::strlen(line);
                        ++usageLines_;
                        break;
                    }
                    const std::string call = "call_" + gen.id(24);
                    data += R"({"timestamp":")" + ts + R"(","type":"response_item","payload":{"type":"function_call","name":"shell","arguments":"{\"command\":[\"bash\",\"-lc\",\"rg -n \\\"parse\\\" src | head -n 40\"],\"workdir\":\")" +
                            cwd + R"(\",\"timeout_ms\":120000}","call_id":")" + call + R"("}})" "\n";
                    data += line;
                    usageBytes_ += std::strlen(line);
                    ++usageLines_;
                    step(static_cast<double>(gen.between(1, 60)));
                    const std::string shown = gen.text(kept(gen.toolOutputBytes()), SessionTextGenerator::Kind::toolOutput);
                    data += R"({"timestamp":")" + utcIsoTime(when) + R"(","type":"response_item","payload":{"type":"function_call_output","call_id":")" +
                            call + R"(","output":"{\"output\":\")" + escapedAgain(shown) +
                            R"(\",\"metadata\":{\"exit_code\":)" + std::to_string(gen.between(0, 6) == 0 ? 1 : 0) +
                            R"(,\"duration_seconds\":0.4}}"}})" "\n";
                }
                step(static_cast<double>(gen.between(30, 900)));
            }
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(data.data(), static_cast<qint64>(data.size()));
            file.close();
            setModified(path, when);
            bytes_ += data.size();
        }
    }

    QString root() const { return dir_.path() + "/.codex"; }
    std::size_t bytes() const { return bytes_; }
    // The bytes of the lines that carry a token count.
    std::size_t usageBytes() const { return usageBytes_; }
    // The lines that carry a token count.
    std::size_t usageLines() const { return usageLines_; }
    Date now() const { return now_; }
    // Leaves the corpus on disk when this goes.
    void keep() { dir_.setAutoRemove(false); }

private:
    QTemporaryDir dir_;
    Date now_;
    std::size_t bytes_ = 0;
    std::size_t usageBytes_ = 0;
    std::size_t usageLines_ = 0;
};

} // namespace benchcorpus
