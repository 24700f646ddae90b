#pragma once
// The sensor key codec: four-character key texts and their 32-bit codes, key descriptions
// (size and four-character data type) and the decoding of a key's value bytes by its type.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace kestrevane::smc {

// A key's description: how many value bytes it has and their four-character data type.
struct KeyInfo {
    uint32_t dataSize = 0;
    uint32_t dataType = 0;

    friend bool operator==(const KeyInfo&, const KeyInfo&) = default;
};

// The value bytes a read returns (only the first `dataSize` of them are meaningful).
using ValueBytes = std::array<uint8_t, 32>;

// Data type codes.
inline constexpr uint32_t typeFlt = 0x666C7420;  // "flt "
inline constexpr uint32_t typeIoft = 0x696F6674; // "ioft"
inline constexpr uint32_t typeUi8 = 0x75693820;  // "ui8 "
inline constexpr uint32_t typeUi16 = 0x75693136; // "ui16"
inline constexpr uint32_t typeUi32 = 0x75693332; // "ui32"

// The code of a key text: its first four UTF-8 bytes, the first most significant. A shorter
// text gives a code of that many bytes (no padding).
uint32_t fourCharCode(const QString& key);

// The key text of a code: its four bytes, most significant first, as UTF-8 (invalid bytes
// repaired).
QString keyText(uint32_t code);

// Decodes value bytes by the description's type and size; absent when the size is too small
// for the type, the type is unknown and the size is not 4, or a float is not finite.
std::optional<double> decodeValue(const ValueBytes& bytes, const KeyInfo& info);

// Encoders for the values the hwmon key layer serves.
ValueBytes encodeFloat(float value);   // "flt ", host order (little-endian on our targets)
ValueBytes encodeUi8(uint8_t value);
ValueBytes encodeUi32(uint32_t value); // most significant byte first

} // namespace kestrevane::smc
