/*
 * Turns a list of power supplies into one battery reading and publishes it to the store. sample()
 * decides whether a read is due and starts it; the worker part only computes a snapshot, and the
 * publish part then updates the sampler's flags and hands the snapshot to apply(). Inside
 * snapshotFrom() the order matters: the power source gives the sign of the current, the signed
 * flow gives the times, and the state text is chosen from all of them. A figure that cannot be
 * derived keeps the snapshot's default.
 */
#include "samplers/BatterySampler.h"

#include "core/MetricStore.h"
#include "samplers/SamplerTexts.h"
#include "samplers/SensorsSamplerWork.h"

#include <QPointer>
#include <cmath>

namespace kestrevane {

using platform::PowerSupply;

namespace {

enum class SourceState { ac, battery, unknown };

// Percentage of two counters in the same unit, so 30000000 of 50000000 gives 60. It is not capped:
// a counter above its full value gives more than 100, which the caller clamps.
std::optional<double> ratioPercent(std::optional<qint64> now, std::optional<qint64> full)
{
    if (!now || !full || *full <= 0 || *now < 0) {
        return std::nullopt;
    }
    return static_cast<double>(*now) / static_cast<double>(*full) * 100.0;
}

// Minutes as a whole number; absent for a negative, non-finite or absurd (over ten days) time.
std::optional<int> minutes(double value)
{
    if (!std::isfinite(value) || value < 0 || value > 14400) {
        return std::nullopt;
    }
    // The range check above has to come first, as it keeps the rounded value within int.
    return static_cast<int>(std::lround(value));
}

} // namespace

BatterySampler::BatterySampler(QString sysRoot, QObject* parent)
    : QObject(parent)
    , sysRoot_(std::move(sysRoot))
{
}

BatterySnapshot BatterySampler::snapshotFrom(const std::vector<PowerSupply>& supplies)
{
    BatterySnapshot s; // present false, timeRemainingMin -1
    const PowerSupply* battery = nullptr;
    for (const PowerSupply& supply : supplies) {
        // The first internal battery in the list is the one reported; further ones are not added
        // in.
        if (platform::isInternalBattery(supply)) {
            battery = &supply;
            break;
        }
    }
    if (battery == nullptr) {
        return s;
    }
    const PowerSupply& b = *battery;
    s.present = true;

    // Charge: the energy (or charge) ratio, else the driver's capacity.
    double charge = 0;
    // A ratio needs both of its counters, so a missing or zero full value moves on to the next
    // source. With none of the three the charge is 0.
    if (auto pct = ratioPercent(b.energyNow, b.energyFull)) charge = *pct;
    else if (auto pct2 = ratioPercent(b.chargeNow, b.chargeFull)) charge = *pct2;
    else if (b.capacity) charge = static_cast<double>(*b.capacity);
    s.chargePct = std::clamp(charge, 0.0, 100.0);

    const bool charging = b.status == QLatin1String("Charging");
    const bool charged = b.status == QLatin1String("Full");
    s.isCharging = charging;

    // Power source state: an external supply that is online means external power; known
    // external supplies that are all offline mean battery power; without any, the battery's
    // own status tells.
    SourceState state = SourceState::unknown;
    bool externalKnown = false;
    const PowerSupply* adapter = nullptr;
    for (const PowerSupply& supply : supplies) {
        // A supply without an online value is skipped, so it does not count as known to be
        // offline.
        if (!platform::isExternalSource(supply) || !supply.online) continue;
        externalKnown = true;
        // The first online supply is kept, as its voltage and current are read for the adapter
        // figures below.
        if (*supply.online && adapter == nullptr) adapter = &supply;
    }
    if (adapter != nullptr) state = SourceState::ac;
    else if (externalKnown) state = SourceState::battery;
    else if (b.status == QLatin1String("Discharging")) state = SourceState::battery;
    else if (charging || charged || b.status == QLatin1String("Not charging")) state = SourceState::ac;
    // An unknown state leaves isOnBatteryPower at its default rather than guessing.
    if (state != SourceState::unknown) s.isOnBatteryPower = state == SourceState::battery;

    // Battery current (mA) and power (W), signed from the status: drivers disagree on signs.
    const double sign = b.status == QLatin1String("Discharging") ? -1.0
                      : charging                                 ? 1.0
                      : state == SourceState::battery            ? -1.0
                                                                 : 0.0;
    // With a sign of 0 the driver's own sign stands. Otherwise only the magnitude is used: while
    // discharging, 1500 and -1500 both become -1500.
    auto signedMagnitude = [sign](double raw) { return sign == 0.0 ? raw : sign * std::fabs(raw); };
    // 0 stands for an unknown voltage and is tested before each use.
    const double volts = b.voltageNow && *b.voltageNow > 0 ? static_cast<double>(*b.voltageNow) / 1e6 : 0.0;
    std::optional<double> currentMilliAmps;
    if (b.currentNow) {
        currentMilliAmps = signedMagnitude(static_cast<double>(*b.currentNow) / 1000.0);
    } else if (b.powerNow && volts > 0) {
        // Microwatts over volts: 12000000 at 12 V is 1 A, so 1000 mA.
        currentMilliAmps = signedMagnitude(static_cast<double>(*b.powerNow) / 1e6 / volts * 1000.0);
    }
    if (b.powerNow) {
        s.batteryWatts = signedMagnitude(static_cast<double>(*b.powerNow) / 1e6);
    } else if (currentMilliAmps && volts > 0) {
        // The current already carries the sign, so the watts get it too.
        s.batteryWatts = volts * (*currentMilliAmps / 1000.0);
    }
    // Times: the driver's own when it gives them, else from energy (or charge) and the flow.
    const double flow = std::fabs(s.batteryWatts);
    const double amps = currentMilliAmps ? std::fabs(*currentMilliAmps) / 1000.0 : 0.0;
    std::optional<int> timeToFull;
    std::optional<int> timeToEmpty;
    // With 20 of 50 Wh stored and 15 W flowing, 30 Wh are missing and the result is 120 minutes. A
    // zero flow is skipped to avoid the division, and a stored value above full gives a negative
    // time that minutes() drops. A driver time that minutes() rejects stays absent; the estimates
    // are not tried then.
    if (b.timeToFullSeconds) timeToFull = minutes(static_cast<double>(*b.timeToFullSeconds) / 60.0);
    else if (b.energyNow && b.energyFull && flow > 0)
        timeToFull = minutes(static_cast<double>(*b.energyFull - *b.energyNow) / 1e6 / flow * 60.0);
    else if (b.chargeNow && b.chargeFull && amps > 0)
        timeToFull = minutes(static_cast<double>(*b.chargeFull - *b.chargeNow) / 1e6 / amps * 60.0);
    if (b.timeToEmptySeconds) timeToEmpty = minutes(static_cast<double>(*b.timeToEmptySeconds) / 60.0);
    else if (b.energyNow && flow > 0) timeToEmpty = minutes(static_cast<double>(*b.energyNow) / 1e6 / flow * 60.0);
    else if (b.chargeNow && amps > 0) timeToEmpty = minutes(static_cast<double>(*b.chargeNow) / 1e6 / amps * 60.0);

    // From 99.5 % the battery counts as full even when the status does not say so.
    const bool full = charged || s.chargePct >= 99.5;
    const bool onBattery = state == SourceState::battery;
    if (charging && onBattery) {
        // Contradictory: a battery cannot charge while the machine runs from it. The status is
        // stale; what matters is the time left, never a time to full shown as time left.
        s.stateText = batterytexts::onBattery;
        s.discharging = true;
        s.timeRemainingMin = timeToEmpty.value_or(-1);
    } else if (charging) {
        s.stateText = batterytexts::charging;
        s.discharging = false;
        s.timeRemainingMin = timeToFull.value_or(-1);
    } else if (onBattery) {
        s.stateText = batterytexts::onBattery;
        s.discharging = true;
        s.timeRemainingMin = timeToEmpty.value_or(-1);
    } else if (state == SourceState::ac) {
        // External power without charging has no time to show, so a battery below full reads as
        // paused.
        s.stateText = full ? batterytexts::charged : batterytexts::chargingPaused;
        s.timeRemainingMin = -1;
    } else {
        s.stateText = full ? batterytexts::charged : batterytexts::notCharging;
        s.timeRemainingMin = -1;
    }
    // More than 100 mA flowing out marks the battery as draining even on external power; smaller
    // currents are ignored. With the status "Not charging" the raw sign survives, so -500 mA gets
    // here.
    if (currentMilliAmps && *currentMilliAmps < -100.0) {
        s.discharging = true;
    }

    const QString health = b.health.trimmed();
    s.condition = health.isEmpty() || health == QLatin1String("Good") || health == QLatin1String("Unknown")
                      ? batterytexts::normal
                      : health;

    // Controller figures.
    if (b.cycleCount && *b.cycleCount >= 0) s.cycleCount = static_cast<int>(*b.cycleCount);
    // Both values must come from the same pair, energy or charge, since a ratio across the two
    // units would mean nothing.
    std::optional<qint64> design = b.energyFullDesign;
    std::optional<qint64> capacity = b.energyFull;
    if (!design || !capacity) {
        design = b.chargeFullDesign;
        capacity = b.chargeFull;
    }
    if (design && *design > 0 && capacity && *capacity > 0) {
        // 45 of 50 Wh gives 90; a battery holding more than its design value is capped at 100.
        s.healthPct = std::min(100.0, static_cast<double>(*capacity) / static_cast<double>(*design) * 100.0);
    }
    if (b.tempTenths && *b.tempTenths > 0) s.tempC = static_cast<double>(*b.tempTenths) / 10.0;
    // Only a draining battery tells what the machine uses: -8.5 W becomes 8.5 W. While charging,
    // systemWatts keeps its default.
    if (s.batteryWatts < 0) s.systemWatts = -s.batteryWatts;
    s.watts = s.systemWatts;
    // Runs after the current check above, which can set discharging on external power, and
    // replaces the text chosen earlier.
    if (s.discharging && s.isOnBatteryPower == false) {
        s.stateText = s.chargePct >= 99.5 ? batterytexts::charged : batterytexts::pluggedInDraining;
    }

    // Adapter: what the online external supply reports (USB-PD sources give voltage and
    // current; a plain ACPI adapter gives neither).
    if (s.isOnBatteryPower == false && adapter != nullptr) {
        const auto& a = *adapter;
        // A missing or zero measured voltage falls back to the maximum. The current goes the other
        // way round, maximum first, so 20 V with a 3.25 A maximum gives 65 W.
        const std::optional<qint64> microVolts = a.voltageNow && *a.voltageNow > 0 ? a.voltageNow : a.voltageMax;
        const std::optional<qint64> microAmps = a.currentMax && *a.currentMax > 0 ? a.currentMax : a.currentNow;
        if (microVolts && *microVolts > 0) s.adapterVolts = static_cast<double>(*microVolts) / 1e6;
        if (microAmps && *microAmps > 0) s.adapterAmps = static_cast<double>(*microAmps) / 1e6;
        if (s.adapterVolts > 0 && s.adapterAmps > 0) {
            s.adapterWatts = static_cast<int>(std::lround(s.adapterVolts * s.adapterAmps));
        }
    }
    return s;
}

// History gets points only while a battery is present, and watts only when positive, so no zeros
// are drawn for times without a figure.
void BatterySampler::apply(MetricStore& store, const BatterySnapshot& snapshot)
{
    store.setBattery(snapshot);
    if (snapshot.present) {
        store.push(HistoryKey::charge, snapshot.chargePct);
        if (snapshot.systemWatts > 0) {
            store.push(HistoryKey::watts, snapshot.systemWatts);
        }
    }
}

void BatterySampler::sample(MetricStore& store)
{
    const double now = store.monotonicNow();
    if (readInFlight_ || !absent_.due(now)) {
        return;
    }
    readInFlight_ = true;
    QPointer<MetricStore> storeGuard(&store);
    // Copied so that the worker does not touch the sampler.
    const QString root = sysRoot_;
    auto work = [root]() { return snapshotFrom(platform::PowerSupplyReader(root).readSystem()); };
    // `now` is the time the read was started, so the pause after an absent battery counts from
    // there. The flag is cleared even when the store is gone, or no further read would start.
    auto publish = [this, storeGuard, now](BatterySnapshot snapshot) {
        readInFlight_ = false;
        if (snapshot.present) {
            absent_.found();
        } else {
            absent_.absent(now);
        }
        if (storeGuard) {
            apply(*storeGuard, snapshot);
        }
    };
    // The first read is waited for (briefly), so the first reading is not a false "no battery".
    samplerwork::runReadAwaitingTheFirst(this, firstReadStarted_, std::move(work), std::move(publish));
}

} // namespace kestrevane
