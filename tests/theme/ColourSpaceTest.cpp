/*
 * Checks the colour rules from text and numbers to finished colours: hex parsing, OKLCH to sRGB
 * conversion with clipping, luminance and the ink chosen from it, and the named choices with their
 * accent colours. The later tests use colorFromHex to write their expected values, so a parsing
 * fault would show up in them as well. Exact comparisons are kept for values that must match;
 * converted ones get a tolerance.
 */
#include "core/AccentChoice.h"
#include "core/Appearance.h"
#include "core/ColorHex.h"
#include "core/Luminance.h"
#include "core/OKLCH.h"
#include "core/Skin.h"
#include "theme/KestrePalette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kestrevane;

namespace {

// Compares 8-bit channels one at a time, so a failure names the channel that differs.
void expectRgba(const QColor& color, int r, int g, int b, int a) {
    EXPECT_EQ(color.red(), r);
    EXPECT_EQ(color.green(), g);
    EXPECT_EQ(color.blue(), b);
    EXPECT_EQ(color.alpha(), a);
}

} // namespace

TEST(ColorHex, ReadsSixAndEightDigitForms) {
    struct Case {
        const char16_t* text;
        int r, g, b, a;
    };
    const Case cases[] = {
        {u"#0A84FF", 10, 132, 255, 255},
        {u"0A84FF", 10, 132, 255, 255},
        {u"  \t#0a84ff \t", 10, 132, 255, 255},
        {u"#0A84FF80", 10, 132, 255, 128},
        {u"0x0A84FF", 0, 10, 132, 255},  // eight characters: read as RRGGBBAA
        {u"#abc", 0, 0x0a, 0xbc, 255},   // three digits are not expanded
        {u"#zzzzzzzz", 0, 0, 0, 0},      // eight unreadable characters: transparent black
        {u"#zz", 0, 0, 0, 255},          // any other unreadable text: opaque black
        {u"", 0, 0, 0, 255},
        {u"#12zz56", 0, 0, 0x12, 255},   // reading stops at the first non-digit
        {u"##0A84FF", 0, 0, 0, 255},     // only one "#" is dropped
    };
    for (const Case& c : cases) {
        // Adds the text under test to any failure, since the cases share the same expectation
        // lines.
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        expectRgba(colorFromHex(QStringView(c.text)), c.r, c.g, c.b, c.a);
    }
}

TEST(ColorHex, OverlongTextSaturatesInsteadOfWrapping) {
    // Twenty digits overflow 64 bits; the value saturates to all ones (read as RRGGBB).
    expectRgba(colorFromHex(u"12345678901234567890"), 255, 255, 255, 255);
}

TEST(OKLCH, ConvertsToSRGB) {
    const SRGBComponents white = OKLCH::toSRGB(1, 0, 0);
    EXPECT_NEAR(white.red, 1, 1e-6);
    EXPECT_NEAR(white.green, 1, 1e-6);
    EXPECT_NEAR(white.blue, 1, 1e-6);

    // At lightness 0 and chroma 0 the hue has no effect, so the result is exactly black whatever
    // the angle.
    const SRGBComponents black = OKLCH{0, 0, 123}.toSRGB();
    EXPECT_EQ(black, (SRGBComponents{0, 0, 0}));

    // The blue accent's perceptual base lands near its dark sRGB shade.
    const SRGBComponents blue = accentOKLCH(AccentChoice::blue).toSRGB();
    // The base is a colour in its own right and not a conversion of the hex shade, hence the wide
    // margins.
    EXPECT_NEAR(blue.red * 255, 0x0A, 25);
    EXPECT_NEAR(blue.green * 255, 0x84, 25);
    EXPECT_NEAR(blue.blue * 255, 0xFF, 10);

    // A known reference: OKLCH(0.627955, 0.257683, 29.2339) is sRGB red.
    const SRGBComponents red = OKLCH::toSRGB(0.627955, 0.257683, 29.2339);
    EXPECT_NEAR(red.red, 1, 1e-3);
    EXPECT_NEAR(red.green, 0, 1e-3);
    EXPECT_NEAR(red.blue, 0, 1e-3);
}

TEST(OKLCH, ClipsOutOfGamutChannelByChannel) {
    for (double hue : {0.0, 90.0, 180.0, 270.0}) {
        // A chroma of 5 is far beyond sRGB, whose pure red has about 0.26, so the unclipped
        // channels would leave the range 0 to 1.
        const SRGBComponents c = OKLCH::toSRGB(0.7, 5.0, hue);
        for (double channel : {c.red, c.green, c.blue}) {
            EXPECT_GE(channel, 0);
            EXPECT_LE(channel, 1);
        }
    }
    // Clipping, not chroma reduction: at least one channel hits a bound.
    const SRGBComponents c = OKLCH::toSRGB(0.7, 5.0, 30);
    EXPECT_TRUE(c.red == 1 || c.green == 0 || c.blue == 0);
    // Non-finite input never yields values outside 0...1.
    const SRGBComponents nan = OKLCH::toSRGB(std::numeric_limits<double>::quiet_NaN(), 0, 0);
    EXPECT_EQ(nan, (SRGBComponents{0, 0, 0}));
}

TEST(OKLCH, ValueEquality) {
    EXPECT_EQ((OKLCH{0.5, 0.1, 20}), (OKLCH{0.5, 0.1, 20}));
    EXPECT_NE((OKLCH{0.5, 0.1, 20}), (OKLCH{0.5, 0.1, 21}));
    // Ties the green choice to fixed OKLCH numbers through the palette built from them.
    EXPECT_EQ(KestrePalette{accentOKLCH(AccentChoice::green)}, KestrePalette{(OKLCH{0.756, 0.208, 147.0})});
    // QColor stores alpha in 16 bits, so 0.5 may come back very slightly off.
    EXPECT_NEAR(OKLCH{}.toColor(0.5).alphaF(), 0.5, 1e-4);
}

TEST(Luminance, RelativeLuminanceAndInkRule) {
    EXPECT_DOUBLE_EQ(relativeLuminance(Qt::white), 1.0);
    EXPECT_DOUBLE_EQ(relativeLuminance(Qt::black), 0.0);
    // An invalid QColor has zero colour channels and so counts as black.
    EXPECT_DOUBLE_EQ(relativeLuminance(QColor()), 0.0);
    // Opacity does not matter.
    EXPECT_DOUBLE_EQ(relativeLuminance(QColor(255, 255, 255, 0)), 1.0);

    const QColor blue = colorFromHex(u"#0A84FF");
    const QColor orange = colorFromHex(u"#FF9F0A");
    const QColor green = colorFromHex(u"#30D158");
    EXPECT_NEAR(relativeLuminance(blue), 0.24, 0.01);
    EXPECT_NEAR(relativeLuminance(orange), 0.46, 0.01);
    EXPECT_NEAR(relativeLuminance(green), 0.47, 0.01);
    // Blue at about 0.24 is dark enough for white ink; orange and green, at 0.46 and 0.47, take
    // the dark one.
    EXPECT_EQ(inkForFill(blue), QColor(Qt::white));
    EXPECT_EQ(inkForFill(orange), QColor(0x10, 0x10, 0x14));
    EXPECT_EQ(inkForFill(green), inkOnAccentColor());
    // A grey whose luminance sits just below the threshold gets white text.
    EXPECT_EQ(inkForFill(QColor(178, 178, 178)), QColor(Qt::white));
    // Together with the line above this brackets the threshold: grey 178 has a luminance of about
    // 0.445 and grey 179 about 0.451, so the switch lies between them.
    EXPECT_EQ(inkForFill(QColor(179, 179, 179)), inkOnAccentColor());
}

TEST(Choices, RawValuesRoundTripAndUnknownNamesFail) {
    for (Appearance a : allAppearances) {
        EXPECT_EQ(appearanceFromRaw(rawValue(a)), a);
        // The lookup takes UTF-8 text as well as a QString and must give the same answer for both.
        EXPECT_EQ(appearanceFromRaw(rawValue(a).toStdString()), a);
    }
    for (Skin s : allSkins) {
        EXPECT_EQ(skinFromRaw(rawValue(s)), s);
    }
    for (AccentChoice c : allAccentChoices) {
        EXPECT_EQ(accentChoiceFromRaw(rawValue(c)), c);
    }
    EXPECT_EQ(rawValue(Appearance::system), QStringLiteral("system"));
    EXPECT_EQ(rawValue(Skin::expressive), QStringLiteral("expressive"));
    EXPECT_EQ(rawValue(AccentChoice::purple), QStringLiteral("purple"));
    // Matching is exact: a capital letter, a leading space and an empty text are refused, with
    // nothing trimmed or replaced by a default.
    for (std::string_view bad : {"Dark", "", " dark", "auto"}) {
        EXPECT_FALSE(appearanceFromRaw(bad).has_value()) << bad;
        EXPECT_FALSE(skinFromRaw(bad).has_value()) << bad;
        EXPECT_FALSE(accentChoiceFromRaw(bad).has_value()) << bad;
    }
}

TEST(Choices, AccentColoursByAppearance) {
    struct Case {
        AccentChoice accent;
        const char16_t* light;
        const char16_t* dark;
    };
    const Case cases[] = {
        {AccentChoice::blue, u"#0064D2", u"#0A84FF"},
        {AccentChoice::green, u"#248A3D", u"#30D158"},
        {AccentChoice::orange, u"#C45200", u"#FF9F0A"},
        {AccentChoice::purple, u"#8944AB", u"#BF5AF2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(accentColor(c.accent, Appearance::light), colorFromHex(c.light));
        EXPECT_EQ(accentColor(c.accent, Appearance::dark), colorFromHex(c.dark));
        // The system appearance is not resolved here; it gets the dark shade.
        EXPECT_EQ(accentColor(c.accent, Appearance::system), colorFromHex(c.dark));
    }
}
