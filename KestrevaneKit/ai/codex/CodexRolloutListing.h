#pragma once
// The rollout logs below a Codex root, and the newest of them.
#include "ai/CancellationToken.h"
#include "core/Date.h"

#include <QString>
#include <optional>
#include <vector>

namespace kestrevane {
struct CodexRolloutTree;
}

namespace kestrevane::codex {

struct RolloutFile {
    QString path;
    Date modified;  // content modification date
    friend bool operator==(const RolloutFile&, const RolloutFile&) = default;
};

// Every regular rollout file under the root's sessions folder, in directory order (unsorted).
// Empty when the folder is missing or the walk was cancelled.
std::vector<RolloutFile> listRolloutFiles(const QString& root, const CancellationToken* cancel = nullptr);

// The listed file with the latest date; of equal dates the one listed first.
std::optional<RolloutFile> newestRollout(const QString& root, const CancellationToken* cancel = nullptr);
// The same from a recorded walk of the root's sessions folder (none when it was cancelled).
std::optional<RolloutFile> newestRollout(const CodexRolloutTree& walked);

} // namespace kestrevane::codex
