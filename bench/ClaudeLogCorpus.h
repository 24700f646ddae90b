/*
 * Writes Claude Code style JSONL logs to disk so that benchmarks can read them like a user's own.
 * Each struct does its work in its constructor: it builds a log as one string, writes and closes
 * the file, sets the file's age, then records the path and size. The free functions supply whole
 * lines, newline included, and the file times. All ages count back from the struct's `now`, which
 * a benchmark should also use as its clock. The folder is deleted with the struct, so the struct
 * must outlive every use of its paths.
 */
#pragma once
// Generated Claude Code log corpora for the benchmarks, in a temporary folder.
//  - ClaudeLogCorpus: assistant lines with usage, user lines, long tool outputs of plain letters
//    (some mentioning the word "assistant"), streamed messages repeated with growing output, and
//    messages repeated across sessions, over `projects` x `sessions` logs (about 50 KB each).
//  - ClaudeSessionMonth: a month of sessions shaped like real ones (see there).
#include "SessionTextGenerator.h"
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

// The zone is the one toQDateTime() gives, as nothing here converts to UTC. Qt adds the Z suffix
// only when the date-time is in UTC.
inline std::string isoTime(Date date) {
    return date.toQDateTime().toString(Qt::ISODateWithMs).toStdString();
}

// Builds one response line with 600 to 1199 bytes of text. The text length and all token counts
// except `output` are drawn anew on each call, so two calls with the same ids give lines that
// agree in their ids but not in their other numbers.
inline std::string assistantLine(std::mt19937& rng, const std::string& requestId, const std::string& messageId, Date when,
                          int output, const char* model) {
    std::uniform_int_distribution<int> small(1, 4000);
    std::string text(600 + small(rng) % 600, 'a');
    // The fixed text and five short numbers fit well within 512 bytes. A longer format needs a
    // larger buffer, since snprintf would cut it and leave broken JSON in the line.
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

// The content goes into the JSON without escaping, which works because it holds plain letters
// only.
inline std::string userLine(std::size_t contentBytes, bool mentionAssistant, Date when) {
    std::string content(contentBytes, 'x');
    // The word overwrites nine bytes, its own length, so the content keeps the requested size. The
    // size check keeps the replaced range inside the string; content of 100 bytes or less never
    // gets the word.
    if (mentionAssistant && contentBytes > 100) {
        content.replace(contentBytes / 2, 9, "assistant");
    }
    return "{\"parentUuid\":\"3f1c\",\"type\":\"user\",\"message\":{\"role\":\"user\",\"content\":[{\"type\":\"tool_result\","
           "\"content\":\"" + content + "\"}]},\"timestamp\":\"" + isoTime(when) + "\"}\n";
}

// Sets both access and modification time, in whole seconds. Call it after the file is closed,
// because a later write would set the modification time back to the present.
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
    // Taken once, so that line timestamps and file times agree. A benchmark that read the clock
    // again could see logs move across a day or recency limit.
    Date now = Date::now();

    explicit ClaudeLogCorpus(int projects = 40, int sessionsPerProject = 50, int toolOutputScale = 1) {
        root = dir.filePath(QStringLiteral(".claude"));
        // The fixed seed repeats the random choices from run to run, while the timestamps still
        // follow `now`.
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
                // Spreads the logs over 20 days by their running number. Session 45 has 45 % 20 =
                // 5, so its first line is 5 days and 1 hour old.
                const Date base = now.adding(-(session % 20) * 86400.0 - 3600);
                for (int i = 0; i < 18; ++i) {
                    const Date when = base.adding(i * 30);
                    data += userLine(150, false, when);
                    // The counter runs on across all logs, so a new message never reuses an id by
                    // accident; repeats come only from the deliberate copies below.
                    const std::string req = "req_" + std::to_string(++counter);
                    const std::string msg = "msg_" + std::to_string(counter);
                    const char* model = models[i % 3];
                    data += assistantLine(rng, req, msg, when, 10, model);
                    data += assistantLine(rng, req, msg, when.adding(2), 200, model);  // streamed, grown
                    // Turns 0, 5, 10 and 15 put their ids in the pool, four for each log.
                    if (i % 5 == 0) {
                        shared.emplace_back(req, msg);
                    }
                    // The first log gets no repeats, as its pool holds only three messages at turn
                    // 12. Later logs get one at turns 0, 6 and 12. The pick can also fall on a
                    // message of the same log, since its own ids are already in the pool.
                    if (i % 6 == 0 && shared.size() > 3) {
                        const auto& [r, m] = shared[rng() % shared.size()];  // seen in another session
                        data += assistantLine(rng, r, m, when, 200, model);
                    }
                    // Five turns of each log get such an output. The scale lengthens only these
                    // lines, so it raises the share of bytes without usage and leaves the number
                    // of usage lines unchanged.
                    if (i % 4 == 0) {
                        data += userLine((8000 + rng() % 40000) * static_cast<unsigned>(toolOutputScale), rng() % 10 == 0, when);  // long tool output
                    }
                }
                QFile f(path);
                f.open(QIODevice::WriteOnly);
                f.write(data.data(), static_cast<qint64>(data.size()));
                f.close();
                // The first 60 logs look written 10 to 11 minutes ago even where their lines are
                // days old: session 45 is dated 645 seconds back. The others are dated 600 seconds
                // after their first line, just past the last one at 512 seconds.
                setMtime(path, session < 60 ? now.adding(-600 - session) : base.adding(600));
                files.push_back(path);
                bytes += data.size();
            }
        }
    }
};

// A month of Claude Code sessions shaped like real ones: prompts; responses split into one line
// per content block (thinking with its signature, text, tool calls whose input carries whole
// files), each repeating the message's id and usage; user lines carrying tool results of a few
// bytes to a couple of hundred kilobytes (about 12 KB on average), each also under
// "toolUseResult" (the shell's output, the file read), full of escapes, terminal colour codes and
// non-ASCII text; summaries and file snapshots; a few resumed sessions that repeat earlier
// messages. So most bytes lie in long lines that carry no usage. About `megabytes` MB over `logs`
// logs: a long tail of small logs and a few long sessions that hold most of the bytes, spread
// over 30 days across 25 projects. Seeded: the same arguments give the same bytes.
struct ClaudeSessionMonth {
    QTemporaryDir dir;
    QString root;
    std::vector<QString> files;
    // Size of all logs together, including lines copied into resumed sessions.
    std::uint64_t bytes = 0;
    // Counts lines, not messages: a response split into three blocks adds three.
    std::uint64_t usageLines = 0;  // lines that carry a usage object
    std::uint64_t usageBytes = 0;  // the bytes of those lines
    Date now = Date::now();

    explicit ClaudeSessionMonth(int logs = 1500, double megabytes = 325) {
        root = dir.filePath(QStringLiteral(".claude"));
        SessionTextGenerator gen(20251201);
        // The average size aimed at for one log, about 217 KB with the defaults (325e6 / 1500).
        // The lower bound of 1 avoids a division by zero when no logs are asked for.
        const double meanBytes = megabytes * 1e6 / std::max(1, logs);
        std::vector<std::string> earlier;  // assistant lines a resumed session repeats
        for (int i = 0; i < logs; ++i) {
            const int project = i % 25;
            const QString folder = root + QStringLiteral("/projects/-home-dev-code-app%1").arg(project);
            QDir().mkpath(folder);
            const std::string session = gen.uuid();
            const QString path = folder + QStringLiteral("/%1.jsonl").arg(QString::fromStdString(session));
            // Newest logs first in age; a few of them active within the last half hour.
            const double ageDays = 30.0 * i / std::max(1, logs);
            // The age grows evenly with the index, so log 750 of 1500 starts 15 days back, less
            // the extra hours drawn here. From here on `when` is the running clock of this
            // session.
            Date when = now.adding(-ageDays * 86400.0 - 3600.0 * static_cast<double>(gen.between(1, 12)));
            // The first six logs start 25 minutes ago instead.
            if (i < 6) {
                when = now.adding(-1500.0);
            }
            // A lower limit, not an exact size: turns are added whole until it is reached, so a
            // log can end somewhat above it. The extra space reserved below allows for that.
            const std::size_t target = static_cast<std::size_t>(meanBytes * gen.logSizeFactor());
            std::string data;
            data.reserve(target + 65536);
            const std::string cwd = "/home/dev/code/app" + std::to_string(project);
            // The fields shared by the lines of this session. It begins after parentUuid, which
            // changes on each line, and ends with a comma so that the line's own fields can
            // follow.
            const std::string head = "\"isSidechain\":false,\"userType\":\"external\",\"cwd\":\"" + cwd +
                                     "\",\"sessionId\":\"" + session + "\",\"version\":\"2.0.14\",\"gitBranch\":\"main\",";
            // Applies to logs 7, 47, 87 and so on, once there are lines to repeat. The copies are
            // exact, with their first session id, message ids and timestamps, and they count
            // towards this log's target size. The index takes steps of 7 and wraps around, so up
            // to 30 picks are spread over the pool.
            if (i % 40 == 7 && !earlier.empty()) {  // resumed: the earlier conversation repeated
                for (std::size_t k = 0; k < 30 && k < earlier.size(); ++k) {
                    const std::string& line = earlier[(static_cast<std::size_t>(i) * 31 + k * 7) % earlier.size()];
                    data += line;
                    ++usageLines;
                    usageBytes += line.size();
                }
            }
            // The first line written by a turn names this id as its parent, though no line in the
            // log has it.
            std::string parent = gen.uuid();
            while (data.size() < target) {
                appendTurn(gen, data, head, parent, when, earlier);
            }
            if (gen.between(0, 3) == 0) {
                data += "{\"type\":\"summary\",\"summary\":\"Fix the parser\u2019s handling of empty lines\",\"leafUuid\":\"" +
                        gen.uuid() + "\"}\n";
            }
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(data.data(), static_cast<qint64>(data.size()));
            f.close();
            // The turns have moved `when` forward, so the file is dated no earlier than the last
            // line they wrote.
            setMtime(path, when);
            files.push_back(path);
            bytes += data.size();
        }
    }

private:
    // Rolls below 70 give the first model, 70 to 87 the second and the rest the third. It is asked
    // once for each turn, so all responses of a turn name the same model.
    const char* model(SessionTextGenerator& gen) {
        const std::uint64_t roll = gen.between(0, 99);
        return roll < 70 ? "claude-sonnet-4-5-20250929" : roll < 88 ? "claude-opus-4-1-20250805" : "claude-haiku-4-5-20251001";
    }

    // One prompt and the exchange it starts: responses of one to three blocks, tool calls and
    // their results, until the model answers with text alone.
    void appendTurn(SessionTextGenerator& gen, std::string& data, const std::string& head, std::string& parent,
                    Date& when, std::vector<std::string>& earlier) {
        // The clock never goes back and stops one second before `now`, so no line is dated in the
        // future. In a long recent session many lines can therefore share that last time.
        const auto step = [&](double seconds) { when = std::min(when.adding(seconds), now.adding(-1)); };
        // Links the lines into a chain: the new line names the previous one as its parent, then
        // becomes the parent itself. Call it exactly once for each line written, in file order,
        // with the same uuid that the line carries.
        const auto lineStart = [&](const std::string& uuid) {
            std::string line = "{\"parentUuid\":\"" + parent + "\"," + head;
            parent = uuid;
            return line;
        };
        // Snapshot lines are written without lineStart, so the chain of parents passes over them.
        if (gen.between(0, 4) == 0) {
            const std::string id = gen.uuid();
            data += "{\"type\":\"file-history-snapshot\",\"messageId\":\"" + id + "\",\"snapshot\":{\"messageId\":\"" + id +
                    "\",\"trackedFileBackups\":{},\"timestamp\":\"" + isoTime(when) + "\"},\"isSnapshotUpdate\":false}\n";
        }
        {
            const std::string uuid = gen.uuid();
            data += lineStart(uuid) + "\"type\":\"user\",\"message\":{\"role\":\"user\",\"content\":\"" +
                    gen.text(gen.between(20, 900), SessionTextGenerator::Kind::prose) + "\"},\"uuid\":\"" + uuid +
                    "\",\"timestamp\":\"" + isoTime(when) + "\",\"thinkingMetadata\":{\"level\":\"high\",\"disabled\":false}}\n";
        }
        const char* chosen = model(gen);
        const int calls = static_cast<int>(gen.between(1, 8));
        // Runs calls + 1 times. With calls = 3 there are three responses that each end in a tool
        // call with a result, then a fourth with text and no tool.
        for (int c = 0; c <= calls; ++c) {
            step(static_cast<double>(gen.between(2, 40)));
            // The ids and the usage text are made once for each response, before its blocks, so
            // every line of the response repeats them exactly. A response of three blocks with 500
            // output tokens shows 500 on three lines but stands for 500 in all.
            const std::string messageId = "msg_01" + gen.id(22);
            const std::string requestId = "req_011C" + gen.id(20);
            char usage[512];
            std::snprintf(usage, sizeof usage,
                          "{\"input_tokens\":%d,\"cache_creation_input_tokens\":%d,\"cache_read_input_tokens\":%d,"
                          "\"cache_creation\":{\"ephemeral_5m_input_tokens\":0,\"ephemeral_1h_input_tokens\":%d},"
                          "\"output_tokens\":%d,\"service_tier\":\"standard\"}",
                          static_cast<int>(gen.between(1, 12)), static_cast<int>(gen.between(200, 9000)),
                          static_cast<int>(gen.between(8000, 160000)), static_cast<int>(gen.between(0, 3000)),
                          static_cast<int>(gen.between(1, 2500)));
            const bool last = c == calls;
            // Never stays empty: the last response always has text and every other one has a tool
            // call. Each response therefore writes at least one usage line.
            std::vector<std::string> blocks;
            if (gen.between(0, 2) == 0) {
                blocks.push_back("{\"type\":\"thinking\",\"thinking\":\"" +
                                 gen.text(gen.between(150, 1800), SessionTextGenerator::Kind::prose) +
                                 "\",\"signature\":\"" + gen.base64(gen.between(300, 1200)) + "\"}");
            }
            if (last || gen.between(0, 1) == 0) {
                blocks.push_back("{\"type\":\"text\",\"text\":\"" +
                                 gen.text(last ? gen.between(200, 3000) : gen.between(40, 500), SessionTextGenerator::Kind::prose) +
                                 "\"}");
            }
            // Both are kept beyond the block: the result line must carry the same id as the call,
            // and the name decides the form of the result.
            std::string toolId;
            std::string toolName;
            if (!last) {
                toolId = "toolu_01" + gen.id(22);
                const std::uint64_t roll = gen.between(0, 9);
                std::string input;
                if (roll < 5) {
                    toolName = "Bash";
                    input = "{\"command\":\"npm test -- --runInBand 2>&1 | tail -n 50\",\"description\":\"Run the tests\"}";
                } else if (roll < 7) {
                    toolName = "Read";
                    input = "{\"file_path\":\"/home/dev/code/app/src/parser.ts\"}";
                } else if (roll < 9) {
                    toolName = "Edit";
                    // Generated text is placed between the quotes as it is, so the generator must
                    // return text already escaped for a JSON string.
                    input = "{\"file_path\":\"/home/dev/code/app/src/parser.ts\",\"old_string\":\"" +
                            gen.text(gen.between(40, 800), SessionTextGenerator::Kind::code) + "\",\"new_string\":\"" +
                            gen.text(gen.between(40, 900), SessionTextGenerator::Kind::code) + "\"}";
                } else {
                    toolName = "Write";
                    input = "{\"file_path\":\"/home/dev/code/app/src/Überblick.ts\",\"content\":\"" +
                            gen.text(gen.between(400, 8000), SessionTextGenerator::Kind::code) + "\"}";
                }
                blocks.push_back("{\"type\":\"tool_use\",\"id\":\"" + toolId + "\",\"name\":\"" + toolName +
                                 "\",\"input\":" + input + "}");
            }
            for (const std::string& block : blocks) {
                const std::string uuid = gen.uuid();
                std::string line = lineStart(uuid) + "\"message\":{\"model\":\"" + chosen + "\",\"id\":\"" + messageId +
                                   "\",\"type\":\"message\",\"role\":\"assistant\",\"content\":[" + block +
                                   "],\"stop_reason\":null,\"stop_sequence\":null,\"usage\":" + usage +
                                   "},\"requestId\":\"" + requestId + "\",\"type\":\"assistant\",\"uuid\":\"" + uuid +
                                   "\",\"timestamp\":\"" + isoTime(when) + "\"}\n";
                // Keeps about one line in thirty, with its newline, for resumed sessions among the
                // logs still to be made.
                if (gen.between(0, 30) == 0) {
                    earlier.push_back(line);
                }
                data += line;
                ++usageLines;
                usageBytes += line.size();
            }
            if (last) {
                break;
            }
            // The result is dated after the call, by the time the tool took to run.
            step(static_cast<double>(gen.between(1, 90)));
            const std::string uuid = gen.uuid();
            // The text is written twice in the line, as the message content and inside
            // toolUseResult, so an output of 12 KB makes a line of about 24 KB. The line has no
            // usage object and is left out of the usage counters.
            const std::string output = gen.text(gen.toolOutputBytes(), SessionTextGenerator::Kind::toolOutput);
            std::string result;
            // Only Bash has the shell's form; Read, Edit and Write share the file form.
            if (toolName == "Bash") {
                result = "{\"stdout\":\"" + output + "\",\"stderr\":\"\",\"interrupted\":false,\"isImage\":false}";
            } else {
                result = "{\"type\":\"text\",\"file\":{\"filePath\":\"/home/dev/code/app/src/parser.ts\",\"content\":\"" +
                         output + "\",\"numLines\":" +
                         std::to_string(gen.between(1, 400)) + ",\"startLine\":1,\"totalLines\":812}}";
            }
            data += lineStart(uuid) + "\"type\":\"user\",\"message\":{\"role\":\"user\",\"content\":[{\"tool_use_id\":\"" +
                    toolId + "\",\"type\":\"tool_result\",\"content\":\"" + output + "\",\"is_error\":" +
                    (gen.between(0, 12) == 0 ? "true" : "false") + "}]},\"uuid\":\"" + uuid + "\",\"timestamp\":\"" +
                    isoTime(when) + "\",\"toolUseResult\":" + result + "}\n";
        }
        // The pause before the next prompt. After the last turn it still moves the clock, which
        // then dates the file.
        step(static_cast<double>(gen.between(30, 900)));
    }
};

} // namespace benchcorpus
