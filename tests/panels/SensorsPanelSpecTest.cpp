// The sensors panel's rules: the fan line (including fans whose speed was never read), the
// sensor count, the grouped list with its meters and colours, the fallback list and the tiles.
#include "panels/SensorsPanelSpec.h"
#include "support/NonFinite.h"

#include <gtest/gtest.h>

#include <functional>

#include <limits>

using namespace kestrevane;

namespace {

// Turns hand-made sensor and battery snapshots into the panel's text, rows, tiles and footnote,
// and compares the results as exact strings, colours and meter percentages. The small builders
// below make a snapshot, each test changes the few fields it is about, and the result of
// fanStatusText, sensorCountText, sensorRows or sensorsSpec is checked. sensorsSpec gathers the
// whole panel, so its tests also show which of the grouped list and the fallback list is chosen.
// The tests share nothing but this constant theme, whose own fields serve as the expected colours,
// so no order between them matters.
const Theme darkBlue = Theme::make(Appearance::dark, Skin::native, AccentChoice::blue);

// The expected texts hold characters such as "·", "—" and "°", so the bytes are decoded as UTF-8
// explicitly.
QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// The id is the lower-cased name, so two readings of one name in a snapshot would share an id.
// Leaving out the maximum stores no value, which is a different case from a maximum of 0: the
// first gives no meter, the second an empty one.
SensorReading reading(const char* name, SensorUnit unit, double value, SensorReading::Section section,
                      std::optional<double> maximum = std::nullopt) {
    SensorReading r;
    r.id = q(name).toLower();
    r.name = q(name);
    r.unit = unit;
    r.value = value;
    r.section = section;
    r.maximum = maximum;
    return r;
}

// The speeds and the fan count are set apart from each other, so a test can say that fans exist
// while no speed was read. A speed of 0 is a fan standing still and -1 one that could not be read.
// The sensor count defaults to a non-zero number because 0 changes the fan line.
SensorsSnapshot withFans(std::vector<int> rpms, int fanCount, int sensorCount = 12) {
    SensorsSnapshot s;
    s.fanRPMs = std::move(rpms);
    s.fanCount = fanCount;
    s.sensorCount = sensorCount;
    return s;
}

using Section = SensorReading::Section;

} // namespace

TEST(SensorsPanelSpec, FanStatusText) {
    struct Case {
        SensorsSnapshot sensors;
        const char* expected;
    };
    // A good speed is present on purpose: the discovering flag must win over it.
    SensorsSnapshot discovering = withFans({1200}, 1);
    discovering.discovering = true;
    // The rows run from the strongest rule down: discovery, then no sensors at all, then no fans,
    // then the speeds. With several fans the unit is written once at the end, and just when at
    // least one of them turns: {-1, 2400} ends in "rpm", {0, -1} does not. Fans that all stand
    // still collapse into one phrase, but a single unread fan among them prevents that, since it
    // may be turning.
    const std::vector<Case> cases{
        {discovering, "reading sensors…"},
        {withFans({1200}, 1, 0), "fan speed unavailable"},
        {withFans({}, 0), "no fans · passively cooled"},
        // Fans exist but no speed has been read: never "fan off".
        {withFans({}, 1), "fan speed unavailable"},
        {withFans({}, 2), "fan speed unavailable"},
        {withFans({-1, -1}, 2), "fan speed unavailable"},
        {withFans({0}, 1), "fan off"},
        {withFans({0, 0}, 2), "fans off"},
        {withFans({1850, 0}, 2), "fans 1850 · Off rpm"},
        {withFans({0, -1}, 2), "fans Off · —"},
        {withFans({-1, 2400}, 2), "fans — · 2400 rpm"},
        {withFans({1200}, 1), "Fan 1200 rpm"},
    };
    // The cases have no names, so the index is what a failure prints.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(fanStatusText(cases[i].sensors), q(cases[i].expected)) << i;
    }
}

TEST(SensorsPanelSpec, SensorCountText) {
    // The count is 0 here as well, so this also shows that discovery is checked before "Sensors
    // unavailable".
    SensorsSnapshot discovering = withFans({}, 0, 0);
    discovering.discovering = true;
    EXPECT_EQ(sensorCountText(discovering), q("Reading sensors…"));
    EXPECT_EQ(sensorCountText(withFans({}, 0, 0)), q("Sensors unavailable"));
    EXPECT_EQ(sensorCountText(withFans({}, 0, 31)), q("31 sensors · no fans"));
    EXPECT_EQ(sensorCountText(withFans({900}, 1, 31)), q("31 sensors · 1 fan"));
    EXPECT_EQ(sensorCountText(withFans({900, 950}, 2, 31)), q("31 sensors · 2 fans"));
}

TEST(SensorsPanelSpec, GroupedRowsInSectionOrderWithTitlesAtTheirFirstRow) {
    SensorsSnapshot s = withFans({1850}, 1);
    // The readings are given out of section order, and "CPU Core 10" stands before "CPU Core 2",
    // so a list that merely copied its input would fail.
    s.readings = {
        reading("Fan 1", SensorUnit::rpm, 1850, Section::fans, 5000),
        reading("Battery rail", SensorUnit::watts, 30, Section::power),
        reading("CPU Core 10", SensorUnit::celsius, 95, Section::temperatures),
        reading("NVMe", SensorUnit::celsius, 41, Section::drives),
        reading("CPU Core 2", SensorUnit::celsius, 100, Section::temperatures),
        reading("Input", SensorUnit::volts, 12.345, Section::power),
        reading("Draw", SensorUnit::amps, 1.5, Section::power),
    };
    BatterySnapshot battery;
    // The adapter's rating gives the watt rows their meter scale; without one the scale is 100 W,
    // as the "No charger" case below shows.
    battery.adapterWatts = 140;
    const SensorRowList list = sensorRows(s, battery, TemperatureUnit::celsius, darkBlue);

    std::vector<QString> labels;
    for (const RowSpec& row : list.rows) {
        labels.push_back(row.label);
    }
    // Sections come as temperatures, drives, fans, power. "CPU Core 2" precedes "CPU Core 10",
    // which a plain character sort would turn round.
    EXPECT_EQ(labels, (std::vector<QString>{q("CPU Core 2"), q("CPU Core 10"), q("NVMe"), q("Fan 1"),
                                            q("Battery rail"), q("Input"), q("Draw")}));
    // The key is the index of a section's first row in the flat list. Two temperature rows take 0
    // and 1, so drives start at 2, fans at 3 and power at 4.
    EXPECT_EQ(list.sectionTitles, (std::map<int, QString>{{0, q("Temperatures")}, {2, q("Drives")},
                                                          {3, q("Fans")}, {4, q("Power")}}));

    const auto& r = list.rows;
    EXPECT_EQ(r[0].value, q("100°C"));
    // The three colours bracket the limits: 100 °C is bad, 95 °C warns and 41 °C keeps the accent.
    EXPECT_EQ(r[0].color, darkBlue.bad);
    EXPECT_EQ(r[1].value, q("95°C"));
    EXPECT_EQ(r[1].color, darkBlue.warn);
    // Temperature meters run from 0 to 105 °C, so 95 °C fills about 90.5 %.
    EXPECT_NEAR(*r[1].pct, 95.0 / 105 * 100, 1e-9);
    EXPECT_EQ(r[2].color, darkBlue.accent);
    EXPECT_EQ(r[3].value, q("1850 rpm"));
    // A fan is measured against its own maximum: 1850 of 5000 is 37 %.
    EXPECT_NEAR(*r[3].pct, 37, 1e-9);
    EXPECT_EQ(r[4].value, q("30.00 W"));
    EXPECT_NEAR(*r[4].pct, 30.0 / 140 * 100, 1e-9); // the charger's rating is the scale
    EXPECT_EQ(r[5].value, q("12.35 V"));
    // Volts have no scale, so there is no meter at all, which is not the same as a meter at 0.
    EXPECT_EQ(r[5].pct, std::nullopt);
    EXPECT_EQ(r[6].value, q("1.50 A"));
}

TEST(SensorsPanelSpec, ReadingRowsByUnitAndEdge) {
    struct Case {
        SensorReading reading;
        TemperatureUnit unit;
        const char* value;
        std::optional<double> pct;
    };
    // Meters stay within 0 to 100: 130 °C would be about 124 % and is cut to 100, -4 °C is raised
    // to 0. A maximum of 0 must not be divided by and gives 0. A value that is not a number also
    // gives an empty meter, never a non-finite one; its text drops the unit for temperatures and
    // fans but keeps it for watts ("— W").
    const std::vector<Case> cases{
        // Fahrenheit changes the text only: the meter and colour stay on the Celsius value.
        {reading("CPU", SensorUnit::celsius, 95, Section::temperatures), TemperatureUnit::fahrenheit, "203°F",
         95.0 / 105 * 100},
        {reading("Hot", SensorUnit::celsius, 130, Section::temperatures), TemperatureUnit::celsius, "130°C", 100},
        {reading("Cold", SensorUnit::celsius, -4, Section::temperatures), TemperatureUnit::celsius, "-4°C", 0},
        {reading("Broken", SensorUnit::celsius, notANumber, Section::temperatures), TemperatureUnit::celsius, "—", 0},
        {reading("No maximum", SensorUnit::rpm, 1200, Section::fans), TemperatureUnit::celsius, "1200 rpm",
         std::nullopt},
        {reading("Zero maximum", SensorUnit::rpm, 1200, Section::fans, 0), TemperatureUnit::celsius, "1200 rpm", 0},
        {reading("Past maximum", SensorUnit::rpm, 6100.4, Section::fans, 6000), TemperatureUnit::celsius,
         "6100 rpm", 100},
        {reading("Stopped", SensorUnit::rpm, 0, Section::fans, 6000), TemperatureUnit::celsius, "Off", 0},
        {reading("Garbled", SensorUnit::rpm, notANumber, Section::fans, 6000), TemperatureUnit::celsius, "—", 0},
        {reading("No charger", SensorUnit::watts, 30, Section::power), TemperatureUnit::celsius, "30.00 W", 30},
        {reading("Garbled", SensorUnit::watts, notANumber, Section::power), TemperatureUnit::celsius, "— W", 0},
    };
    for (const Case& c : cases) {
        // Two cases share the name "Garbled"; the expected text, "—" or "— W", tells them apart in
        // a failure.
        SCOPED_TRACE(c.reading.name.toStdString());
        SensorsSnapshot s;
        s.readings = {c.reading};
        const SensorRowList list = sensorRows(s, BatterySnapshot{}, c.unit, darkBlue);
        // This has to stop the test, because the next lines index row 0.
        ASSERT_EQ(list.rows.size(), 1u);
        EXPECT_EQ(list.rows[0].value, q(c.value));
        // Compares presence first and stops on a difference, so the dereference below cannot meet
        // an empty optional.
        ASSERT_EQ(list.rows[0].pct.has_value(), c.pct.has_value());
        if (c.pct) {
            EXPECT_NEAR(*list.rows[0].pct, *c.pct, 1e-9);
        }
    }
    SensorsSnapshot hot;
    hot.readings = {reading("CPU", SensorUnit::celsius, 95, Section::temperatures)};
    // 95 °C is 203 °F. If the limits were compared with the converted number, the row would be bad
    // instead of warn.
    EXPECT_EQ(sensorRows(hot, {}, TemperatureUnit::fahrenheit, darkBlue).rows[0].color, darkBlue.warn);
}

TEST(SensorsPanelSpec, DiscoveryShowsTheFallbackList) {
    SensorsSnapshot s = withFans({}, 0, 0);
    s.discovering = true;
    const MetricSpec spec = sensorsSpec(s, {}, TemperatureUnit::celsius, darkBlue);
    // Compact rows go with the grouped list; the fallback list has neither them nor section
    // titles.
    EXPECT_FALSE(spec.compactRows);
    EXPECT_TRUE(spec.sectionTitles.empty());
    // The sub-line takes the fan line and the status takes the sensor count text, hence the
    // different capitals.
    EXPECT_EQ(spec.sub, q("reading sensors…"));
    EXPECT_EQ(spec.status, q("Reading sensors…"));
    EXPECT_EQ(spec.big, q("—"));
    EXPECT_EQ(spec.unit, q("°C CPU average"));
    // Average, hottest core and GPU stay in the list even when unread, so the panel is not empty
    // during discovery. Battery, fan and extra rows appear when the snapshot has them.
    ASSERT_EQ(spec.rows.size(), 3u);
    EXPECT_EQ(spec.rows[0].label, q("CPU · average"));
    EXPECT_EQ(spec.rows[0].value, q("—"));
    // An unread temperature has no meter, where 0 would draw an empty one.
    EXPECT_EQ(spec.rows[0].pct, std::nullopt);
    EXPECT_EQ(spec.rows[2].label, q("GPU · average"));
}

TEST(SensorsPanelSpec, FallbackRowsFromSummaryValues) {
    // The readings stay empty while the summary fields are filled, which is what selects the
    // fallback list outside discovery.
    SensorsSnapshot s = withFans({2100, -1}, 2);
    s.cpuTempAvailable = true;
    s.cpuTempC = 70;
    s.cpuHottestC = 78.5;
    // In the summary fields 0 °C stands for "not measured", so this row must read "—" and not
    // "0°C". The "Unread" extra below follows the same rule.
    s.gpuTempC = 0;
    s.thermalPressure = q("serious");
    s.extra = {{q("Wi-Fi"), 48.6, q("°C")}, {q("Unread"), 0, q("°C")}};
    BatterySnapshot battery;
    battery.present = true;
    battery.tempC = 31.2;
    const MetricSpec spec = sensorsSpec(s, battery, TemperatureUnit::celsius, darkBlue);

    std::vector<std::pair<QString, QString>> shown;
    for (const RowSpec& row : spec.rows) {
        shown.emplace_back(row.label, row.value);
    }
    // The order is CPU, GPU, the extras as given, the battery, then one numbered row for each fan.
    // Temperatures are rounded to whole degrees: 78.5 becomes 79, 48.6 becomes 49 and 31.2 becomes
    // 31. An unread fan keeps its row, so the numbering still matches the fans.
    EXPECT_EQ(shown, (std::vector<std::pair<QString, QString>>{{q("CPU · average"), q("70°C")},
                                                                 {q("CPU · hottest core"), q("79°C")},
                                                                 {q("GPU · average"), q("—")},
                                                                 {q("Wi-Fi"), q("49°C")},
                                                                 {q("Unread"), q("—")},
                                                                 {q("Battery"), q("31°C")},
                                                                 {q("Fan 1"), q("2100 rpm")},
                                                                 {q("Fan 2"), q("—")}}));
    // Serious thermal pressure draws both CPU rows in the bad colour, even at 70 °C.
    EXPECT_EQ(spec.rows[0].color, darkBlue.bad);
    EXPECT_EQ(spec.rows[1].color, darkBlue.bad);
    EXPECT_EQ(spec.rows[2].pct, std::nullopt);
    EXPECT_EQ(spec.rows[3].color, darkBlue.acc2);
    // The summary has speeds without a maximum to scale them by, so a fan row carries neither
    // meter nor colour.
    EXPECT_EQ(spec.rows[6].pct, std::nullopt);
    EXPECT_EQ(spec.rows[6].color, std::nullopt);
    // Without rows the sub-line is the fan line.
    EXPECT_EQ(spec.sub, q("fans 2100 · — rpm"));
    EXPECT_EQ(spec.big, q("70"));
}

TEST(SensorsPanelSpec, FigureSubAndFootnoteWithReadings) {
    SensorsSnapshot s = withFans({1850, 1900}, 2);
    s.cpuTempAvailable = true;
    s.cpuTempC = 61.5;
    s.cpuHottestC = 74.4;
    s.thermalPressure = q("nominal");
    // One reading is enough to switch from the fallback rows to the compact grouped list.
    s.readings = {reading("CPU Core 1", SensorUnit::celsius, 60, Section::temperatures)};
    const MetricSpec spec = sensorsSpec(s, {}, TemperatureUnit::fahrenheit, darkBlue);
    EXPECT_EQ(spec.big, q("143")); // 142.7 °F
    EXPECT_EQ(spec.unit, q("°F CPU average"));
    // With readings and a CPU temperature the sub-line names the hottest core in place of the
    // fans: 74.4 °C is 165.92 °F, shown as 166.
    EXPECT_EQ(spec.sub, q("hottest 166°F"));
    // The 12 is the snapshot's sensorCount, not the number of readings, which is 1.
    EXPECT_EQ(spec.status, q("12 sensors · 2 fans"));
    EXPECT_TRUE(spec.compactRows);
    EXPECT_EQ(spec.footnote,
              q("Thermal pressure — nominal. CPU Core Average is the mean of the CPU core sensors."));
    EXPECT_EQ(spec.legend, (std::pair<QString, QString>{}));
    // The formatter takes Celsius and converts to the panel's unit itself; passing it a converted
    // number would convert twice.
    EXPECT_EQ(spec.fmt(61.5), q("143°F"));
    EXPECT_EQ(spec.fmt2(notANumber), q("—"));

    // A figure that is not finite, or a sliver below zero, never reads "nan" or "-0".
    s.cpuTempC = notANumber;
    EXPECT_EQ(sensorsSpec(s, {}, TemperatureUnit::celsius, darkBlue).big, q("—"));
    s.cpuTempC = -0.3;
    EXPECT_EQ(sensorsSpec(s, {}, TemperatureUnit::celsius, darkBlue).big, q("0"));
}

TEST(SensorsPanelSpec, FootnoteOnlyWhenSomethingWasMeasured) {
    const QString nominal = q("Thermal pressure — nominal. CPU Core Average is the mean of the CPU core sensors.");
    struct Case {
        const char* what;
        std::function<void(SensorsSnapshot&)> change;
        QString footnote;
    };
    // Each change starts from a default snapshot and adds one kind of evidence. All but the last
    // leave thermalPressure alone, and those with evidence expect "nominal", so an unset pressure
    // reads as nominal. A pressure that is not nominal counts as evidence by itself.
    const Case cases[] = {
        {"nothing measured", [](SensorsSnapshot&) {}, QString()},
        {"a listed reading", [](SensorsSnapshot& s) { s.readings = {reading("NVMe", SensorUnit::celsius, 41, Section::drives)}; },
         nominal},
        {"a CPU temperature", [](SensorsSnapshot& s) { s.cpuTempAvailable = true; }, nominal},
        {"a fan", [](SensorsSnapshot& s) { s = withFans({1200}, 1); }, nominal},
        {"a further temperature", [](SensorsSnapshot& s) { s.extra = {{q("Wi-Fi"), 48.6, q("°C")}}; }, nominal},
        {"throttling seen", [](SensorsSnapshot& s) { s.thermalPressure = q("serious"); },
         q("Thermal pressure — serious. CPU Core Average is the mean of the CPU core sensors.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh snapshot for each case, so that one case's evidence cannot bring out the next
        // one's footnote.
        SensorsSnapshot s;
        c.change(s);
        EXPECT_EQ(sensorsSpec(s, {}, TemperatureUnit::celsius, darkBlue).footnote, c.footnote);
    }
}

TEST(SensorsPanelSpec, TilesByFanCount) {
    const auto tilesOf = [](const SensorsSnapshot& s) { return sensorsSpec(s, {}, TemperatureUnit::celsius, darkBlue).tiles; };

    // One fan standing still, with readings and no CPU temperature.
    SensorsSnapshot one = withFans({0}, 1);
    one.gpuTempC = 52;
    one.readings = {reading("NVMe", SensorUnit::celsius, 41, Section::drives)};
    const MetricSpec spec = sensorsSpec(one, {}, TemperatureUnit::celsius, darkBlue);
    // Readings alone do not bring the "hottest" sub-line: without a CPU temperature it stays the
    // fan line.
    EXPECT_EQ(spec.sub, q("fan off"));
    // A single fan leaves room for the GPU tile and is titled without a number. Its speed of 0
    // becomes "Off" with "not spinning" in place of the unit.
    EXPECT_EQ(spec.tiles, (std::vector<TileSpec>{{q("CPU"), q("—"), q("average")},
                                                 {q("Hottest"), q("—"), q("CPU core")},
                                                 {q("Fan"), q("Off"), q("not spinning")},
                                                 {q("GPU"), q("52°C"), q("average")}}));

    SensorsSnapshot two = withFans({1850, -1}, 2);
    two.cpuTempAvailable = true;
    two.cpuTempC = 55;
    two.cpuHottestC = 63;
    // Two fans take both remaining places, so the GPU tile gives way. The -1 still gets its tile,
    // marked unreadable, to keep the numbering.
    EXPECT_EQ(tilesOf(two), (std::vector<TileSpec>{{q("CPU"), q("55°C"), q("average")},
                                                   {q("Hottest"), q("63°C"), q("CPU core")},
                                                   {q("Fan 1"), q("1850"), q("rpm")},
                                                   {q("Fan 2"), q("—"), q("unreadable")}}));

    SensorsSnapshot fanless = withFans({}, 0);
    // With no fans the GPU tile moves ahead and the last tile says that cooling is passive.
    EXPECT_EQ(tilesOf(fanless), (std::vector<TileSpec>{{q("CPU"), q("—"), q("average")},
                                                       {q("Hottest"), q("—"), q("CPU core")},
                                                       {q("GPU"), q("—"), q("average")},
                                                       {q("Fans"), q("None"), q("passive cooling")}}));

    // Fans known but no speeds read: just the two temperature tiles.
    EXPECT_EQ(tilesOf(withFans({}, 2)).size(), 2u);
}
