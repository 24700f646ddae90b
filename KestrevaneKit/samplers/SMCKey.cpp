/*
 * Converts key texts to and from 32-bit codes, and numbers to and from the 32-byte value buffer.
 * No state is kept, so a caller passes the key's description along with its bytes, and decodeValue
 * picks the byte order from it: ui types are read most significant byte first, ioft least
 * significant first, floats in host order.
 */
#include "samplers/SMCKey.h"

#include <cmath>
#include <cstring>

namespace kestrevane::smc {

uint32_t fourCharCode(const QString& key)
{
    const QByteArray utf8 = key.toUtf8();
    uint32_t code = 0;
    const qsizetype n = std::min<qsizetype>(utf8.size(), 4);
    for (qsizetype i = 0; i < n; ++i) {
        // The cast to an unsigned byte matters: a byte above 0x7F could otherwise sign-extend and
        // overwrite the bytes already shifted in.
        code = (code << 8) | static_cast<uint8_t>(utf8[i]);
    }
    return code;
}

QString keyText(uint32_t code)
{
    const char bytes[4] = {static_cast<char>((code >> 24) & 0xFF), static_cast<char>((code >> 16) & 0xFF),
                           static_cast<char>((code >> 8) & 0xFF), static_cast<char>(code & 0xFF)};
    // The explicit length keeps zero bytes, so the code of a two-byte text comes back with two
    // leading null characters.
    return QString::fromUtf8(bytes, 4);
}

std::optional<double> decodeValue(const ValueBytes& bytes, const KeyInfo& info)
{
    auto asFloat = [&bytes]() -> std::optional<double> {
        float value = 0;
        std::memcpy(&value, bytes.data(), sizeof value); // host byte order
        if (!std::isfinite(value)) {
            return std::nullopt;
        }
        return static_cast<double>(value);
    };
    switch (info.dataType) {
    case typeFlt:
        if (info.dataSize < 4) return std::nullopt;
        return asFloat();
    case typeIoft: {
        if (info.dataSize < 1) return std::nullopt;
        // Capped at eight bytes so that the largest shift is 56, which fits the 64-bit
        // accumulator.
        const uint32_t n = std::min<uint32_t>(info.dataSize, 8);
        uint64_t raw = 0;
        for (uint32_t i = 0; i < n; ++i) {
            raw |= static_cast<uint64_t>(bytes[i]) << (8 * i);
        }
        // The low sixteen bits are the fraction: bytes 00 80 01 00 give 0x18000, and 98304 / 65536
        // = 1.5.
        return static_cast<double>(raw) / 65536.0;
    }
    case typeUi8:
        return static_cast<double>(bytes[0]);
    case typeUi16:
        if (info.dataSize < 2) return std::nullopt;
        return static_cast<double>((static_cast<uint32_t>(bytes[0]) << 8) | bytes[1]);
    case typeUi32:
        if (info.dataSize < 4) return std::nullopt;
        return static_cast<double>((static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16)
                                   | (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3]);
    default:
        break;
    }
    if (info.dataSize != 4) {
        return std::nullopt;
    }
    return asFloat();
}

ValueBytes encodeFloat(float value)
{
    // Value-initialised, so the 28 bytes after the float are zero.
    ValueBytes bytes{};
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

ValueBytes encodeUi8(uint8_t value)
{
    ValueBytes bytes{};
    bytes[0] = value;
    return bytes;
}

ValueBytes encodeUi32(uint32_t value)
{
    ValueBytes bytes{};
    bytes[0] = static_cast<uint8_t>(value >> 24);
    bytes[1] = static_cast<uint8_t>(value >> 16);
    bytes[2] = static_cast<uint8_t>(value >> 8);
    bytes[3] = static_cast<uint8_t>(value);
    return bytes;
}

} // namespace kestrevane::smc
