/*
 * Locates and recognises rollout files, and turns raw JSON numbers into checked values, where an
 * absent or unusable number becomes absent.
 */
#include "ai/codex/CodexRolloutFormat.h"

#include "ai/LogFolderAccess.h"

#include <QDir>
#include <QFileInfo>
#include <climits>
#include <cmath>

namespace kestrevane {

QString codexSessionsFolder(const QString& root) {
    return resolvedLogFolder(root, ExternalResourceKind::codexFolder);
}

bool isCodexRolloutName(QStringView fileName) {
    return fileName.startsWith(QLatin1String("rollout-")) && fileName.endsWith(QLatin1String(".jsonl"));
}

namespace CodexValues {

std::optional<double> number(CodexJsonNumber value) {
    if (!value || !std::isfinite(*value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<int> integer(CodexJsonNumber value) {
    if (!value || std::isnan(*value)) {
        return std::nullopt;
    }
    // Rounds towards zero, so 299.9 gives 299. The limits are applied before the cast because
    // converting an out-of-range double to int is undefined; infinities end up at INT_MAX or
    // INT_MIN.
    const double whole = std::trunc(*value);
    if (whole >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (whole <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(whole);
}

std::optional<double> unixTime(CodexJsonNumber value) {
    if (!value || !std::isfinite(*value) || *value < 0 || *value > 4102444800.0) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> tokenCount(CodexJsonNumber value) {
    // The upper bound is itself accepted and is one more than the largest signed 64-bit integer,
    // so a caller converting to that type must handle it.
    if (!value || !std::isfinite(*value) || *value < 0 || *value > 9223372036854775808.0) {
        return std::nullopt;
    }
    return value;
}

} // namespace CodexValues

} // namespace kestrevane
