#pragma once
// One request frame sent to the helper's socket: which of the two operations, and the command's
// argument for a command.
#include "contract/HelperCommand.h"

#include <QString>
#include <optional>

namespace kestrevane {

enum class HelperRequestOperation {
    fetchMetrics,
    performCommand,
};

QString rawValue(HelperRequestOperation operation);
std::optional<HelperRequestOperation> helperRequestOperationFromRawValue(const QString& text);

struct HelperRequest {
    HelperRequestOperation operation = HelperRequestOperation::fetchMetrics;
    // For performCommand: the command, or nothing when the "command" member is missing or does
    // not read as a command (the helper then answers "invalidCommand"). Unused for fetchMetrics.
    std::optional<HelperCommand> command;

    friend bool operator==(const HelperRequest&, const HelperRequest&) = default;
};

} // namespace kestrevane
