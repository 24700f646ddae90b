#pragma once
// A generated Claude Code log corpus for the benchmarks: assistant lines with usage, user lines,
// long tool outputs (some mentioning the word "assistant"), streamed messages repeated with
// growing output, and messages repeated across sessions, over `projects` x `sessions` logs
// (about 50 KB each) in a temporary folder.
#include "core/Date.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace benchcorpus {

using kestrevane::Date;

inline std::string isoTime(Date date) {
    return date.toQDateTime().toString(Qt::ISODateWithMs).toStdString();
}

inline std::string assistantLine(std::mt19937& rng, const std::string& requestId, const std::string& messageId, Date when,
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

inline std::string userLine(std::size_t contentBytes, bool mentionAssistant, Date when) {
    std::string content(contentBytes, 'x');
    if (mentionAssistant && contentBytes > 100) {
        content.replace(contentBytes / 2, 9, "assistant");
    }
    return "{\"parentUuid\":\"3f1c\",\"type\":\"user\",\"message\":{\"role\":\"user\",\"content\":[{\"type\":\"tool_result\","
           "\"content\":\"" + content + "\"}]},\"timestamp\":\"" + isoTime(when) + "\"}\n";
}

inline void setMtime(const QString& path, Date when) {
    const double unixSeconds = when.toUnix();
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(unixSeconds);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

struct ClaudeLogCorpus {
    QTemporaryDir dir;
    QString root;
    std::vector<QString> files;
    std::uint64_t bytes = 0;
    Date now = Date::now();

    explicit ClaudeLogCorpus(int projects = 40, int sessionsPerProject = 50, int toolOutputScale = 1) {
        root = dir.filePath(QStringLiteral(".claude"));
        std::mt19937 rng(42);
        const char* models[] = {"claude-sonnet-4-5-20250929", "claude-opus-4-1-20250805", "claude-haiku-4-5"};
        std::vector<std::pair<std::string, std::string>> shared;  // messages repeated across sessions
        int counter = 0;
        for (int p = 0; p < projects; ++p) {
            const QString project = root + QStringLiteral("/projects/-home-dev-code-proj%1").arg(p);
            QDir().mkpath(project);
            for (int s = 0; s < sessionsPerProject; ++s) {
                const QString path = project + QStringLiteral("/session-%1.jsonl").arg(s);
                std::string data;
                const int session = p * sessionsPerProject + s;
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
                        data += userLine((8000 + rng() % 40000) * static_cast<unsigned>(toolOutputScale), rng() % 10 == 0, when);  // long tool output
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

} // namespace benchcorpus
