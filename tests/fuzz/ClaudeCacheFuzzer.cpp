// Claude usage cache bytes through the cache file's reader and decoder (read from a file, as the
// app reads it).
#include "FuzzSupport.h"

#include "ai/AICalendar.h"
#include "ai/claude/ClaudeCacheFile.h"
#include "core/Date.h"

#include <cstdint>

using namespace kestrevane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (fuzzsupport::silenceLog(), true);
    static const fuzzsupport::ScratchFile scratch;
    (void)ready;
    scratch.write(data, size);
    const QString root = QStringLiteral("/home/dev/.claude/projects");
    const QString zone = QStringLiteral("UTC");
    (void)loadClaudeCache(scratch.path(), root, zone);
    return 0;
}
