/*
 * Describes a task row and converts its status to and from text, with rawValue as the single table
 * for both directions.
 */
#pragma once
// One row of the Codex task list.
#include <QString>
#include <QStringView>
#include <optional>

namespace kestrevane {

struct CodexTask {
    enum class Status { running, queued, done };

    static std::optional<Status> statusFromRawValue(QStringView text);

    QString name;
    Status status = Status::running;
    QString duration; // duration text shown with the row

    friend bool operator==(const CodexTask&, const CodexTask&) = default;
};

inline QString rawValue(CodexTask::Status status)
{
    switch (status) {
    case CodexTask::Status::queued: return QStringLiteral("queued");
    case CodexTask::Status::done: return QStringLiteral("done");
    // Shares the final return, which also covers values outside the enumeration.
    case CodexTask::Status::running: break;
    }
    return QStringLiteral("running");
}

inline std::optional<CodexTask::Status> CodexTask::statusFromRawValue(QStringView text)
{
    // A new status must be added to this list too, or its text would read as nothing.
    for (Status status : {Status::running, Status::queued, Status::done})
        if (rawValue(status) == text)
            return status;
    return std::nullopt;
}

} // namespace kestrevane
