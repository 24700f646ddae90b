/*
 * Discovers hwmon chips in a sysfs tree, lists their channels and reads single values in display
 * units. chips() does the discovery; the static readValue then takes one of the channels found and
 * goes to its file at call time, so a channel can outlast its file and a failed read gives no
 * value. Recorded machines cover order, labels and scaling, while a tree built by hand covers
 * malformed, unreadable and vanished inputs.
 */
#include "platform/HwmonReader.h"

#include "platform/MachineFixture.h"
#include "platform/SysfsTreeBuilder.h"

#include <gtest/gtest.h>

using namespace kestrevane::platform;
using testsupport::machineSys;

namespace {

// Gives the first chip of that name, or null when there is none. The pointer leads into the
// caller's vector, so the vector must stay alive and unchanged while it is used.
const HwmonChip* chipNamed(const std::vector<HwmonChip>& chips, const char* name)
{
    for (const HwmonChip& chip : chips) {
        if (chip.name == QLatin1String(name)) {
            return &chip;
        }
    }
    return nullptr;
}

} // namespace

TEST(HwmonReader, ListsLaptopChipsInNaturalOrderWithLabelledChannels)
{
    const auto chips = HwmonReader(machineSys("laptop")).chips();
    QStringList names;
    for (const HwmonChip& chip : chips) {
        names << chip.hwmon + u'=' + chip.name;
    }
    // One joined string checks the order and the names together, and a failure prints the whole
    // list.
    EXPECT_EQ(names.join(u' '),
              "hwmon0=acpitz hwmon1=nvme hwmon3=iwlwifi_1 hwmon4=coretemp hwmon5=thinkpad hwmon6=BAT0");

    const HwmonChip* coretemp = chipNamed(chips, "coretemp");
    ASSERT_NE(coretemp, nullptr);
    ASSERT_EQ(coretemp->channels.size(), 13u); // package + 4 P-cores + 8 E-cores
    EXPECT_EQ(coretemp->channels[0].label, "Package id 0");
    EXPECT_EQ(coretemp->channels[0].index, 1);
    EXPECT_EQ(coretemp->channels[1].label, "Core 0");
    EXPECT_EQ(coretemp->channels[2].label, "Core 4"); // temp6 after temp2, not "temp10" order
    EXPECT_EQ(HwmonReader::readValue(coretemp->channels[0]), 58.0);
    EXPECT_EQ(HwmonReader::readMaximum(coretemp->channels[0]), 100.0); // crit preferred to max
    EXPECT_FALSE(coretemp->devicePath.isEmpty());

    const HwmonChip* thinkpad = chipNamed(chips, "thinkpad");
    ASSERT_NE(thinkpad, nullptr);
    ASSERT_EQ(thinkpad->channels.size(), 2u);
    EXPECT_EQ(thinkpad->channels[0].kind, HwmonKind::temp);
    EXPECT_TRUE(thinkpad->channels[0].label.isEmpty());
    EXPECT_EQ(thinkpad->channels[1].kind, HwmonKind::fan);
    EXPECT_EQ(HwmonReader::readValue(thinkpad->channels[1]), 2950.0);
}

TEST(HwmonReader, ScalesEveryKindToDisplayUnits)
{
    const auto chips = HwmonReader(machineSys("desktop")).chips();
    const HwmonChip* amdgpu = chipNamed(chips, "amdgpu");
    const HwmonChip* board = chipNamed(chips, "nct6798");
    ASSERT_NE(amdgpu, nullptr);
    ASSERT_NE(board, nullptr);

    struct Case {
        const HwmonChip* chip;
        HwmonKind kind;
        int index;
        const char* label;
        double value;
        std::optional<double> maximum;
    };
    // The kernel's hwmon files hold whole numbers in small units, and each kind has its own
    // divisor: 61000 millidegrees read as 61.0, 806 mV as 0.806, 12500 mA as 12.5 and 45000000 µW
    // as 45.0. Fan speeds are already in rpm and stay as they are. A maximum of nullopt means the
    // channel must report none.
    const Case cases[] = {
        {amdgpu, HwmonKind::temp, 2, "junction", 61.0, 110.0},
        {amdgpu, HwmonKind::fan, 1, "", 1210.0, 3300.0},
        {amdgpu, HwmonKind::power, 1, "PPT", 45.0, std::nullopt}, // power1_average, µW
        {amdgpu, HwmonKind::in, 0, "vddgfx", 0.806, std::nullopt},
        {board, HwmonKind::curr, 1, "", 12.5, std::nullopt},
        {board, HwmonKind::fan, 3, "", 856.0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2%3").arg(c.chip->name, hwmonKindPrefix(c.kind)).arg(c.index).toStdString());
        const HwmonChannel* found = nullptr;
        // An index is unique only within its kind: the board's fan3 and a temp3 would share the
        // number, so both fields have to match.
        for (const HwmonChannel& channel : c.chip->channels) {
            if (channel.kind == c.kind && channel.index == c.index) {
                found = &channel;
            }
        }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->label, QLatin1String(c.label));
        const auto value = HwmonReader::readValue(*found);
        ASSERT_TRUE(value.has_value());
        // Scaling gives a fraction that binary floating point may not hold exactly, hence a
        // comparison that allows a few units in the last place.
        EXPECT_DOUBLE_EQ(*value, c.value);
        EXPECT_EQ(HwmonReader::readMaximum(*found), c.maximum);
    }
}

TEST(HwmonReader, BadChannelsReadAsAbsent)
{
    testsupport::SysfsTree tree;
    tree.write("class/hwmon/hwmon0/name", "nct6775");
    tree.write("class/hwmon/hwmon0/temp1_input", "garbage");
    tree.write("class/hwmon/hwmon0/temp2_input", "41000");
    tree.writeUnreadable("class/hwmon/hwmon0/temp3_input"); // stands in for -ENODATA
    tree.write("class/hwmon/hwmon0/temp4_label", "no input file");
    tree.write("class/hwmon/hwmon0/fan1_input", "700");

    const auto chips = HwmonReader(tree.root()).chips();
    ASSERT_EQ(chips.size(), 1u);
    const auto& channels = chips[0].channels;
    // An input file makes a channel even if its content cannot be read or parsed. Temperatures
    // come before fans, so positions 0 to 2 are temp1 to temp3 and position 3 is fan1.
    ASSERT_EQ(channels.size(), 4u); // temp4 has no input and is not a channel
    EXPECT_FALSE(HwmonReader::readValue(channels[0]).has_value());
    EXPECT_EQ(HwmonReader::readValue(channels[1]), 41.0);
    EXPECT_FALSE(HwmonReader::readValue(channels[2]).has_value());

    // The fan disappears between discovery and read (module unloaded, device unplugged).
    tree.remove("class/hwmon/hwmon0/fan1_input");
    // The channel was listed while the file still existed, so an empty result here shows that the
    // value is read on each call and not kept from discovery.
    EXPECT_FALSE(HwmonReader::readValue(channels[3]).has_value());

    EXPECT_TRUE(HwmonReader(machineSys("bare")).chips().empty());
}
