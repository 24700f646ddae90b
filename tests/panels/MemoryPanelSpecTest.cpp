// The memory panel's MetricSpec from the two fixture machines, the swapping rule and the meters
// against the total.
#include "PanelFixtureStores.h"

#include "panels/DefaultTheme.h"
#include "panels/MemoryPanelSpec.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kestrevane;
using panelfixtures::Machine;

namespace {

// Both notes carry their own leading punctuation or space because they are appended straight after
// the level word: "warning" + ". The chart shows…" + " Swapping now…".
const QString pressureNote = QStringLiteral(". The chart shows pressure: memory the system does not count as available.");
const QString swappingNote = QStringLiteral(" Swapping now: apps are waiting on swap for memory.");

} // namespace

TEST(MemoryPanelSpec, LaptopShowsKindsPressureSwapAndTopApps) {
    const MemSnapshot mem = panelfixtures::memOf(Machine::laptop);
    const MetricSpec spec = memoryPanelSpec(mem, theme);
    EXPECT_EQ(spec.big, QStringLiteral("9.9"));
    EXPECT_EQ(spec.unit, QStringLiteral("GB used"));
    EXPECT_EQ(spec.sub, QStringLiteral("pressure 64%"));
    EXPECT_EQ(spec.status, QStringLiteral("16 GB total"));
    // Meters are worked out from the unrounded sizes, not from the text beside them: with a total
    // of 16, app memory gives 6.84 / 16 * 100 = 42.75, while the row reads 6.8 GB.
    const auto share = [&](double gb) { return gb / mem.totalGB * 100; };
    // Only the kinds of memory in use and the apps have a meter. Cached files, swap and the rates
    // are not shown as shares of the total, so they have neither a percentage nor a colour.
    const std::vector<RowSpec> rows{
        {QStringLiteral("App memory"), QStringLiteral("6.8 GB"), share(6.84), theme.accent},
        {QStringLiteral("Kernel"), QStringLiteral("2.5 GB"), share(2.47), theme.acc2},
        {QStringLiteral("Compressed (zswap)"), QStringLiteral("0.6 GB"), share(0.61), theme.warn},
        {QStringLiteral("Cached files"), QStringLiteral("4.1 GB"), std::nullopt, std::nullopt},
        {QStringLiteral("Swap used"), QStringLiteral("1.3 GB"), std::nullopt, std::nullopt},
        {QStringLiteral("Swap activity"), QStringLiteral("in 13 KB/s · out 0 KB/s"), std::nullopt, std::nullopt},
        {QStringLiteral("Paging"), QStringLiteral("in 2.5 MB/s · out 380 KB/s"), std::nullopt, std::nullopt},
        {QStringLiteral("firefox"), QStringLiteral("2.9 GB"), share(2.93), theme.accent},
        {QStringLiteral("code"), QStringLiteral("1.4 GB"), share(1.41), theme.accent},
        {QStringLiteral("gnome-shell"), QStringLiteral("0.4 GB"), share(0.38), theme.accent},
    };
    EXPECT_EQ(spec.rows, rows);
    // The break holds the index of the first row below the header: rows 0 to 6 describe memory,
    // and firefox is row 7.
    EXPECT_EQ(spec.sectionBreak, (SectionBreak{7, QStringLiteral("Top apps · memory footprint")}));
    const std::vector<TileSpec> tiles{
        {QStringLiteral("Used"), QStringLiteral("9.9 GB"), QStringLiteral("of 16 GB")},
        {QStringLiteral("Pressure"), QStringLiteral("64%"), QStringLiteral("warning")},
        {QStringLiteral("Swap"), QStringLiteral("1.3 GB"), QStringLiteral("swapping now")},
        {QStringLiteral("Cached"), QStringLiteral("4.1 GB"), QStringLiteral("files")},
    };
    EXPECT_EQ(spec.tiles, tiles);
    EXPECT_EQ(spec.footnote, QStringLiteral("Memory pressure — warning") + pressureNote + swappingNote);
    EXPECT_EQ(spec.fmt(63.5), QStringLiteral("64%"));
}

TEST(MemoryPanelSpec, UnreadStatisticsShowNoMetersAndAnUnavailableLevel) {
    const MetricSpec spec = memoryPanelSpec(panelfixtures::memOf(Machine::unavailable), theme);
    EXPECT_EQ(spec.big, QStringLiteral("0.0"));
    EXPECT_EQ(spec.sub, QStringLiteral("pressure —"));
    EXPECT_EQ(spec.status, QStringLiteral("Memory"));
    // This has to be an ASSERT, since rows 4 and 5 are indexed below and a shorter list would be
    // read past its end. With no compressed row and no app rows, those two are swap activity and
    // paging.
    ASSERT_EQ(spec.rows.size(), 6u); // nothing in a zswap pool: no compressed row
    for (const RowSpec& row : spec.rows) {
        EXPECT_FALSE(row.pct.has_value()) << row.label.toStdString();
    }
    // Rates that were not read give a dash, whereas the sizes in the tiles below fall back to 0.0
    // GB.
    EXPECT_EQ(spec.rows[4].value, QStringLiteral("—"));
    EXPECT_EQ(spec.rows[5].value, QStringLiteral("—"));
    EXPECT_FALSE(spec.sectionBreak.has_value());
    const std::vector<TileSpec> tiles{
        {QStringLiteral("Used"), QStringLiteral("0.0 GB"), QStringLiteral("used")},
        {QStringLiteral("Pressure"), QStringLiteral("—"), QStringLiteral("unavailable")},
        {QStringLiteral("Swap"), QStringLiteral("0.0 GB"), QStringLiteral("—")}, // unread: not "no swap"
        {QStringLiteral("Cached"), QStringLiteral("0.0 GB"), QStringLiteral("files")},
    };
    EXPECT_EQ(spec.tiles, tiles);
    EXPECT_EQ(spec.footnote, QStringLiteral("Memory pressure — unavailable") + pressureNote);
}

// Each rate is held against the threshold by itself and the two are never added: 500 in and 999
// out make 1499 together, yet that is not swapping. The limit is inclusive, so 1000 counts.
TEST(MemoryPanelSpec, SwappingNeedsOneThousandBytesPerSecondEitherWay) {
    // The activity text needs both rates, but the swapping flag needs only one that is high
    // enough. An absent rate therefore gives a dash even when the other proves swapping, and
    // "None" appears only when both were read and are low.
    const struct {
        std::optional<double> in;
        std::optional<double> out;
        bool swapping;
        const char* activity;
    } cases[] = {
        {std::nullopt, 999, false, "—"},
        {std::nullopt, 1000, true, "—"}, // one rate absent: swapping, but no activity text
        {std::nullopt, 5000, true, "—"},
        {500, 999, false, "None"},
        {0, 1000, true, "in 0 KB/s · out 1 KB/s"},
        {2000, std::nullopt, true, "—"},
        {std::nullopt, std::nullopt, false, "—"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.activity);
        MemSnapshot mem = panelfixtures::memOf(Machine::laptop);
        mem.swapInRate = c.in;
        mem.swapOutRate = c.out;
        EXPECT_EQ(isSwappingNow(mem), c.swapping);
        const MetricSpec spec = memoryPanelSpec(mem, theme);
        // Swap activity is row 5 here because the laptop holds compressed memory; on the
        // unavailable machine, without that row, it is row 4.
        EXPECT_EQ(spec.rows[5].value, QString::fromUtf8(c.activity));
        // The swap tile has one line for two facts, and current swapping wins over the size of the
        // swap.
        EXPECT_EQ(spec.tiles[2].sub, c.swapping ? QStringLiteral("swapping now") : QStringLiteral("of 4.0 GB"));
        EXPECT_EQ(spec.footnote.endsWith(swappingNote), c.swapping);
    }
}

TEST(MemoryPanelSpec, SwapTileSaysHowMuchSwapThereIsOrThatThereIsNone) {
    // Whether the statistics were read is decided before the total is looked at. A total of 0 or
    // NaN means "no swap" only when they were read; otherwise the same 0 gives a dash.
    const struct {
        double total;
        bool read;
        const char* sub;
    } cases[] = {
        {8, true, "of 8.0 GB"},
        {0.5, true, "of 0.5 GB"},
        {0, true, "no swap"},
        {std::nan(""), true, "no swap"},
        {0, false, "—"}, // statistics not read: nothing is claimed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sub);
        MemSnapshot mem = panelfixtures::memOf(Machine::laptop);
        // The laptop fixture is swapping, and "swapping now" would hide the text under test, so
        // both rates are set to zero.
        mem.swapInRate = mem.swapOutRate = 0;
        mem.swapTotalGB = c.total;
        mem.pressureAvailable = c.read;
        EXPECT_EQ(memoryPanelSpec(mem, theme).tiles[2].sub, QString::fromUtf8(c.sub));
    }
}

TEST(MemoryPanelSpec, LevelsRoundingAndSizesThatAreNotNumbers) {
    MemSnapshot mem;
    // Without this flag the level would read "unavailable" whatever pressureLevel holds.
    mem.pressureAvailable = true;
    mem.totalGB = 16;
    for (const auto& [level, text] : {std::pair{MemoryPressureLevel::normal, "normal"},
                                      std::pair{MemoryPressureLevel::warning, "warning"},
                                      std::pair{MemoryPressureLevel::critical, "critical"}}) {
        mem.pressureLevel = level;
        const MetricSpec spec = memoryPanelSpec(mem, theme);
        EXPECT_EQ(spec.tiles[1].sub, QString::fromUtf8(text));
        // The closing full stop makes the match cover the whole level word; it is the first
        // character of pressureNote.
        EXPECT_TRUE(spec.footnote.startsWith(QStringLiteral("Memory pressure — ") + QString::fromUtf8(text) + '.'));
    }
    // 42.5 tells the rounding rules apart: halves to even would give 42, not 43. The total of 15.5
    // becomes 16 under either rule, in the status and the tile alike.
    mem.pressurePct = 42.5; // whole percent, halves away from zero
    mem.totalGB = 15.5;
    MetricSpec spec = memoryPanelSpec(mem, theme);
    EXPECT_EQ(spec.sub, QStringLiteral("pressure 43%"));
    EXPECT_EQ(spec.status, QStringLiteral("16 GB total"));
    EXPECT_EQ(spec.tiles[0].sub, QStringLiteral("of 16 GB"));

    mem.pressurePct = std::nan("");
    mem.appGB = std::nan("");
    // One decimal place would turn -0.01 into "-0.0", so the sign has to be dropped as well as the
    // digits.
    mem.usedGB = -0.01;
    spec = memoryPanelSpec(mem, theme);
    EXPECT_EQ(spec.sub, QStringLiteral("pressure —"));
    // A size that is not a number loses its text and its meter, but the row stays in place and
    // keeps its colour.
    EXPECT_EQ(spec.rows[0], (RowSpec{QStringLiteral("App memory"), QStringLiteral("—"), std::nullopt, theme.accent}));
    EXPECT_EQ(spec.big, QStringLiteral("0.0")); // never "-0.0"
}

// Linux compresses memory only in the zswap pool: without memory in it there is no compressed row,
// and the top apps' header moves up with the rows.
TEST(MemoryPanelSpec, CompressedRowOnlyWhileZswapHoldsMemory) {
    for (const double zswap : {0.0, 0.25}) {
        MemSnapshot mem = panelfixtures::memOf(Machine::laptop);
        mem.compressedGB = zswap;
        const MetricSpec spec = memoryPanelSpec(mem, theme);
        QStringList labels;
        for (const RowSpec& row : spec.rows) {
            labels << row.label;
        }
        const QStringList kinds{QStringLiteral("App memory"), QStringLiteral("Kernel")};
        const QStringList rest{QStringLiteral("Cached files"), QStringLiteral("Swap used"),
                               QStringLiteral("Swap activity"), QStringLiteral("Paging")};
        // This gives 6 labels with an empty pool and 7 with 0.25 GB in it. The same count then
        // serves as the expected index of the section break.
        const QStringList expected = kinds + (zswap > 0 ? QStringList{QStringLiteral("Compressed (zswap)")}
                                                        : QStringList{}) + rest;
        // Only the leading labels are compared, because the app rows follow them in the same list.
        EXPECT_EQ(labels.mid(0, static_cast<int>(expected.size())), expected) << zswap;
        ASSERT_TRUE(spec.sectionBreak.has_value());
        EXPECT_EQ(spec.sectionBreak->before, static_cast<int>(expected.size())) << zswap;
        // Looking up the row through the break itself proves that the header still stands directly
        // above the first app, at index 6 or 7.
        EXPECT_EQ(spec.rows[static_cast<std::size_t>(spec.sectionBreak->before)].label, QStringLiteral("firefox"));
    }
}
