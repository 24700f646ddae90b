#pragma once
// The walk over a Codex sessions folder that both the rollout listing and the cost ledger make:
// every entry named like a rollout at any depth, hidden names skipped, folders reached through a
// symbolic link never entered.
#include "ai/CancellationToken.h"
#include "core/Date.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace kestrevane {

// What lstat says about one rollout-named entry.
struct CodexRolloutItem {
    QString path;
    bool statOk = false;   // false: `error` says why the entry could not be examined
    QString error;
    bool isRegular = false;
    bool isSymlink = false;
    Date modified;         // content modification date
    std::uint64_t size = 0;
    std::uint64_t inode = 0;
};

struct CodexWalkResult {
    bool opened = false;     // the sessions folder itself could be read
    bool hadErrors = false;  // some folder below it could not be read
    bool stopped = false;    // the visitor ended the walk
};

// Calls `visit` for every entry whose name is "rollout-….jsonl", in directory order; `visit`
// returns false to stop the walk.
CodexWalkResult walkCodexRollouts(const QString& sessionsFolder,
                                  const std::function<bool(const CodexRolloutItem&)>& visit);

// One walk kept for several readers of the same poll: every rollout-named entry in walk order, and
// how the walk went.
struct CodexRolloutTree {
    std::vector<CodexRolloutItem> items;
    CodexWalkResult result;
};

// The walk of walkCodexRollouts, recorded; it stops (`result.stopped`) once `cancel` is set.
CodexRolloutTree recordCodexRollouts(const QString& sessionsFolder, const CancellationToken* cancel = nullptr);

// Visits a recorded walk's entries as walkCodexRollouts visits the folder's.
CodexWalkResult replayCodexRollouts(const CodexRolloutTree& tree,
                                    const std::function<bool(const CodexRolloutItem&)>& visit);

} // namespace kestrevane
