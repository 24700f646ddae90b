// The disk panel's MetricSpec from the two fixture machines, its colour thresholds, rate units and the
// other volumes' rows.
#include "PanelFixtureStores.h"

#include "panels/DefaultTheme.h"
#include "panels/DiskPanelSpec.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kestrevane;
using panelfixtures::Machine;

namespace {

// Checks the spec that diskPanelSpec builds from a DiskSnapshot and a theme, field by field, with
// no widget involved. The first two tests compare whole specs for a machine with readings and for
// one without. The other two start from the laptop snapshot and overwrite single fields,
// rebuilding the spec after each change, so the order of the assignments matters. Throughout, the
// first five rows are fixed and the other volumes follow them.
const QString physicalNote = QStringLiteral(" · Activity counts physical disks, not loop devices.");

} // namespace

// 322.76 of 494.38 GB is about 65.3 %, which the headline rounds to 65. The same share reaches the
// Used row unrounded as its meter value.
TEST(DiskPanelSpec, LaptopShowsCapacityThroughputAndOtherVolumes) {
    const DiskSnapshot disk = panelfixtures::diskOf(Machine::laptop);
    const MetricSpec spec = diskPanelSpec(disk, theme);
    EXPECT_EQ(spec.big, QStringLiteral("65"));
    EXPECT_EQ(spec.unit, QStringLiteral("% used"));
    EXPECT_EQ(spec.sub, QStringLiteral("171.62 GB available"));
    EXPECT_EQ(spec.status, QStringLiteral("Root · 494.38 GB"));
    // Three volumes land on three colours: Backup is about 96.9 % used and bad, data about 85.02 %
    // and warn, SDCARD about 37 % and accentSoft. The Used row takes accent where a volume row
    // takes accentSoft.
    const std::vector<RowSpec> rows{
        {QStringLiteral("Read"), QStringLiteral("48.6 MB/s"), std::nullopt, std::nullopt},
        {QStringLiteral("Write"), QStringLiteral("1.20 GB/s"), std::nullopt, std::nullopt},
        {QStringLiteral("Used"), QStringLiteral("322.76 GB"), disk.usedPct, theme.accent},
        {QStringLiteral("Available"), QStringLiteral("171.62 GB"), std::nullopt, std::nullopt},
        {QStringLiteral("IOPS"), QStringLiteral("1844"), std::nullopt, std::nullopt},
        {QStringLiteral("Backup"), QStringLiteral("61.1 GB free"), (2000.4 - 61.1) / 2000.4 * 100, theme.bad},
        {QStringLiteral("data"), QStringLiteral("150 GB free"), (1000.2 - 150.0) / 1000.2 * 100, theme.warn},
        {QStringLiteral("SDCARD"), QStringLiteral("40.2 GB free"), (63.86 - 40.2) / 63.86 * 100, theme.accentSoft},
    };
    EXPECT_EQ(spec.rows, rows);
    // The 5 is the index of the first row under the header, so it has to change if a fixed row is
    // added or removed.
    EXPECT_EQ(spec.sectionBreak, (SectionBreak{5, QStringLiteral("Other volumes")}));
    // A rate tile splits number and unit, which a row joins in one string. The Used tile puts the
    // share first and moves the amount to the caption.
    const std::vector<TileSpec> tiles{
        {QStringLiteral("Read"), QStringLiteral("48.6"), QStringLiteral("MB/s")},
        {QStringLiteral("Write"), QStringLiteral("1.20"), QStringLiteral("GB/s")},
        {QStringLiteral("Used"), QStringLiteral("65%"), QStringLiteral("322.76 GB")},
        {QStringLiteral("Available"), QStringLiteral("171.62 GB"), QStringLiteral("of 494.38 GB")},
    };
    EXPECT_EQ(spec.tiles, tiles);
    // No drive-health or lifetime-writes source on this system: the verdict reads "Unavailable".
    EXPECT_EQ(spec.footnote, QStringLiteral("S.M.A.R.T. — Unavailable") + physicalNote);
    EXPECT_EQ(spec.legend, std::make_pair(QStringLiteral("Read"), QStringLiteral("Write")));
    // The chart readouts scale like the rows: 12.44 keeps one decimal in MB/s, while 1250 is
    // divided by 1000 and gets two decimals in GB/s.
    EXPECT_EQ(spec.fmt(12.44), QStringLiteral("R 12.4 MB/s"));
    EXPECT_EQ(spec.fmt2(1250), QStringLiteral("W 1.25 GB/s"));
}

// Missing readings keep the five fixed rows and all four tiles, so the panel holds its shape and
// only the values turn into dashes.
TEST(DiskPanelSpec, UnreadCapacityAndNoThroughputShowDashes) {
    const MetricSpec spec = diskPanelSpec(panelfixtures::diskOf(Machine::unavailable), theme);
    EXPECT_EQ(spec.big, QStringLiteral("—"));
    EXPECT_EQ(spec.sub, QString());
    EXPECT_EQ(spec.status, QStringLiteral("/"));
    // The Used row loses its meter value but keeps its accent colour, so a missing share has to be
    // recognised by the empty pct, not by the colour.
    const std::vector<RowSpec> rows{
        {QStringLiteral("Read"), QStringLiteral("—"), std::nullopt, std::nullopt},
        {QStringLiteral("Write"), QStringLiteral("—"), std::nullopt, std::nullopt},
        {QStringLiteral("Used"), QStringLiteral("—"), std::nullopt, theme.accent},
        {QStringLiteral("Available"), QStringLiteral("—"), std::nullopt, std::nullopt},
        {QStringLiteral("IOPS"), QStringLiteral("—"), std::nullopt, std::nullopt},
    };
    EXPECT_EQ(spec.rows, rows);
    EXPECT_FALSE(spec.sectionBreak.has_value());
    // Captions fall back separately: rates keep MB/s, Used has no amount to show, and Available
    // says "free" because there is no total for "of …".
    const std::vector<TileSpec> tiles{
        {QStringLiteral("Read"), QStringLiteral("—"), QStringLiteral("MB/s")},
        {QStringLiteral("Write"), QStringLiteral("—"), QStringLiteral("MB/s")},
        {QStringLiteral("Used"), QStringLiteral("—"), QString()},
        {QStringLiteral("Available"), QStringLiteral("—"), QStringLiteral("free")},
    };
    EXPECT_EQ(spec.tiles, tiles);
    EXPECT_EQ(spec.footnote, QStringLiteral("S.M.A.R.T. — Unavailable"));
}

TEST(DiskPanelSpec, UsedColourRateUnitsAndFootnoteParts) {
    DiskSnapshot disk = panelfixtures::diskOf(Machine::laptop);
    // The limits belong to the higher band: 85.0 is already warn and 95.0 already bad. The test
    // reads the raw share, since 84.9 stays accent although it would be displayed as 85.
    for (const auto& [pct, colour] : {std::pair{84.9, theme.accent}, std::pair{85.0, theme.warn},
                                      std::pair{94.9, theme.warn}, std::pair{95.0, theme.bad}}) {
        disk.usedPct = pct;
        // Index 2 is the Used row, after Read and Write.
        EXPECT_EQ(diskPanelSpec(disk, theme).rows[2].color, colour) << pct;
    }
    // Rounding halves to even would give 84 here, so this value tells the two rules apart.
    disk.usedPct = 84.5;
    EXPECT_EQ(diskPanelSpec(disk, theme).big, QStringLiteral("85")); // halves away from zero

    // The unit is chosen after rounding to one decimal: 999.94 becomes 999.9 and stays in MB/s,
    // but 999.96 would read 1000.0 and so moves to GB/s. Negative and NaN rates count as 0.0 here,
    // not as a dash.
    const struct {
        double rate;
        const char* row;
        const char* number;
        const char* unit;
    } rates[] = {
        {999.94, "999.9 MB/s", "999.9", "MB/s"},
        {999.96, "1.00 GB/s", "1.00", "GB/s"}, // 1000.0 at one decimal
        {-3, "0.0 MB/s", "0.0", "MB/s"},
        {std::nan(""), "0.0 MB/s", "0.0", "MB/s"},
    };
    // Each pass overwrites the read rate only, and checks that the row and the tile agree on the
    // same rounded figure and unit.
    for (const auto& r : rates) {
        disk.readMBs = r.rate;
        const MetricSpec spec = diskPanelSpec(disk, theme);
        EXPECT_EQ(spec.rows[0].value, QString::fromUtf8(r.row)) << r.rate;
        EXPECT_EQ(spec.tiles[0], (TileSpec{QStringLiteral("Read"), QString::fromUtf8(r.number), QString::fromUtf8(r.unit)}));
    }

    // The drive verdict has three outcomes: true gives Verified, false gives Check, and the laptop
    // snapshot as it comes gives Unavailable.
    disk.smartOK = true;
    disk.writtenLifetimeTB = 12.34;
    EXPECT_EQ(diskPanelSpec(disk, theme).footnote,
              QStringLiteral("S.M.A.R.T. — Verified · 12.3 TB written lifetime") + physicalNote);
    // The note on physical disks depends on ioAvailable alone; the lifetime figure set above
    // stays.
    disk.smartOK = false;
    disk.ioAvailable = false;
    EXPECT_EQ(diskPanelSpec(disk, theme).footnote, QStringLiteral("S.M.A.R.T. — Check · 12.3 TB written lifetime"));
    // A NaN lifetime drops the whole part along with its separator, leaving just the verdict.
    disk.writtenLifetimeTB = std::nan("");
    EXPECT_EQ(diskPanelSpec(disk, theme).footnote, QStringLiteral("S.M.A.R.T. — Check"));
}

TEST(DiskPanelSpec, OtherVolumeRowsClampTheirShare) {
    DiskSnapshot disk = panelfixtures::diskOf(Machine::laptop);
    // Root is the startup volume and gets no row of its own, so the four entries after it become
    // rows 5 to 8.
    disk.volumes = {{QStringLiteral("Root"), 494.38, 171.62, true, true},
                    {QStringLiteral("Empty"), 0, 0, false, false},
                    {QStringLiteral("Odd"), 100, 120, false, false}, // more free than total
                    {QStringLiteral("Full"), 100, 0, false, false},
                    {QStringLiteral("Broken"), 100, std::nan(""), false, false}};
    const MetricSpec spec = diskPanelSpec(disk, theme);
    // Five fixed rows plus four volumes. The assertion stops the test before the indexing below
    // could run past the end.
    ASSERT_EQ(spec.rows.size(), 9u);
    // A total of 0 would mean dividing by zero; the share is set to 0 instead.
    EXPECT_EQ(spec.rows[5], (RowSpec{QStringLiteral("Empty"), QStringLiteral("Zero KB free"), 0.0, theme.accentSoft}));
    // (100 - 120) / 100 gives -20 %, which is clamped to 0 for the meter, while the text still
    // shows the free space as reported.
    EXPECT_EQ(spec.rows[6], (RowSpec{QStringLiteral("Odd"), QStringLiteral("120 GB free"), 0.0, theme.accentSoft}));
    EXPECT_EQ(spec.rows[7], (RowSpec{QStringLiteral("Full"), QStringLiteral("Zero KB free"), 100.0, theme.bad}));
    // NaN free space gives a dash in the text but a meter of 0.0, not an empty one.
    EXPECT_EQ(spec.rows[8], (RowSpec{QStringLiteral("Broken"), QStringLiteral("— free"), 0.0, theme.accentSoft}));

    // Only the startup volume: five rows and no section header.
    disk.volumes.resize(1);
    const MetricSpec startupOnly = diskPanelSpec(disk, theme);
    EXPECT_EQ(startupOnly.rows.size(), 5u);
    EXPECT_FALSE(startupOnly.sectionBreak.has_value());
}
