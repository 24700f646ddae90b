#pragma once
// Builders of Claude Code log lines for the tests.
#include "core/Date.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <nlohmann/json.hpp>
#include <string>

namespace claudetest {

// The tests' "now": 2025-03-01T12:00:00Z, a Saturday; the tests run in UTC.
inline const kestrevane::Date claudeNow = kestrevane::Date::fromSecondsSinceReference(762523200);

inline std::string line(const std::string& requestId, const std::string& messageId, const std::string& timestamp,
                        double input = 100, double output = 10, const std::string& model = "claude-sonnet-4-5",
                        const std::string& cwd = "") {
    nlohmann::json j{{"type", "assistant"},
                     {"timestamp", timestamp},
                     {"message",
                      {{"model", model},
                       {"usage", {{"input_tokens", input}, {"output_tokens", output}}}}}};
    if (!requestId.empty()) j["requestId"] = requestId;
    if (!messageId.empty()) j["message"]["id"] = messageId;
    if (!cwd.empty()) j["cwd"] = cwd;
    return j.dump() + "\n";
}

// A user line that does not carry the needle, of about `size` bytes.
inline std::string filler(std::size_t size) {
    std::string text = "{\"type\":\"user\",\"content\":\"";
    text.append(size > 40 ? size - 40 : 1, 'x');
    text += "\"}\n";
    return text;
}

inline void writeFile(const QString& path, const std::string& data, bool append = false) {
    QFile f(path);
    f.open(append ? QIODevice::Append : QIODevice::WriteOnly);
    f.write(data.data(), static_cast<qint64>(data.size()));
}

} // namespace claudetest
