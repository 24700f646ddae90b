#pragma once
// A generated Codex rollout corpus for the benchmarks: hundreds of sessions with a session header,
// turn contexts, user and agent messages, reasoning, tool calls with outputs of very different
// lengths (some far longer than the marker window, some mentioning "token_count" deep inside), and
// one token count per turn, in a temporary folder.
#include "core/Date.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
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

} // namespace benchcorpus
