/*
 * Turns a sensors snapshot and a battery snapshot into the rows, tiles and texts of one panel.
 * sensorsSpec first asks sensorRows for the grouped readings; if there are none, fallbackRows
 * builds a short list from the summary values, and section titles and compact rows are switched
 * off with it. Meters and colour limits work on Celsius values, and the chosen unit matters only
 * for the displayed text. In fan speeds a negative number means unreadable and zero means standing
 * still, and the fan helpers keep the two apart.
 */
#include "panels/SensorsPanelSpec.h"

#include "core/AppState.h"
#include "core/CoreTexts.h"
#include "core/Formatters.h"
#include "core/MetricStore.h"
#include "core/SafeRounding.h"
#include "core/Utf8Text.h"
#include "panels/ChartValueFormatters.h"
#include "panels/PanelTexts.h"
#include "panels/PowerTexts.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>

namespace kestrevane {

namespace {

using namespace powertexts;

// The finite test is needed because std::clamp would hand NaN straight through to the meter.
double clampedPercent(double value) { return std::isfinite(value) ? std::clamp(value, 0.0, 100.0) : 0.0; }

QString sectionTitle(SensorReading::Section section) {
    switch (section) {
    case SensorReading::Section::drives:
        return text(sectionDrives);
    case SensorReading::Section::fans:
        return text(sectionFans);
    case SensorReading::Section::power:
        return text(sectionPower);
    case SensorReading::Section::temperatures:
        break;
    }
    return text(sectionTemperatures);
}

// "12.34 W": two decimals in the locale's notation, "—" when not finite.
QString electricalText(double value, const char* suffix) { return formatDecimal(2, value) + text(suffix); }

// The meter starts out absent, and volts, amps and fans without a known maximum leave it so. An
// absent meter differs from one at 0, which is what a non-finite temperature gets.
RowSpec readingRow(const SensorReading& reading, const BatterySnapshot& battery, TemperatureUnit unit,
                   const Theme& theme) {
    RowSpec row{reading.name, QString(), std::nullopt, theme.accent};
    const double v = reading.value;
    switch (reading.unit) {
    case SensorUnit::celsius:
        row.value = formatTemperature(true, unit, v);
        row.pct = temperatureMeter(v);
        // The limits are in Celsius whatever unit is displayed: 95 gives the warning colour, 100
        // the bad one. NaN fails both comparisons and keeps the accent.
        row.color = v >= 100 ? theme.bad : v >= 90 ? theme.warn : theme.accent;
        break;
    case SensorUnit::rpm:
        // A speed that is not finite has nothing to show: neither a figure nor "Off".
        row.value = !std::isfinite(v) ? noValueText() : v <= 0 ? text(off) : safeRoundText(v) + text(rpmSuffix);
        if (reading.maximum) {
            // 1850 rpm with a maximum of 5000 fills 37 percent. A maximum of zero or less yields
            // an empty meter instead of a division by it.
            row.pct = *reading.maximum > 0 ? clampedPercent(v / *reading.maximum * 100) : 0.0;
        }
        break;
    case SensorUnit::watts:
        row.value = electricalText(v, paneltexts::watts);
        // The scale is the adapter's wattage but at least 100 W, so a small or zero adapter value
        // neither inflates the meter nor divides by zero. 30 W fills 30 percent with a 67 W
        // adapter and about 21 percent with a 140 W one.
        row.pct = clampedPercent(v / std::max(static_cast<double>(battery.adapterWatts), 100.0) * 100);
        break;
    case SensorUnit::volts:
        row.value = electricalText(v, voltsSuffix);
        break;
    case SensorUnit::amps:
        row.value = electricalText(v, ampsSuffix);
        break;
    }
    return row;
}

QString fanLabelAt(std::size_t index, std::size_t count) {
    return count == 1 ? text(fanLabel) : text(fanNumberedPrefix) + QString::number(index + 1);
}

// A fan's speed as the rows show it: "—" unreadable, "Off" still, else "1850 rpm".
QString fanRowValue(int rpm) {
    if (rpm < 0) {
        return noValueText();
    }
    return rpm == 0 ? text(off) : QString::number(rpm) + text(rpmSuffix);
}

// Fan rows here carry neither a meter nor a colour of their own, as these speeds come without a
// maximum.
std::vector<RowSpec> fanRows(const SensorsSnapshot& sensors) {
    std::vector<RowSpec> rows;
    for (std::size_t i = 0; i < sensors.fanRPMs.size(); ++i) {
        rows.push_back({fanLabelAt(i, sensors.fanRPMs.size()), fanRowValue(sensors.fanRPMs[i]), std::nullopt,
                        std::nullopt});
    }
    return rows;
}

QColor severityColour(const SensorsSnapshot& sensors, const Theme& theme) {
    switch (thermalSeverity(sensors.thermalPressure, sensors.cpuTempC)) {
    case StripSeverity::critical:
        return theme.bad;
    case StripSeverity::warning:
        return theme.warn;
    case StripSeverity::normal:
        break;
    }
    return theme.accent;
}

// T(x) when the condition holds and x is above 0, else "—".
QString temperatureIf(bool condition, double celsius, TemperatureUnit unit) {
    return condition && celsius > 0 ? formatTemperature(true, unit, celsius) : noValueText();
}

// The CPU and GPU rows are there even without a value, showing a dash and no meter, whereas the
// battery row is left out altogether. The CPU rows rely on the availability flag plus a
// temperature above 0; the GPU has only the latter test.
std::vector<RowSpec> fallbackRows(const SensorsSnapshot& sensors, const BatterySnapshot& battery,
                                  TemperatureUnit unit, const Theme& theme) {
    const bool cpu = sensors.cpuTempAvailable;
    // Thermal pressure counts here as well as temperature, and both CPU rows share the result.
    const QColor severity = severityColour(sensors, theme);
    std::vector<RowSpec> rows{
        {text(cpuAverageRow), temperatureIf(cpu, sensors.cpuTempC, unit),
         cpu ? std::optional(temperatureMeter(sensors.cpuTempC)) : std::nullopt, severity},
        {text(cpuHottestRow), temperatureIf(cpu, sensors.cpuHottestC, unit),
         cpu ? std::optional(temperatureMeter(sensors.cpuHottestC)) : std::nullopt, severity},
        {text(gpuAverageRow), temperatureIf(true, sensors.gpuTempC, unit),
         sensors.gpuTempC > 0 ? std::optional(temperatureMeter(sensors.gpuTempC)) : std::nullopt, theme.accent},
    };
    for (const NamedValue& extra : sensors.extra) {
        rows.push_back({extra.name, temperatureIf(true, extra.value, unit), temperatureMeter(extra.value), theme.acc2});
    }
    if (battery.present && battery.tempC > 0) {
        rows.push_back({text(batteryRow), formatTemperature(true, unit, battery.tempC), temperatureMeter(battery.tempC),
                        theme.acc2});
    }
    const std::vector<RowSpec> fans = fanRows(sensors);
    rows.insert(rows.end(), fans.begin(), fans.end());
    return rows;
}

TileSpec fanTile(const SensorsSnapshot& sensors, std::size_t index) {
    const int rpm = sensors.fanRPMs[index];
    const QString label = fanLabelAt(index, sensors.fanRPMs.size());
    // A turning fan shows the bare number, with the unit in the caption below. Otherwise
    // fanRowValue supplies the word or dash and the caption says whether the fan is still or
    // unreadable.
    if (rpm >= 1) {
        return {label, QString::number(rpm), text(tileRPM)};
    }
    return {label, fanRowValue(rpm), text(rpm == 0 ? tileNotSpinning : tileUnreadable)};
}

// Gives four tiles, or only the two CPU ones when fans are reported but no speeds have arrived.
// The GPU tile appears with no fan or one speed; with two or more speeds the first two fans take
// its place, and further fans get no tile.
std::vector<TileSpec> tiles(const SensorsSnapshot& sensors, TemperatureUnit unit) {
    const bool cpu = sensors.cpuTempAvailable;
    const TileSpec gpu{text(tileGPU), temperatureIf(true, sensors.gpuTempC, unit), text(tileAverage)};
    std::vector<TileSpec> out{
        {text(tileCPU), temperatureIf(cpu, sensors.cpuTempC, unit), text(tileAverage)},
        {text(tileHottest), temperatureIf(cpu, sensors.cpuHottestC, unit), text(tileCPUCore)},
    };
    if (sensors.fanCount == 0) {
        out.push_back(gpu);
        out.push_back({text(tileFans), text(tileNone), text(tilePassiveCooling)});
    } else if (!sensors.fanRPMs.empty()) {
        out.push_back(fanTile(sensors, 0));
        out.push_back(sensors.fanRPMs.size() >= 2 ? fanTile(sensors, 1) : gpu);
    }
    return out;
}

} // namespace

double temperatureMeter(double celsius) {
    if (!std::isfinite(celsius)) {
        return 0;
    }
    // Negative temperatures count as 0 and anything above 105 stays at 100; 84 degrees gives 80.
    return std::min(std::max(celsius, 0.0) / 105 * 100, 100.0);
}

SensorRowList sensorRows(const SensorsSnapshot& sensors, const BatterySnapshot& battery, TemperatureUnit unit,
                         const Theme& theme) {
    SensorRowList list;
    for (const auto& [section, readings] : sensors.readingsBySection()) {
        // The key is the index of the section's first row, so the title has to be recorded before
        // the rows are added. Three temperatures followed by fans give the keys 0 and 3.
        list.sectionTitles[static_cast<int>(list.rows.size())] = sectionTitle(section);
        for (const SensorReading& reading : readings) {
            list.rows.push_back(readingRow(reading, battery, unit, theme));
        }
    }
    return list;
}

// The order of the checks matters. During discovery a count of zero must not be reported as a
// result, and without any sensors a fan count of zero does not show that the machine is passively
// cooled.
QString fanStatusText(const SensorsSnapshot& sensors) {
    const auto& rpms = sensors.fanRPMs;
    if (sensors.discovering) {
        return text(fanStatusReading);
    }
    if (sensors.sensorCount == 0) {
        return text(fanSpeedUnavailable);
    }
    if (sensors.fanCount == 0) {
        return text(passivelyCooled);
    }
    // Fans are there but no speed has been read (none yet, or every one unreadable): saying
    // "off" would claim they stand still.
    if (std::none_of(rpms.begin(), rpms.end(), [](int rpm) { return rpm >= 0; })) {
        return text(fanSpeedUnavailable);
    }
    // all_of is also true for an empty list, but the check above has already returned in that
    // case, so this means that at least one fan was read and all stand still.
    if (std::all_of(rpms.begin(), rpms.end(), [](int rpm) { return rpm == 0; })) {
        return text(sensors.fanCount == 1 ? fanOff : fansOff);
    }
    QStringList speeds;
    for (const int rpm : rpms) {
        speeds << (rpm > 0 ? QString::number(rpm) : rpm == 0 ? text(off) : noValueText());
    }
    // The unit is added only if some fan turns: one still and one unreadable fan give the word and
    // the dash without "rpm".
    const bool spinning = std::any_of(rpms.begin(), rpms.end(), [](int rpm) { return rpm > 0; });
    return text(sensors.fanCount == 1 ? oneFanPrefix : severalFansPrefix) + speeds.join(text(separator)) +
           (spinning ? text(rpmSuffix) : QString());
}

QString sensorCountText(const SensorsSnapshot& sensors) {
    if (sensors.discovering) {
        return text(countReading);
    }
    if (sensors.sensorCount <= 0) {
        return text(sensorsUnavailable);
    }
    const QString fans = sensors.fanCount == 1  ? text(oneFan)
                         : sensors.fanCount > 1 ? QString::number(sensors.fanCount) + text(fansCountSuffix)
                                                : text(noFans);
    return QString::number(sensors.sensorCount) + text(sensorsCountSuffix) + fans;
}

MetricSpec sensorsSpec(const SensorsSnapshot& sensors, const BatterySnapshot& battery, TemperatureUnit unit,
                       const Theme& theme) {
    SensorRowList list = sensorRows(sensors, battery, unit, theme);
    // Has to be read before the rows are moved out of the list below; the later choices all depend
    // on it.
    const bool listed = !list.rows.empty();
    const QString symbol = text(unit == TemperatureUnit::fahrenheit ? coretexts::degreesFahrenheitSymbol
                                                                     : coretexts::degreesCelsiusSymbol);
    MetricSpec spec;
    spec.big = sensors.cpuTempAvailable ? safeRoundText(convert(unit, sensors.cpuTempC)) : noValueText();
    spec.unit = symbol + text(cpuAverageUnitSuffix);
    // The hottest core is named only beside the full list. With the fallback rows, which have a
    // row for it already, this line tells about the fans instead.
    spec.sub = sensors.cpuTempAvailable && listed
                   ? text(hottestPrefix) + formatTemperature(true, unit, sensors.cpuHottestC)
                   : fanStatusText(sensors);
    spec.status = sensorCountText(sensors);
    spec.rows = listed ? std::move(list.rows) : fallbackRows(sensors, battery, unit, theme);
    spec.tiles = tiles(sensors, unit);
    // With nothing measured there is no pressure to report and no core average to explain.
    const bool measuredNothing = !listed && !sensors.cpuTempAvailable && sensors.fanCount == 0 &&
                                 sensors.extra.empty() && sensors.thermalPressure == text(nominalPressure);
    // A single sign of measurement is enough for the footnote, even just a thermal pressure other
    // than nominal.
    if (!measuredNothing) {
        spec.footnote = text(thermalNoteBefore) + sensors.thermalPressure + text(thermalNoteAfter);
    }
    spec.legend = {QString(), QString()};
    // The unit is captured by value because the formatter is kept in the returned spec and
    // outlives this call.
    spec.fmt = [unit](double celsius) { return temperatureText(unit, celsius); };
    spec.fmt2 = spec.fmt;
    // The keys are row indices of the grouped list, so they may only accompany those rows and are
    // dropped with the fallback ones.
    spec.sectionTitles = listed ? std::move(list.sectionTitles) : std::map<int, QString>{};
    spec.compactRows = listed;
    return spec;
}

MetricSpec sensorsSpec(const MetricStore& store, const AppState& state, const ViewEnvironment& environment) {
    return sensorsSpec(store.sensors(), store.battery(), state.temperatureUnit(), environment.theme);
}

} // namespace kestrevane
