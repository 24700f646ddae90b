#include "ai/codex/CodexRolloutListing.h"

#include "ai/codex/CodexRolloutFormat.h"
#include "ai/codex/CodexRolloutWalk.h"

namespace kestrevane::codex {

std::vector<RolloutFile> listRolloutFiles(const QString& root, const CancellationToken* cancel) {
    std::vector<RolloutFile> files;
    bool cancelled = false;
    walkCodexRollouts(codexSessionsFolder(root), [&](const CodexRolloutItem& item) {
        if (cancel != nullptr && cancel->isCancelled()) {
            cancelled = true;
            return false;
        }
        // Only regular files are logs: a link, FIFO or device named like one is passed over.
        if (item.statOk && (!item.isRegular || item.isSymlink)) {
            return true;
        }
        files.push_back(RolloutFile{item.path, item.statOk ? item.modified : kCodexDistantPast});
        return true;
    });
    if (cancelled) {
        files.clear();
    }
    return files;
}

std::optional<RolloutFile> newestRollout(const QString& root, const CancellationToken* cancel) {
    const std::vector<RolloutFile> files = listRolloutFiles(root, cancel);
    std::optional<RolloutFile> newest;
    for (const RolloutFile& file : files) {
        if (!newest || file.modified > newest->modified) {
            newest = file;
        }
    }
    return newest;
}

} // namespace kestrevane::codex
