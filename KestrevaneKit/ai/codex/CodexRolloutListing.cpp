/*
 * Filters the entries of a rollout walk down to regular files and picks the one with the latest
 * modification date. A fresh walk from a root and a tree recorded earlier pass through the same
 * filter and comparison, so both routes choose alike. A walk that was cut short yields nothing,
 * because a partial list could name the wrong newest file.
 */
#include "ai/codex/CodexRolloutListing.h"

#include "ai/codex/CodexRolloutFormat.h"
#include "ai/codex/CodexRolloutWalk.h"

namespace kestrevane::codex {

namespace {

// The entry as a listed log, unless it is not one: a link, FIFO or device named like a log.
std::optional<RolloutFile> listed(const CodexRolloutItem& item) {
    // The type flags are filled only after a successful stat, so an entry whose stat failed is
    // kept rather than judged by their defaults.
    if (item.statOk && (!item.isRegular || item.isSymlink)) {
        return std::nullopt;
    }
    return RolloutFile{item.path, item.statOk ? item.modified : kCodexDistantPast};
}

std::optional<RolloutFile> newestOf(const std::vector<RolloutFile>& files) {
    std::optional<RolloutFile> newest;
    for (const RolloutFile& file : files) {
        if (!newest || file.modified > newest->modified) {
            newest = file;
        }
    }
    return newest;
}

} // namespace

std::vector<RolloutFile> listRolloutFiles(const QString& root, const CancellationToken* cancel) {
    std::vector<RolloutFile> files;
    bool cancelled = false;
    walkCodexRollouts(codexSessionsFolder(root), [&](const CodexRolloutItem& item) {
        if (cancel != nullptr && cancel->isCancelled()) {
            cancelled = true;
            return false;
        }
        if (std::optional<RolloutFile> file = listed(item)) {
            files.push_back(std::move(*file));
        }
        return true;
    });
    // Returning false only ends the walk; what was collected before it must be dropped here.
    if (cancelled) {
        files.clear();
    }
    return files;
}

std::optional<RolloutFile> newestRollout(const QString& root, const CancellationToken* cancel) {
    return newestOf(listRolloutFiles(root, cancel));
}

std::optional<RolloutFile> newestRollout(const CodexRolloutTree& walked) {
    if (walked.result.stopped) {
        return std::nullopt;
    }
    std::vector<RolloutFile> files;
    for (const CodexRolloutItem& item : walked.items) {
        if (std::optional<RolloutFile> file = listed(item)) {
            files.push_back(std::move(*file));
        }
    }
    return newestOf(files);
}

} // namespace kestrevane::codex
