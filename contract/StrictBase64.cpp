/*
 * Decodes base64 text in groups of four characters, each giving three bytes, or fewer for a padded
 * last group. The padding is counted once up front, and the loop uses that count both to accept
 * the = signs and to drop the bytes they replace. A fault anywhere discards the whole result.
 */
#include "contract/StrictBase64.h"

namespace kestrevane {
namespace {

int sextet(char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '+') {
        return 62;
    }
    if (c == '/') {
        return 63;
    }
    return -1;
}

} // namespace

std::optional<QByteArray> decodeStrictBase64(const QByteArray& text) {
    const qsizetype length = text.size();
    if (length % 4 != 0) {
        return std::nullopt;
    }
    qsizetype padding = 0;
    if (length > 0 && text[length - 1] == '=') {
        padding = (length > 1 && text[length - 2] == '=') ? 2 : 1;
    }
    QByteArray out;
    out.reserve(length / 4 * 3);
    // Empty text skips the loop and yields an empty array, which is a success and not the same as
    // nothing.
    for (qsizetype i = 0; i < length; i += 4) {
        const bool lastGroup = i + 4 == length;
        int values[4];
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + k];
            // A = in another place goes on to sextet, which returns -1 for it, so "A=BC" and
            // "====" are both refused.
            if (c == '=' && lastGroup && k >= 4 - padding) {
                values[k] = 0;
                continue;
            }
            values[k] = sextet(c);
            if (values[k] < 0) {
                return std::nullopt;
            }
        }
        // Four 6-bit values make 24 bits. "TWE=" gives 19, 22, 4 and 0, which is 0x4D6100; with
        // one padding sign the bytes 4D and 61 are kept and the last is dropped.
        const unsigned group = (unsigned(values[0]) << 18) | (unsigned(values[1]) << 12) | (unsigned(values[2]) << 6)
                               | unsigned(values[3]);
        out.append(char((group >> 16) & 0xFF));
        if (!lastGroup || padding < 2) {
            out.append(char((group >> 8) & 0xFF));
        }
        if (!lastGroup || padding < 1) {
            out.append(char(group & 0xFF));
        }
    }
    return out;
}

} // namespace kestrevane
