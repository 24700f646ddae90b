// The stage's geometry with hand-picked widths: natural width and scale, slots with and without a
// gap, the drop index under the pointer, the hint and the accessibility moves.
#include "editor/StageGeometry.h"

#include <gtest/gtest.h>

using namespace kestrevane;
using namespace kestrevane::stage;
using M = ModuleID;

namespace {

// app 25, cpu 60, mem 50, clk 80, every other module 40.
ItemWidths widths() {
    ItemWidths w;
    w.fill(40);
    w[static_cast<std::size_t>(ordinal(M::app))] = 25;
    w[static_cast<std::size_t>(ordinal(M::cpu))] = 60;
    w[static_cast<std::size_t>(ordinal(M::mem))] = 50;
    w[static_cast<std::size_t>(ordinal(M::clk))] = 80;
    return w;
}

const std::vector<ModuleID> abc{M::cpu, M::mem, M::clk};

EditorDrag dragOf(ModuleID module, QPointF at, EditorDrag::Source source = EditorDrag::Source::bar) {
    return EditorDrag{module, source, at};
}

} // namespace

TEST(StageGeometry, NaturalWidthAndScale) {
    const ItemWidths w = widths();
    // app + 6, three items + 1 each, and room for the widest missing module (40) + 1.
    EXPECT_DOUBLE_EQ(naturalBarWidth(abc, w), 31 + 61 + 51 + 81 + 41);
    // An empty bar: app + 6 and the widest module of the default order (clk, 80) + 1.
    EXPECT_DOUBLE_EQ(naturalBarWidth({}, w), 31 + 81);
    // Every module visible: no allowance.
    EXPECT_DOUBLE_EQ(naturalBarWidth(defaultModuleOrder(), w), 31 + 61 + 51 + 81 + 13 * 41);

    struct Case {
        double stage, natural, scale;
    };
    for (const Case& c : std::vector<Case>{{300, 600, 0.55}, {900, 500, 1}, {574, 800, 0.625}, {100, 200, 0.8},
                                           {500, 0, 1}}) {
        EXPECT_DOUBLE_EQ(previewScale(c.stage, c.natural), c.scale) << c.stage << " " << c.natural;
    }
}

TEST(StageGeometry, SlotsWithAndWithoutAGap) {
    const ItemWidths w = widths();
    const BarSlots idle = barSlots(abc, w, std::nullopt, std::nullopt);
    EXPECT_EQ(idle.lefts, (std::map<ModuleID, double>{{M::cpu, 29}, {M::mem, 90}, {M::clk, 141}}));
    EXPECT_FALSE(idle.gapOpen);
    EXPECT_DOUBLE_EQ(idle.rowWidth, 141 + 80 + 3);

    struct Case {
        const char* name;
        EditorDrag drag;
        std::optional<int> drop;
        std::map<ModuleID, double> lefts;
        bool gap;
        double gapEdge;
        double rowWidth;
    };
    const std::vector<Case> cases{
        // cpu lifted out of the bar and held over mem's place: mem, gap (60 + 1), clk.
        {"bar drag at 1", dragOf(M::cpu, {}), 1, {{M::mem, 29}, {M::clk, 141}}, true, 80, 141 + 80 + 3},
        {"bar drag outside", dragOf(M::cpu, {}), std::nullopt, {{M::mem, 29}, {M::clk, 80}}, false, 0, 80 + 80 + 3},
        // a new module (fan, 40) from the palette: the gap opens before cpu, or after clk.
        {"palette at 0", dragOf(M::fan, {}, EditorDrag::Source::palette), 0,
         {{M::cpu, 70}, {M::mem, 131}, {M::clk, 182}}, true, 29, 182 + 80 + 3},
        {"palette at end", dragOf(M::fan, {}, EditorDrag::Source::palette), 3,
         {{M::cpu, 29}, {M::mem, 90}, {M::clk, 141}}, true, 222, 222 + 40 + 3},
    };
    for (const Case& c : cases) {
        const BarSlots got = barSlots(abc, w, c.drag, c.drop);
        EXPECT_EQ(got.lefts, c.lefts) << c.name;
        EXPECT_EQ(got.gapOpen, c.gap) << c.name;
        EXPECT_DOUBLE_EQ(got.gapEdge, c.gapEdge) << c.name;
        EXPECT_DOUBLE_EQ(got.rowWidth, c.rowWidth) << c.name;
    }
}

TEST(StageGeometry, DropIndexUnderThePointer) {
    const ItemWidths w = widths();
    const QRectF stage(100, 50, 500, 70);
    // The row lies against the controls glyph: right edge 600 − 38 = 562.
    const QRectF row = rowFrame(stage, 224, 1);
    EXPECT_DOUBLE_EQ(row.right(), 562);
    EXPECT_DOUBLE_EQ(row.top(), 50 + 2);

    // Dragging cpu: the gap-free row [mem, clk] is 25 + 6 + 51 + 81 = 163 wide, so its left edge
    // is at 399; mem's middle at 399 + 29 + 25 = 453, clk's at 399 + 80 + 40 = 519.
    struct Case {
        const char* name;
        QPointF at;
        std::optional<int> index;
    };
    const std::vector<Case> cases{
        {"left of mem's middle", {452, 60}, 0},
        {"past mem's middle", {454, 60}, 1},
        {"past clk's middle", {520, 60}, 2},
        {"far left on the stage", {110, 60}, 0},
        {"in the margin below", {300, 50 + 70 + 14}, 0},
        {"below the margin", {300, 50 + 70 + 15}, std::nullopt},
        {"beside the margin", {100 - 13, 60}, std::nullopt},
        {"right margin", {611, 60}, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dropIndex(abc, w, dragOf(M::cpu, c.at), stage, row, 1), c.index) << c.name;
    }
    EXPECT_EQ(dropIndex(abc, w, std::nullopt, stage, row, 1), std::nullopt);

    // At scale 0.8 the row is measured from the same right edge: mem's middle at 562 − 163·0.8 + 54·0.8.
    const double memMiddle = 562 - 163 * 0.8 + 54 * 0.8;
    EXPECT_EQ(dropIndex(abc, w, dragOf(M::cpu, {memMiddle - 1, 60}), stage, row, 0.8), 0);
    EXPECT_EQ(dropIndex(abc, w, dragOf(M::cpu, {memMiddle + 1, 60}), stage, row, 0.8), 1);
}

TEST(StageGeometry, HintsAndMoves) {
    const auto bar = dragOf(M::cpu, {});
    const auto palette = dragOf(M::cpu, {}, EditorDrag::Source::palette);
    EXPECT_EQ(stageHint(std::nullopt, std::nullopt, false), StageHint::empty);
    EXPECT_EQ(stageHint(std::nullopt, std::nullopt, true), StageHint::idle);
    EXPECT_EQ(stageHint(bar, 1, true), StageHint::releaseToPlace);
    EXPECT_EQ(stageHint(palette, 0, true), StageHint::releaseToPlace);
    EXPECT_EQ(stageHint(bar, std::nullopt, true), StageHint::releaseToRemove);
    EXPECT_EQ(stageHint(palette, std::nullopt, true), StageHint::dropAbove);

    EXPECT_EQ(moveTarget(abc, M::cpu, -1), 0);
    EXPECT_EQ(moveTarget(abc, M::clk, 1), 2);
    EXPECT_EQ(moveTarget(abc, M::cpu, 1), 1);
    EXPECT_EQ(moveTarget(abc, M::fan, 1), std::nullopt);
}
