#pragma once
// What the Codex usage service keeps of one followed rollout between reads.
#include "ai/codex/CodexTokenEvent.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace kestrevane {

struct CodexLogCache {
    QString path;
    std::uint64_t fileNumber = 0;  // the file's inode when it was read (0 when unknown)
    std::uint64_t offset = 0;      // where the next read continues; always a line start
    std::vector<CodexEvent> events;  // every event decoded so far, in line order

    friend bool operator==(const CodexLogCache&, const CodexLogCache&) = default;
};

} // namespace kestrevane
