/*
 * Turns a few numbers into JSON log lines and puts them into a temporary folder with a chosen
 * modification time. The line builders return text that ends in a newline, so their results can be
 * joined with + to form a whole log. CodexRoot::write takes such text, stores it through writeFile
 * and then dates it through setModified. Tests that call these two functions themselves need the
 * same order, because writing changes the modification time.
 */
#pragma once
// Builders of Codex rollout lines and rollout folders for the tests.
#include "ai/RFC3339.h"
#include "core/Date.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace codextest {

using nlohmann::json;

// The parse result is dereferenced unchecked, so the text must be a valid RFC 3339 time.
inline kestrevane::Date at(const char* rfc3339) { return *kestrevane::parseRFC3339(rfc3339); }

// The tests' "now": noon UTC on 14 December 2026.
inline const kestrevane::Date kNow = at("2026-12-14T12:00:00Z");

// Without an explicit total, input and output are added and cached is left out, as a part of the
// input: usage(1000, 0, 200) gives 1200.
inline std::string usage(double input, double cached, double output, std::optional<double> total = std::nullopt) {
    return json{{"input_tokens", input},
                {"cached_input_tokens", cached},
                {"output_tokens", output},
                {"reasoning_output_tokens", 0},
                {"total_tokens", total.value_or(input + output)}}
        .dump();
}

// A token_count line; `last` and `total` are JSON texts (empty: left out), `limits` the
// "rate_limits" object (empty: left out).
inline std::string tokenLine(const std::string& timestamp, const std::string& last, const std::string& total = "",
                             const std::string& limits = "") {
    // With both usage texts empty, info stays an empty object; limitsLine writes null there
    // instead, so the two builders cover different shapes.
    json info = json::object();
    if (!total.empty()) info["total_token_usage"] = json::parse(total);
    if (!last.empty()) info["last_token_usage"] = json::parse(last);
    json payload{{"type", "token_count"}, {"info", info}};
    if (!limits.empty()) payload["rate_limits"] = json::parse(limits);
    return json{{"timestamp", timestamp}, {"type", "event_msg"}, {"payload", payload}}.dump() + "\n";
}

// A turn of `lastTotal` tokens (input + output), with the session's running total.
inline std::string turn(const std::string& timestamp, double input, double output, double cumulative,
                        double cached = 0) {
    return tokenLine(timestamp, usage(input, cached, output), json{{"total_tokens", cumulative}}.dump());
}

// The line carries limits but no token usage. Each optional key is left out altogether when its
// argument is missing, so a reader meets an absent limit_id, not an empty one.
inline std::string limitsLine(const std::string& timestamp, double primaryPct, std::optional<double> resetsAt = {},
                              const std::string& limitId = "", std::optional<double> weeklyPct = {}) {
    json limits{{"primary", {{"used_percent", primaryPct}, {"window_minutes", 300}}}};
    if (resetsAt) limits["primary"]["resets_at"] = *resetsAt;
    if (weeklyPct) limits["secondary"] = {{"used_percent", *weeklyPct}, {"window_minutes", 10080}};
    if (!limitId.empty()) limits["limit_id"] = limitId;
    json payload{{"type", "token_count"}, {"info", nullptr}, {"rate_limits", limits}};
    return json{{"timestamp", timestamp}, {"type", "event_msg"}, {"payload", payload}}.dump() + "\n";
}

inline std::string turnContext(const std::string& model, const std::string& cwd = "") {
    json payload{{"model", model}};
    if (!cwd.empty()) payload["cwd"] = cwd;
    return json{{"timestamp", "2026-12-14T09:00:00Z"}, {"type", "turn_context"}, {"payload", payload}}.dump() + "\n";
}

inline std::string sessionMeta(const json& payload) {
    return json{{"timestamp", "2026-12-14T09:00:00Z"}, {"type", "session_meta"}, {"payload", payload}}.dump() + "\n";
}

// A response line of about `size` bytes that carries `word` only near its end.
inline std::string longLine(std::size_t size, const std::string& word = "") {
    std::string text = R"({"timestamp":"2026-12-14T09:00:00Z","type":"response_item","payload":{"output":")";
    // The sizes are unsigned, so the subtraction would wrap around for a small size; the check
    // falls back to one filler byte. Otherwise the line ends up 4 bytes short of size, since 8 are
    // set aside and the closing text takes 4: 1000 gives 996.
    const std::size_t fill = size > text.size() + word.size() + 8 ? size - text.size() - word.size() - 8 : 1;
    text.append(fill, 'x');
    text += word + "\"}}\n";
    return text;
}

inline void writeFile(const QString& path, const std::string& data, bool append = false) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // WriteOnly empties an existing file, while Append keeps its content and adds to the end.
    f.open(append ? QIODevice::Append : QIODevice::WriteOnly);
    f.write(data.data(), static_cast<qint64>(data.size()));
}

// Sets access and modification time alike, in whole seconds; a fraction in the date is cut off. A
// symbolic link is dated itself, not its target.
inline void setModified(const QString& path, kestrevane::Date date) {
    const double unix = date.toUnix();
    struct timespec times[2];
    times[0].tv_sec = static_cast<time_t>(unix);
    times[0].tv_nsec = 0;
    times[1] = times[0];
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW);
}

// A Codex root in a temporary folder: <tmp>/.codex with its sessions folder.
class CodexRoot {
public:
    CodexRoot() : root_(dir_.path() + "/.codex") { QDir().mkpath(root_ + "/sessions"); }
    const QString& root() const { return root_; }
    QString home() const { return dir_.path(); }
    QString sessions() const { return root_ + "/sessions"; }
    QString ledgerFile() const { return dir_.path() + "/data/Kestrevane/codex-cost-ledger.json"; }

    // Writes (or appends to) sessions/<relative> and dates it.
    QString write(const QString& relative, const std::string& data, kestrevane::Date modified, bool append = false) {
        const QString path = sessions() + "/" + relative;
        writeFile(path, data, append);
        // Dating comes last, since the write above sets the modification time to the real present.
        // After an append the new date holds for the whole file.
        setModified(path, modified);
        return path;
    }

private:
    // Must stay declared before root_, whose initializer reads its path. The folder is deleted
    // together with this object.
    QTemporaryDir dir_;
    QString root_;
};

} // namespace codextest
