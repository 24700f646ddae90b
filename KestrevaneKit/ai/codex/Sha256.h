#pragma once

#include <array>
#include <string_view>

namespace kestrevane {

using Sha256Digest = std::array<unsigned char, 32>;

// Who makes a SHA-256 digest: libcrypto, which uses the processor's SHA instructions where it has
// them, opened by its fixed name from the system's library path the first time a digest is asked
// for (the first Codex read), so that start-up never loads it; or Qt's portable digest. Both give
// the same bytes.
enum class Sha256Maker { libcrypto, qt };

// The SHA-256 digest of `bytes` by libcrypto, or by Qt when libcrypto cannot be opened. Any thread.
Sha256Digest sha256(std::string_view bytes);
// The same by the maker given (libcrypto still falls back to Qt when it cannot be opened).
Sha256Digest sha256(std::string_view bytes, Sha256Maker maker);

} // namespace kestrevane
