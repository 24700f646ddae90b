/*
 * Pins the sizes and positions computed by the theme's drawing and layout helpers. They are called
 * as plain functions and compared with numbers worked out by hand; only the card grid is also run
 * as a real layout, with labels in a host widget. Many cases sit at a limit: a charge out of
 * range, fewer cards than columns, a width smaller than the spacing, or text too wide for its
 * tile. The tests share no state.
 */
#include "theme/EqualCardGrid.h"
#include "theme/GlyphGeometry.h"
#include "theme/SegmentedControl.h"
#include "theme/Chip.h"
#include "theme/Dot.h"
#include "theme/SectionHeader.h"
#include "theme/StatTile.h"

#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kestrevane;

TEST(GlyphGeometry, BatteryOutlineTerminalAndLevel) {
    const BatteryGlyphGeometry g = batteryGlyphGeometry(50, 24, 12);
    // The cap is 8 % of the width: 24 × 0.08 = 1.92. It ends half a pixel before the right edge,
    // at x = 24 − 0.5 − 1.92 = 21.58. The body runs from 0.5 to half a pixel before the cap, so it
    // is 21.08 − 0.5 = 20.58 wide. The level may fill that less 3, and half of 17.58 is 8.79.
    EXPECT_NEAR(g.terminal.width(), 1.92, 1e-9);
    EXPECT_NEAR(g.terminal.x(), 21.58, 1e-9);
    EXPECT_NEAR(g.body.width(), 20.58, 1e-9);
    EXPECT_NEAR(g.level.width(), 8.79, 1e-9);
    EXPECT_EQ(g.body.topLeft(), QPointF(0.5, 0.5));
    EXPECT_EQ(g.body.height(), 11);
    EXPECT_NEAR(g.terminal.y(), 3.84, 1e-9);
    EXPECT_NEAR(g.terminal.height(), 4.32, 1e-9);
    EXPECT_EQ(g.level.topLeft(), QPointF(1.5, 1.75));
    EXPECT_EQ(g.level.height(), 8.5);
    EXPECT_EQ(g.bodyRadius, 2.5);
    EXPECT_NEAR(g.levelRadius, 1.5, 1e-9);

    struct Case {
        double charge;
        double levelWidth;
    };
    const double full = 20.58 - 3;
    // Charges are clamped to 0–100, but a value that is not finite counts as empty: infinity gives
    // 0, not a full battery.
    for (const Case& c : {Case{0, 0}, Case{-20, 0}, Case{150, full}, Case{100, full},
                          Case{std::numeric_limits<double>::quiet_NaN(), 0},
                          Case{std::numeric_limits<double>::infinity(), 0}}) {
        EXPECT_NEAR(batteryGlyphGeometry(c.charge, 24, 12).level.width(), c.levelWidth, 1e-9) << c.charge;
    }
    // A tiny glyph keeps its cap at 1.5 and never gets a negative level.
    const BatteryGlyphGeometry tiny = batteryGlyphGeometry(80, 4, 3);
    // 8 % of 4 would be 0.32, so the minimum of 1.5 applies. That leaves a body 1 wide, and 1 − 3
    // is clamped to 0. The level's height has a minimum of 1.
    EXPECT_EQ(tiny.terminal.width(), 1.5);
    EXPECT_EQ(tiny.level.width(), 0);
    EXPECT_EQ(tiny.level.height(), 1);
}

TEST(GlyphGeometry, EqualiserBars) {
    // With the first flag false the bars rest at fixed heights, whatever the second flag and the
    // time. With both true they stand still 3 higher.
    EXPECT_EQ(eqBarHeights(false, false, 123.4), (std::array<double, 3>{4, 8, 5}));
    EXPECT_EQ(eqBarHeights(false, true, 123.4), (std::array<double, 3>{4, 8, 5}));
    EXPECT_EQ(eqBarHeights(true, true, 123.4), (std::array<double, 3>{7, 11, 8}));
    const auto atZero = eqBarHeights(true, false, 0);
    EXPECT_DOUBLE_EQ(atZero[0], 8);
    // Moving bars swing between 4 and 12 on a sine, each 1.8 radians ahead of the one before; at
    // time 0 the first is at the midpoint, 8.
    EXPECT_DOUBLE_EQ(atZero[1], 4 + 8 * (std::sin(1.8) + 1) / 2);
    EXPECT_DOUBLE_EQ(atZero[2], 4 + 8 * (std::sin(3.6) + 1) / 2);
    for (double t = 0; t < 3; t += 0.05) {
        for (double h : eqBarHeights(true, false, t)) {
            EXPECT_GE(h, 4);
            EXPECT_LE(h, 12);
        }
    }
    const auto rects = eqBarRects({4, 8, 5});
    // Bars stand on a baseline at 12, so y is 12 minus the height. They are 2.5 wide with gaps of
    // 2, which makes 11.5, centred in 12 by starting at 0.25.
    EXPECT_EQ(rects[0], QRectF(0.25, 8, 2.5, 4));
    EXPECT_EQ(rects[1], QRectF(4.75, 4, 2.5, 8));
    EXPECT_EQ(rects[2], QRectF(9.25, 7, 2.5, 5));
}

TEST(EqualCardGrid, ShapeAndCells) {
    struct Case {
        int cards;
        std::optional<int> columns;
        GridShape shape;
    };
    // Shapes are columns, then rows. Seven cards in 3 columns need 3 rows; no column count puts
    // all cards in one row; 0 or less becomes 1 column; and 6 columns for 2 cards shrink to 2.
    const Case cases[] = {
        {7, 3, {3, 3}}, {4, std::nullopt, {4, 1}}, {4, 0, {1, 4}}, {4, -2, {1, 4}}, {2, 6, {2, 1}}, {0, 3, {0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(equalGridShape(c.cards, c.columns), c.shape) << c.cards;
    }
    // Each column is (320 − 2 × 10) / 3 = 100 wide and each row (140 − 2 × 10) / 3 = 40 high. The
    // third cell starts at 5 + 2 × 110 = 225.
    const auto cells = equalGridCells(7, 3, 10, QRectF(5, 5, 320, 140));
    ASSERT_EQ(cells.size(), 7u);
    EXPECT_EQ(cells[0], QRectF(5, 5, 100, 40));
    EXPECT_EQ(cells[2], QRectF(225, 5, 100, 40));
    EXPECT_EQ(cells[6], QRectF(5, 105, 100, 40)); // alone in the first column, as wide as the rest
    const auto two = equalGridCells(2, 6, 8, QRectF(0, 0, 208, 30));
    EXPECT_EQ(two[1], QRectF(108, 0, 100, 30));
    // Too narrow for the spacing: zero-width columns, never negative.
    EXPECT_EQ(equalGridCells(3, std::nullopt, 10, QRectF(0, 0, 5, 5))[2].width(), 0);
    EXPECT_TRUE(equalGridCells(0, 2, 4, QRectF(0, 0, 100, 100)).empty());
}

TEST(EqualCardGrid, RowsTakeTheTallestCard) {
    QWidget host;
    auto* grid = new EqualCardGrid(2, 6, &host);
    QList<QLabel*> labels;
    for (const char* text : {"one", "two", "a card whose text wraps over several lines at this width", "four"}) {
        auto* label = new QLabel(QString::fromLatin1(text));
        label->setWordWrap(true);
        grid->addWidget(label);
        labels.append(label);
    }
    // A width of 206 less the spacing of 6 leaves two columns of 100, the width used to measure
    // the labels below. Both rows take the height of the wrapped label, even the first, which
    // holds only short text.
    const int height = grid->heightForWidth(206);
    EXPECT_GT(labels[2]->heightForWidth(100), labels[0]->heightForWidth(100));
    EXPECT_EQ(height, 2 * labels[2]->heightForWidth(100) + 6);
    grid->setGeometry(QRect(0, 0, 206, height));
    for (QLabel* label : labels) {
        EXPECT_EQ(label->geometry().size(), labels[0]->geometry().size());
    }
    EXPECT_EQ(labels[3]->geometry().topLeft(), QPoint(106, labels[2]->height() + 6));

    // Without a proposed width the grid asks for columns as wide as the widest card.
    EqualCardGrid empty(3, 4);
    EXPECT_EQ(empty.sizeHint(), QSize(0, 0));
}

TEST(Tiles, FigureFittingAndAccessibleValue) {
    // Builds a measuring function for text that is `natural` wide at size 20 and scales linearly.
    const auto proportional = [](double natural) { return [natural](double size) { return natural * size / 20; }; };
    EXPECT_EQ(fittedFigureSize(proportional(50), 100, 20), 20);
    // 20 × 100 / 125 = 16 fits exactly. For 400 the same sum gives 5, below the floor of 0.65 × 20
    // = 13.
    EXPECT_DOUBLE_EQ(fittedFigureSize(proportional(125), 100, 20), 16);
    EXPECT_DOUBLE_EQ(fittedFigureSize(proportional(400), 100, 20), 13); // 65 % at most, then truncation
    // Text a little wider than its size says (hinted advances) is stepped down until it fits.
    const auto hinted = [](double size) { return 6.5 * size + 2; };
    // At size 20 this text is 132 wide. Plain scaling gives about 15.15, where it still measures
    // about 100.5, so a further step down is needed; the lower bound keeps that step small.
    const double fitted = fittedFigureSize(hinted, 100, 20);
    EXPECT_LE(hinted(fitted), 100);
    EXPECT_GT(fitted, 14.5);
    // A blank or absent second part adds no comma; otherwise it is trimmed before being joined.
    EXPECT_EQ(statTileAccessibleValue(QStringLiteral("42 %"), QStringLiteral("   ")), QStringLiteral("42 %"));
    EXPECT_EQ(statTileAccessibleValue(QStringLiteral("42 %"), std::nullopt), QStringLiteral("42 %"));
    EXPECT_EQ(statTileAccessibleValue(QStringLiteral("42 %"), QStringLiteral(" of 8 GB ")),
              QStringLiteral("42 %, of 8 GB"));
}

TEST(SegmentedControl, SegmentFrames) {
    const auto rects = segmentRects({20, 30}, 8, 18);
    ASSERT_EQ(rects.size(), 2u);
    // Each segment is its text plus 8 on both sides: 20 + 16 = 36 and 30 + 16 = 46. With a margin
    // and gap of 2, the second starts at 2 + 36 + 2 = 40.
    EXPECT_EQ(rects[0], QRectF(2, 2, 36, 18));
    EXPECT_EQ(rects[1], QRectF(40, 2, 46, 18));
}
