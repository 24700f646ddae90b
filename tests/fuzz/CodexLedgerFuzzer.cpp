// Codex cost ledger bytes through the ledger file's reader and decoder (read from a file, as the
// app reads it).
#include "FuzzSupport.h"

#include "ai/codex/CodexCostLedger.h"

#include <cstdint>

using namespace kestrevane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (fuzzsupport::silenceLog(), true);
    static const fuzzsupport::ScratchFile scratch;
    (void)ready;
    scratch.write(data, size);
    (void)CodexCostLedger::load(scratch.path(), QStringLiteral("/home/dev/.codex/sessions"));
    return 0;
}
