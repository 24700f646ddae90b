/*
 * Checks the colours, corner radii and shadows that Theme::make returns for each appearance and
 * skin, then what increased contrast changes on a finished theme. Expected colours are built by
 * small helpers and compared for exact equality, with no tolerance. Where an expectation comes
 * from an OKLCH value or a hex string, it goes through the project's own conversion, so these
 * tests pin which colour a role gets and not the conversion arithmetic.
 */
#include "core/ColorHex.h"
#include "core/Theme.h"

#include <gtest/gtest.h>

using namespace kestrevane;

namespace {

// Channels run from 0 to 255 and `a` from 0 to 1. QColor keeps alpha in 16 bits, so 0.55 is stored
// as 36044; an expectation written with the 8-bit alpha 140 would be stored as 35980 and would not
// compare equal.
QColor rgba(int r, int g, int b, double a) {
    QColor c(r, g, b);
    c.setAlphaF(static_cast<float>(a));
    return c;
}
QColor black(double a) { return rgba(0, 0, 0, a); }
QColor white(double a) { return rgba(255, 255, 255, a); }
QColor hex(const char16_t* t) { return colorFromHex(QStringView(t)); }
// Works on its own copy, so one base colour can serve several expectations with different alphas.
QColor alpha(QColor c, double a) {
    c.setAlphaF(static_cast<float>(a));
    return c;
}

struct Row {
    const char* name;
    // A pointer to member lets a single loop read the same role out of all four themes.
    QColor Theme::*field;
    QColor lightNative, lightExpressive, darkNative, darkExpressive;
};

} // namespace

TEST(Theme, EveryRoleOfTheFourColourSets) {
    const OKLCH base{0.70, 0.15, 200};
    const QColor baseColor = base.toColor();
    // The second accent of the expressive skin is expected at hue 95 in both appearances, although
    // the base passed in has hue 200.
    const QColor acc2Expressive = OKLCH{0.78, 0.12, 95}.toColor();
    const Row rows[] = {
        {"barBg", &Theme::barBg, rgba(250, 250, 252, 0.55), rgba(252, 251, 247, 0.70), rgba(16, 17, 22, 0.52),
         rgba(8, 10, 13, 0.72)},
        {"barTx", &Theme::barTx, hex(u"#1d1d1f"), hex(u"#191c20"), hex(u"#f5f5f7"), hex(u"#eef1f4")},
        {"panel", &Theme::panel, rgba(248, 248, 250, 0.78), rgba(252, 251, 248, 0.94), rgba(27, 28, 33, 0.74),
         rgba(12, 14, 18, 0.90)},
        {"pbrd", &Theme::pbrd, black(0.09), alpha(baseColor, 0.40), white(0.13), alpha(baseColor, 0.38)},
        {"text", &Theme::text, hex(u"#1d1d1f"), hex(u"#191c20"), hex(u"#f5f5f7"), hex(u"#eef1f4")},
        {"sub", &Theme::sub, rgba(60, 60, 67, 0.62), rgba(45, 52, 60, 0.60), rgba(235, 235, 245, 0.62),
         rgba(215, 225, 235, 0.58)},
        {"hair", &Theme::hair, black(0.08), black(0.08), white(0.08), white(0.07)},
        {"tile", &Theme::tile, black(0.05), black(0.045), white(0.055), white(0.045)},
        {"accent", &Theme::accent, hex(u"#8944AB"), baseColor, hex(u"#BF5AF2"), baseColor},
        {"accentSoft", &Theme::accentSoft, QColor(Qt::transparent), QColor(Qt::transparent),
         QColor(Qt::transparent), QColor(Qt::transparent)},
        {"acc2", &Theme::acc2, hex(u"#1e9e47"), acc2Expressive, hex(u"#30D158"), acc2Expressive},
        {"good", &Theme::good, hex(u"#1e9e47"), hex(u"#1e9e47"), hex(u"#30D158"), hex(u"#30D158")},
        {"warn", &Theme::warn, hex(u"#c77700"), hex(u"#c77700"), hex(u"#FF9F0A"), hex(u"#FF9F0A")},
        {"bad", &Theme::bad, hex(u"#d70015"), hex(u"#d70015"), hex(u"#FF453A"), hex(u"#FF453A")},
    };
    // All four calls get the same accent choice and the same base, so the accent row shows which
    // of the two each skin uses: purple for native, the base for expressive.
    const Theme ln = Theme::make(Appearance::light, Skin::native, AccentChoice::purple, base);
    const Theme le = Theme::make(Appearance::light, Skin::expressive, AccentChoice::purple, base);
    const Theme dn = Theme::make(Appearance::dark, Skin::native, AccentChoice::purple, base);
    const Theme de = Theme::make(Appearance::dark, Skin::expressive, AccentChoice::purple, base);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // EXPECT rather than ASSERT keeps the loop going, so one run reports each role that
        // differs, under its name from the trace.
        EXPECT_EQ(ln.*row.field, row.lightNative);
        EXPECT_EQ(le.*row.field, row.lightExpressive);
        EXPECT_EQ(dn.*row.field, row.darkNative);
        EXPECT_EQ(de.*row.field, row.darkExpressive);
    }
    // The radius depends on the skin alone: 12 for native and 16 for expressive, light or dark.
    EXPECT_EQ(ln.radius, 12);
    EXPECT_EQ(dn.radius, 12);
    EXPECT_EQ(le.radius, 16);
    EXPECT_EQ(de.radius, 16);
    for (const Theme* t : {&ln, &le, &dn, &de}) {
        EXPECT_FALSE(t->increasedContrast);
    }

    // The outer parentheses are required: braces do not shield commas from the preprocessor, which
    // would otherwise split the list into extra macro arguments. Native expects two layers for
    // each shadow, expressive one.
    EXPECT_EQ(ln.panelShadow, (ShadowLayers{{black(0.20), 22, 0, 18}, {black(0.08), 4, 0, 2}}));
    EXPECT_EQ(ln.windowShadow, (ShadowLayers{{black(0.20), 40, 0, 30}, {black(0.08), 7, 0, 4}}));
    EXPECT_EQ(le.panelShadow, (ShadowLayers{{alpha(hex(u"#1e1e14"), 0.22), 25, 0, 22}}));
    EXPECT_EQ(le.windowShadow, (ShadowLayers{{alpha(hex(u"#1e1e14"), 0.22), 40, 0, 22}}));
    EXPECT_EQ(dn.panelShadow, (ShadowLayers{{black(0.50), 25, 0, 18}, {black(0.30), 4, 0, 2}}));
    EXPECT_EQ(dn.windowShadow, (ShadowLayers{{black(0.55), 40, 0, 30}, {black(0.30), 7, 0, 4}}));
    EXPECT_EQ(de.panelShadow, (ShadowLayers{{black(0.65), 30, 0, 24}}));
    EXPECT_EQ(de.windowShadow, (ShadowLayers{{black(0.65), 40, 0, 24}}));
}

TEST(Theme, SystemIsTheDarkThemeAndChoicesApplyByRule) {
    for (Skin skin : allSkins) {
        for (AccentChoice accent : allAccentChoices) {
            const Theme system = Theme::make(Appearance::system, skin, accent);
            // No base is passed, so the expressive rounds also compare the fallback colour.
            // Equality alone would still hold if both themes carried some other appearance, hence
            // the separate check that the field reads dark.
            EXPECT_EQ(system, Theme::make(Appearance::dark, skin, accent));
            EXPECT_EQ(system.appearance, Appearance::dark);
        }
    }
    // Native ignores the base; expressive ignores the accent choice.
    EXPECT_EQ(Theme::make(Appearance::light, Skin::native, AccentChoice::green, OKLCH{0.5, 0.1, 10}),
              Theme::make(Appearance::light, Skin::native, AccentChoice::green));
    EXPECT_EQ(Theme::make(Appearance::dark, Skin::expressive, AccentChoice::green, OKLCH{0.5, 0.1, 10}),
              Theme::make(Appearance::dark, Skin::expressive, AccentChoice::orange, OKLCH{0.5, 0.1, 10}));
    // Expressive without a base uses OKLCH (0.72, 0.17, 22).
    const QColor fallback = OKLCH{0.72, 0.17, 22}.toColor();
    const Theme light = Theme::make(Appearance::light, Skin::expressive, AccentChoice::blue);
    const Theme dark = Theme::make(Appearance::dark, Skin::expressive, AccentChoice::blue);
    EXPECT_EQ(light.accent, fallback);
    EXPECT_EQ(light.pbrd, alpha(fallback, 0.40));
    EXPECT_EQ(dark.pbrd, alpha(fallback, 0.38));
}

TEST(Theme, IncreasedContrastReplacesFourColours) {
    Theme light = Theme::make(Appearance::light, Skin::expressive, AccentChoice::blue, OKLCH{0.6, 0.2, 140});
    const Theme before = light;
    light.applyIncreasedContrast();
    EXPECT_TRUE(light.increasedContrast);
    // The expressive border was the base colour at 0.40; with increased contrast it loses that
    // tint and becomes plain black at 0.34.
    EXPECT_EQ(light.pbrd, black(0.34));
    EXPECT_EQ(light.sub, rgba(30, 30, 36, 0.86));
    EXPECT_EQ(light.hair, black(0.22));
    EXPECT_EQ(light.tile, black(0.09));
    // Puts the flag and the four colours back in a copy and compares whole themes, so a further
    // field that takes part in the comparison cannot change unnoticed. A colour newly altered by
    // increased contrast has to be restored here too.
    Theme restored = light;
    restored.increasedContrast = false;
    restored.pbrd = before.pbrd;
    restored.sub = before.sub;
    restored.hair = before.hair;
    restored.tile = before.tile;
    EXPECT_EQ(restored, before); // nothing else changed

    Theme dark = Theme::make(Appearance::dark, Skin::native, AccentChoice::blue);
    dark.applyIncreasedContrast();
    // The dark secondary text keeps its RGB and only rises from alpha 0.62 to 0.84, whereas the
    // light one above also gets a darker RGB.
    EXPECT_EQ(dark.sub, rgba(235, 235, 245, 0.84));
    EXPECT_EQ(dark.hair, white(0.22));
    EXPECT_EQ(dark.pbrd, white(0.36));
    EXPECT_EQ(dark.tile, white(0.10));
}

TEST(Theme, SwitchTrackOffAndFixedColours) {
    Theme light = Theme::make(Appearance::light, Skin::native, AccentChoice::blue);
    EXPECT_EQ(light.switchTrackOff(), black(0.16));
    light.applyIncreasedContrast();
    // The track is worked out from the theme's current state, so the same object answers
    // differently once contrast is raised. Both appearances grow by a factor of 1.7: 0.16 becomes
    // 0.272 and 0.2 becomes 0.34.
    EXPECT_EQ(light.switchTrackOff(), black(0.272));
    Theme dark = Theme::make(Appearance::dark, Skin::native, AccentChoice::blue);
    EXPECT_EQ(dark.switchTrackOff(), white(0.2));
    dark.applyIncreasedContrast();
    EXPECT_EQ(dark.switchTrackOff(), white(0.34));

    // These are called on the class, without a theme, so neither appearance nor skin can affect
    // them. The three neutrals share one RGB and differ only in alpha.
    EXPECT_EQ(Theme::inkOnAccent(), hex(u"#101014"));
    EXPECT_EQ(Theme::neutralStrong(), rgba(128, 128, 145, 0.25));
    EXPECT_EQ(Theme::neutralMedium(), rgba(128, 128, 145, 0.14));
    EXPECT_EQ(Theme::neutralSoft(), rgba(128, 128, 145, 0.10));
}

TEST(Theme, EnvironmentDefault) {
    const Theme& t = Theme::environmentDefault();
    EXPECT_EQ(t.appearance, Appearance::dark);
    EXPECT_EQ(t.skin, Skin::native);
    EXPECT_EQ(t.accent, hex(u"#0A84FF"));
    // Here accentSoft has a colour of its own, while the purple accent above leaves it transparent
    // in all four sets.
    EXPECT_EQ(t.accentSoft, (OKLCH{0.86, 0.10712, 255.5}.toColor()));
    EXPECT_FALSE(t.increasedContrast);
}
