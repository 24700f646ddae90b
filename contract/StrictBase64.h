#pragma once
// Standard base64 (RFC 4648 alphabet, padded, no line breaks), decoded strictly.
#include <QByteArray>
#include <optional>

namespace kestrevane {

// The bytes of `text`, or nothing when it is not standard padded base64: a length that is not a
// multiple of four, a character outside the alphabet (white space and line breaks included), or
// padding anywhere but in the last one or two places.
std::optional<QByteArray> decodeStrictBase64(const QByteArray& text);

} // namespace kestrevane
