/*
 * Turns a battery snapshot into the texts, rows and tiles of the power panel. Small functions each
 * settle one text and its fallbacks; the first powerSpec puts them together from plain values, and
 * the second collects those values from the store and the state and passes them on. Rows for time,
 * draw, charger, flow and temperature are left out when there is nothing to show, while the tiles
 * keep their places and show a no-value text.
 */
#include "panels/BatteryPanelSpec.h"

#include "core/AppState.h"
#include "core/Formatters.h"
#include "core/MetricStore.h"
#include "core/SafeRounding.h"
#include "core/Utf8Text.h"
#include "panels/BatterySections.h"
#include "panels/ChartValueFormatters.h"
#include "panels/PanelTexts.h"
#include "panels/PowerTexts.h"

#include <cmath>

namespace kestrevane {

namespace {

using namespace powertexts;

} // namespace

bool batteryShowsTime(const BatterySnapshot& battery) {
    // A negative time means unknown; 0 is shown. The time also needs a direction, so 90 minutes on
    // a battery that is neither charging, discharging nor supplying the power is not shown.
    return battery.timeRemainingMin >= 0 &&
           (battery.isCharging || battery.discharging || battery.isOnBatteryPower == true);
}

QString batteryTimeText(const BatterySnapshot& battery) {
    if (!battery.present) {
        return {};
    }
    // The state text steps in when there is a battery but no time to show, so the line isn't
    // dropped.
    if (batteryShowsTime(battery)) {
        return formatMinutes(battery.timeRemainingMin) + text(battery.isCharging ? toFullSuffix : remainingSuffix);
    }
    return battery.stateText;
}

QString batteryHealthText(const BatterySnapshot& battery) {
    // A health of 0 or less counts as unknown. The condition then stands alone, and with neither
    // there is the no-value text.
    if (battery.healthPct > 0) {
        const QString health = percentText(battery.healthPct);
        return battery.condition.isEmpty() ? health : health + text(separator) + battery.condition;
    }
    return battery.condition.isEmpty() ? noValueText() : battery.condition;
}

QString batteryFlowText(const BatterySnapshot& battery, HelperConnectionState helper) {
    const double flow = battery.batteryWatts;
    // An empty text makes powerSpec leave out the row. Flows within 0.05 of zero count as none:
    // 0.04 and -0.04 both give nothing.
    if (!batteryPowerReadable(battery, helper) || !std::isfinite(flow) || std::fabs(flow) < 0.05) {
        return {};
    }
    if (flow > 0) {
        return text(plusSign) + formatDecimal(1, flow) + text(flowCharging);
    }
    // Negated so that the number has no sign of its own beside the minus sign text: -8 is
    // formatted as 8.
    return QString::fromUtf8(paneltexts::minusSign) + formatDecimal(1, -flow) + text(flowDischarging);
}

MetricSpec powerSpec(const BatterySnapshot& battery, const PowerSpecContext& context, const Theme& theme) {
    const bool present = battery.present;
    const bool showsTime = batteryShowsTime(battery);
    const bool charging = battery.isCharging;
    // Formatted even when the time is unknown; the row and the tile use it just where showsTime
    // holds.
    const QString timeText = formatMinutes(battery.timeRemainingMin);
    const QString chargeText = present ? percentText(battery.chargePct) : noValueText();
    // Shared by the draw row and the draw tile, so they agree on whether there is a reading. A
    // draw of 0 counts as none.
    const bool drawKnown = batteryPowerReadable(battery, context.helper) && battery.systemWatts > 0;
    const QString stateText = present ? battery.stateText : text(noBattery);

    MetricSpec spec;
    spec.big = present ? safeRoundText(battery.chargePct) : noValueText();
    spec.unit = text(percentSign);
    spec.sub = batteryTimeText(battery);
    spec.status = stateText;

    std::optional<double> meter;
    if (present) {
        // No battery leaves the meter unset; a battery whose charge isn't finite gets a meter at
        // 0.
        meter = std::isfinite(battery.chargePct) ? battery.chargePct : 0.0;
    }
    spec.rows.push_back({text(rowCharge), chargeText, meter, chargeColor(battery, theme)});
    spec.rows.push_back({text(rowState), stateText, std::nullopt, std::nullopt});
    if (showsTime) {
        spec.rows.push_back({text(charging ? rowTimeToFull : rowTimeRemaining), timeText, std::nullopt, std::nullopt});
    }
    if (drawKnown) {
        spec.rows.push_back({text(rowPowerDraw), wattsText(battery.systemWatts), std::nullopt, std::nullopt});
    }
    if (const QString charger = battery.adapterLabel(); !charger.isEmpty()) {
        spec.rows.push_back({text(rowCharger), charger, std::nullopt, std::nullopt});
    }
    if (const QString flow = batteryFlowText(battery, context.helper); !flow.isEmpty()) {
        spec.rows.push_back({text(rowBattery), flow, std::nullopt, std::nullopt});
    }
    spec.rows.push_back({text(rowHealth), batteryHealthText(battery), std::nullopt, std::nullopt});
    // A count below 1 is treated as unknown, here and in the health tile.
    spec.rows.push_back({text(rowCycleCount), battery.cycleCount >= 1 ? QString::number(battery.cycleCount)
                                                                      : noValueText(),
                         std::nullopt, std::nullopt});
    // A temperature of 0 or less is taken as no reading, so the row is left out.
    if (battery.tempC > 0) {
        spec.rows.push_back({text(rowTemperature), formatTemperature(true, context.unit, battery.tempC), std::nullopt,
                             std::nullopt});
    }

    // Four tiles in a fixed order, with or without a battery. Without one, the charge tile shows
    // the no-value text over the lower-case no-battery text.
    spec.tiles = {
        {text(tileCharge), chargeText, present ? battery.stateText.toLower() : text(noBatteryLower)},
        {text(charging ? tileToFull : tileRemaining), showsTime ? timeText : noValueText(),
         text(charging ? tileCharging : tileAtThisRate)},
        {text(tileDraw), drawKnown ? wattsText(battery.systemWatts) : noValueText(), text(tileWholeComputer)},
        {text(tileHealth), battery.healthPct > 0 ? percentText(battery.healthPct) : noValueText(),
         battery.cycleCount >= 1 ? QString::number(battery.cycleCount) + text(tileCyclesSuffix) : text(tileBattery)},
    };
    spec.footnote = showsPowerChart(battery, context.helper, context.wattsSamples) ? text(powerChartNote) : QString();
    spec.legend = {QString(), QString()};
    spec.fmt = &wattsText;
    spec.fmt2 = &wattsText;
    return spec;
}

MetricSpec powerSpec(const MetricStore& store, const AppState& state, const ViewEnvironment& environment) {
    // The braces fill the context by position: helper state, number of watts samples, temperature
    // unit. Only the count of samples is passed on, to decide about the chart's footnote.
    const PowerSpecContext context{state.helperStatus().state, store.samples(HistoryKey::watts).size(),
                                   state.temperatureUnit()};
    return powerSpec(store.battery(), context, environment.theme);
}

} // namespace kestrevane
