#pragma once
// The user's saved access to the Claude Code and Codex log folders and to the calendar folder. A "bookmark" here is a folder
// grant: the absolute path the user chose, as UTF-8 bytes (see SecurityScopedResource).
#include "core/JsonValues.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace kestrevane {

struct ExternalAccessConfig {
    std::optional<QByteArray> claudeBookmark;
    std::optional<QString> claudeFolderName;
    std::optional<QByteArray> codexBookmark;
    std::optional<QString> codexFolderName;
    // The folder of calendar files the user chose: its absolute path, plain (there is no sandbox
    // bookmark to keep on Linux; the path is checked each time it is opened).
    std::optional<QString> calendarFolder;

    friend bool operator==(const ExternalAccessConfig&, const ExternalAccessConfig&) = default;

    // Only the present members, bookmarks as Base64 text.
    Json toJson() const;
    // Nothing when the value is no object; otherwise every member on its own, a missing, null or
    // mistyped member (or bad Base64) giving an absent field.
    static std::optional<ExternalAccessConfig> fromJson(const Json& value);
};

} // namespace kestrevane
