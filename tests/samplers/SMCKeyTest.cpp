/*
 * Checks the packing of key texts into 32-bit codes and the decoding of raw value bytes by type
 * and size. Decoding gives nullopt when the size does not suit the type or the number is not
 * finite.
 */
#include "samplers/SMCKey.h"

#include <gtest/gtest.h>
#include <limits>

using namespace kestrevane::smc;

TEST(SMCKey, CodesAndTextsRoundTrip)
{
    // The first character lands in the highest byte: T, H, 0, x are 0x54, 0x48, 0x30, 0x78.
    EXPECT_EQ(fourCharCode("TH0x"), 0x54483078u);
    EXPECT_EQ(keyText(0x54483078u), "TH0x");
    EXPECT_EQ(fourCharCode("flt "), typeFlt);
    EXPECT_EQ(fourCharCode("ab"), 0x6162u); // short texts are not padded
    // Characters after the fourth are ignored.
    EXPECT_EQ(fourCharCode("TC0PX"), fourCharCode("TC0P"));
    EXPECT_EQ(keyText(fourCharCode("#KEY")), "#KEY");
}

TEST(SMCKey, DecodesValuesByType)
{
    auto bytes = [](std::initializer_list<uint8_t> list) {
        // Value-initialised, so bytes not listed are zero.
        ValueBytes b{};
        std::copy(list.begin(), list.end(), b.begin());
        return b;
    };
    struct Case {
        const char* what;
        ValueBytes bytes;
        KeyInfo info;
        std::optional<double> value;
    };
    // Byte order depends on the type. ioft is little-endian with 16 fraction bits: bytes 0, 0x80
    // are 0x8000, and 32768 / 65536 = 0.5. The ui types are big-endian: 0x0B, 0xB8 is 3000, and 0,
    // 0, 1, 0 is 256.
    const Case cases[] = {
        {"ioft size 8", bytes({0, 0, 1, 0, 0, 0, 0, 0}), {8, typeIoft}, 1.0},
        {"ioft size 2", bytes({0, 0x80}), {2, typeIoft}, 0.5},
        {"ioft size 0", bytes({1}), {0, typeIoft}, std::nullopt},
        {"ui16", bytes({0x0B, 0xB8}), {2, typeUi16}, 3000.0},
        {"ui8 reads the first byte", bytes({0x0B, 0xB8}), {2, typeUi8}, 11.0},
        {"ui16 too short", bytes({0x0B, 0xB8}), {1, typeUi16}, std::nullopt},
        {"ui32", bytes({0, 0, 1, 0}), {4, typeUi32}, 256.0},
        {"ui32 size 3", bytes({0, 0, 1, 0}), {3, typeUi32}, std::nullopt},
        {"flt", encodeFloat(41.5f), {4, typeFlt}, 41.5},
        {"flt infinity", encodeFloat(std::numeric_limits<float>::infinity()), {4, typeFlt}, std::nullopt},
        {"flt nan", encodeFloat(std::numeric_limits<float>::quiet_NaN()), {4, typeFlt}, std::nullopt},
        {"flt too short", encodeFloat(1.0f), {2, typeFlt}, std::nullopt},
        {"unknown type size 4 is a float", encodeFloat(2.25f), {4, fourCharCode("sp78")}, 2.25},
        {"unknown type size 2", encodeFloat(2.25f), {2, fourCharCode("sp78")}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decodeValue(c.bytes, c.info), c.value);
    }
    // The encoders must write the same byte order that decodeValue() reads.
    EXPECT_EQ(decodeValue(encodeUi32(1234), {4, typeUi32}), 1234.0);
    EXPECT_EQ(decodeValue(encodeUi8(3), {1, typeUi8}), 3.0);
}
