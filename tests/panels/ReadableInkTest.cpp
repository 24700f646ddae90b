// The panels' small secondary texts read at 4.5:1 or better in every theme, keeping the theme's
// own colour and its opacity wherever that already suffices.
#include "panels/ReadableInk.h"

#include "theme/Chrome.h"

#include <gtest/gtest.h>

using namespace kestrevane;

TEST(ReadableInk, ContrastOfKnownPairs) {
    EXPECT_NEAR(contrastOver(Qt::black, Qt::white), 21, 1e-9);
    EXPECT_NEAR(contrastOver(QColor(0, 0, 0, 0), Qt::white), 1, 1e-9); // nothing laid over
    EXPECT_NEAR(contrastOver(QColor(118, 118, 118), Qt::white), 4.54, 0.01);
    EXPECT_EQ(laidOver(QColor(0, 0, 0, 128), Qt::white).rgb(), QColor(127, 127, 127).rgb());
}

TEST(ReadableInk, RaisesOnlyTheOpacityAndOnlyWhereNeeded) {
    // Already readable: unchanged. Too faint: the same colour, just opaque enough.
    const QColor readable(0, 0, 0, 200);
    EXPECT_EQ(readableInk(readable, Qt::white), readable);
    const QColor faint(60, 60, 67, 100);
    const QColor raised = readableInk(faint, QColor(242, 242, 245));
    EXPECT_EQ(raised.rgb() & 0xffffff, faint.rgb() & 0xffffff);
    EXPECT_GE(contrastOver(raised, QColor(242, 242, 245)), 4.5);
    QColor lessOpaque = raised;
    lessOpaque.setAlphaF(raised.alphaF() - 0.02f);
    EXPECT_LT(contrastOver(lessOpaque, QColor(242, 242, 245)), 4.5); // no more opaque than it must be
    // A colour that can't reach the ratio at all ends fully opaque.
    EXPECT_EQ(readableInk(QColor(200, 200, 200, 50), Qt::white).alpha(), 255);
}

TEST(ReadableInk, FootnotesNotesAndCardTextsInEveryTheme) {
    struct Case {
        Appearance appearance;
        Skin skin;
    };
    const Case cases[] = {
        {Appearance::light, Skin::native},
        {Appearance::light, Skin::expressive},
        {Appearance::dark, Skin::native},
        {Appearance::dark, Skin::expressive},
    };
    for (const Case& c : cases) {
        const Theme theme = Theme::make(c.appearance, c.skin, AccentChoice::blue);
        SCOPED_TRACE(std::string(c.appearance == Appearance::light ? "light " : "dark ") +
                     (c.skin == Skin::native ? "native" : "expressive"));
        const struct {
            const char* what;
            QColor ink;
            QColor backdrop;
        } texts[] = {
            {"footnote", smallSecondaryInk(theme, 0.8), chromeBackground(theme)},
            {"note", smallSecondaryInk(theme), chromeBackground(theme)},
            {"card sub-text", smallSecondaryInk(theme, 1, tileBackdrop(theme)), tileBackdrop(theme)},
        };
        for (const auto& text : texts) {
            SCOPED_TRACE(text.what);
            EXPECT_GE(contrastOver(text.ink, text.backdrop), 4.5);
            EXPECT_EQ(text.ink.rgb() & 0xffffff, theme.sub.rgb() & 0xffffff); // the theme's colour
            EXPECT_GE(text.ink.alphaF(), theme.sub.alphaF() * 0.8f - 0.001f);
        }
        // The dark themes keep the theme's own opacity for notes and cards.
        if (c.appearance == Appearance::dark) {
            EXPECT_EQ(smallSecondaryInk(theme), theme.sub);
            EXPECT_EQ(smallSecondaryInk(theme, 1, tileBackdrop(theme)), theme.sub);
        } else {
            EXPECT_GT(smallSecondaryInk(theme).alphaF(), theme.sub.alphaF());
        }
    }
}
