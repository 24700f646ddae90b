/*
 * Turns the store's snapshots into the plain values of twelve dashboard cards, one builder
 * function per card, which dashboardCardSpecs runs in a fixed order. Each builder starts from
 * card(), reads its snapshot and fills in the value, the context line and either a gauge or
 * samples with their range. A missing reading leaves the chart fields unset and puts a placeholder
 * or a short reason in the texts, so a card never drops out of the list. Some builders ask
 * StripPresentation why a reading is missing. Nothing here keeps state between calls; colours come
 * from the theme through moduleSkinColor.
 */
#include "panels/DashboardCards.h"

#include "ai/AIUsageTexts.h"
#include "ai/panels/AIFigures.h"
#include "core/AppState.h"
#include "core/Formatters.h"
#include "core/HistoryMetric.h"
#include "core/MetricStore.h"
#include "core/ModuleMeta.h"
#include "core/SafeRounding.h"
#include "core/Theme.h"
#include "core/Utf8Text.h"
#include "panels/BatterySections.h"
#include "panels/ChartValueFormatters.h"
#include "panels/DashboardTimeText.h"
#include "panels/MemoryPanelSpec.h"
#include "panels/MetricChartSeries.h"
#include "panels/PanelTexts.h"
#include "strip/StripFormatters.h"
#include "strip/StripPresentation.h"

#include <algorithm>
#include <cmath>

namespace kestrevane {

namespace {

namespace pt = paneltexts;

// Sets only the module and the label; everything else keeps the defaults of DashCardSpec, such as
// a range of 0 to 1, 60 slots and no chart. Each builder must therefore set the range its own
// samples need.
DashCardSpec card(ModuleID module, const char* label) {
    DashCardSpec spec;
    spec.module = module;
    spec.label = text(label);
    return spec;
}

// Without a usage reading the samples stay unset, so no sparkline stands beside the placeholder.
// The load figure does not depend on that reading and is shown either way.
DashCardSpec cpuCard(const MetricStore& store) {
    DashCardSpec spec = card(ModuleID::cpu, pt::cardCPU);
    const CPUSnapshot& cpu = store.cpu();
    if (cpu.usageAvailable) {
        spec.value = percentText(cpu.total);
        spec.samples = store.samples(HistoryKey::cpu);
    } else {
        spec.value = noValueText();
    }
    spec.sub = text(pt::loadPrefix) + formatDecimal(2, cpu.load[0]);
    // Usage is a percentage, so the range is fixed at 0 to 100, with minV left at its default,
    // rather than following the samples.
    spec.maxV = 100;
    return spec;
}

// A utilisation reading settles the card at once. Only without one is the strip's presentation
// built, to tell a reading that is still loading from one that cannot be had.
DashCardSpec gpuCard(const MetricStore& store, const AppState& state) {
    DashCardSpec spec = card(ModuleID::gpu, pt::cardGPU);
    const GPUSnapshot& gpu = store.gpu();
    spec.maxV = 100;
    if (gpu.utilAvailable) {
        spec.value = percentText(gpu.util);
        spec.sub = text(pt::graphicsActivity);
        spec.samples = store.samples(HistoryKey::gpu);
        return spec;
    }
    spec.value = noValueText();
    const StripPresentation presentation = StripPresentation::make(ModuleID::gpu, store, state);
    switch (presentation.availability) {
    case StripAvailability::unavailable:
        // The specific reason wins when there is one; the general text is the fallback.
        spec.sub = presentation.diagnosticReason.value_or(text(pt::activityUnavailable));
        break;
    case StripAvailability::loading:
        spec.sub = text(pt::loading);
        break;
    default:
        spec.sub = text(pt::activityUnavailable);
        break;
    }
    return spec;
}

// The figure and the pressure are judged separately: the value needs a known total and a finite
// used amount, while the context line and the sparkline need a pressure reading. Either half can
// be missing while the other is shown.
DashCardSpec memoryCard(const MetricStore& store) {
    DashCardSpec spec = card(ModuleID::mem, pt::cardMemory);
    const MemSnapshot& mem = store.mem();
    spec.maxV = 100;
    spec.value = mem.totalGB > 0 && std::isfinite(mem.usedGB) ? formatDecimal(1, mem.usedGB) + text(pt::gigabytesSuffix)
                                                               : noValueText();
    if (mem.pressureAvailable) {
        spec.sub = text(pt::pressurePrefix) + percentText(mem.pressurePct);
        // The level is named only when it is not normal, so the line stays short in the ordinary
        // case.
        if (mem.pressureLevel != MemoryPressureLevel::normal) {
            spec.sub += text(pt::partSeparator) + memoryPressureLevelText(mem.pressureLevel);
        }
        spec.samples = store.samples(HistoryKey::mem);
    } else {
        spec.sub = text(pt::pressureUnavailable);
    }
    return spec;
}

// A disk rate in MB/s: a negative or non-finite rate counts as 0.
QString diskRateText(double megabytesPerSecond) {
    const double rate = std::isfinite(megabytesPerSecond) && megabytesPerSecond > 0 ? megabytesPerSecond : 0.0;
    // Read and write rates both go through the diskRead format, so the two halves of the disk line
    // look alike.
    return formatHistoryValue(TemperatureUnit::celsius, HistoryMetric::diskRead, rate);
}

// A total above zero is the sign that the capacity has been read. The context line prefers live
// rates, then free space, and stays empty when neither is known.
DashCardSpec diskCard(const MetricStore& store) {
    DashCardSpec spec = card(ModuleID::dsk, pt::cardDisk);
    const DiskSnapshot& disk = store.disk();
    const auto used = safeRound(disk.usedPct);
    if (disk.totalGB > 0 && used) {
        spec.value = QString::number(*used) + text(pt::usedSuffix);
        // The gauge takes the unrounded percentage as a fraction: 62.4 percent used fills 0.624 of
        // the band while the text shows a whole number.
        spec.gauge = disk.usedPct / 100;
    } else {
        spec.value = noValueText();
    }
    if (disk.ioAvailable) {
        spec.sub = text(pt::readPrefix) + diskRateText(disk.readMBs) + text(pt::partSeparator) + text(pt::writePrefix) +
                   diskRateText(disk.writeMBs);
    } else if (disk.totalGB > 0) {
        // Free space only once the capacity has been read: before, "0 GB free" would be wrong.
        spec.sub = formatDecimal(0, disk.freeGB) + text(pt::gigabytesFree);
    }
    return spec;
}

DashCardSpec networkCard(const MetricStore& store) {
    DashCardSpec spec = card(ModuleID::net, pt::cardNetwork);
    const NetSnapshot& net = store.net();
    spec.value = text(pt::downPrefix) + formatRateKBs(net.downKBs).joined();
    spec.sub = text(pt::upPrefix) + formatRateKBs(net.upKBs).joined();
    auto samples = store.samples(HistoryKey::dn);
    // The ceiling has to be worked out before the samples are moved into the spec below, because
    // the moved-from vector can no longer be relied on.
    spec.maxV = headroomCeiling(samples, 100);
    // An empty history leaves the samples unset, which means no sparkline, rather than a sparkline
    // without points.
    if (!samples.empty()) {
        spec.samples = std::move(samples);
    }
    return spec;
}

DashCardSpec sensorsCard(const MetricStore& store, const AppState& state) {
    DashCardSpec spec = card(ModuleID::sen, pt::cardSensors);
    const SensorsSnapshot& sensors = store.sensors();
    auto ring = store.samples(HistoryKey::tmp);
    // The range follows the recorded temperatures instead of starting at zero. It is read from the
    // ring before the ring is moved into the spec.
    const auto [lower, upper] = chartDomain(ring);
    spec.minV = lower;
    spec.maxV = upper;
    if (sensors.cpuTempAvailable) {
        spec.value = formatTemperature(true, state.temperatureUnit(), sensors.cpuTempC);
        spec.samples = std::move(ring);
    } else {
        spec.value = noValueText();
    }
    spec.sub = dashboardFanSummary(sensors);
    return spec;
}

// The machine's own battery comes first. Without one, the card shows the peripheral with the
// lowest charge, and only when no peripheral reports a level does it say that there is no battery.
DashCardSpec batteryCard(const MetricStore& store, const Theme& theme) {
    DashCardSpec spec = card(ModuleID::bat, pt::cardBattery);
    const BatterySnapshot& battery = store.battery();
    if (battery.present) {
        spec.value = percentText(battery.chargePct);
        spec.gauge = battery.chargePct / 100;
        spec.sub = dashboardBatteryText(battery);
        // A charge that cannot be read (even an infinite one) warns of nothing.
        const QColor skin = moduleSkinColor(ModuleID::bat, theme);
        spec.gaugeColor =
            std::isfinite(battery.chargePct) || battery.isCharging ? chargeColor(battery, theme, skin) : skin;
        return spec;
    }
    const PeripheralBattery* lowest = nullptr;
    int lowestLevel = 0;
    for (const PeripheralBattery& device : store.peripherals()) {
        const auto level = device.lowestLevel();
        // Devices without a level are skipped, and the strict comparison keeps the first of
        // equals: with levels 40, 15 and 15 the second device is shown.
        if (level && (lowest == nullptr || *level < lowestLevel)) {
            lowest = &device;
            lowestLevel = *level;
        }
    }
    if (lowest == nullptr) {
        spec.value = noValueText();
        spec.sub = dashboardBatteryText(battery);
        return spec;
    }
    spec.value = QString::number(lowestLevel) + text(pt::percent);
    spec.sub = lowest->name;
    // The divisor is a floating-point number on purpose: 15 / 100.0 gives 0.15, whereas an integer
    // division would leave every level below 100 with an empty gauge.
    spec.gauge = lowestLevel / 100.0;
    spec.gaugeColor = levelColour(lowestLevel, theme, moduleSkinColor(ModuleID::bat, theme));
    return spec;
}

DashCardSpec uptimeCard(const MetricStore& store) {
    DashCardSpec spec = card(ModuleID::cpu, pt::cardUptime);
    // This card opens the CPU module's panel just as the CPU card does, so it needs a key of its
    // own; otherwise identity() would return the same string for both.
    spec.key = text(pt::uptimeKey);
    spec.tint = ModuleID::dash;
    const double uptime = store.cpu().uptimeSeconds;
    // An infinite uptime passes the first test, so the second is needed before the boot time is
    // worked out by subtracting the uptime from the store's current time.
    if (uptime > 0 && std::isfinite(uptime)) {
        spec.value = formatDurationShort(uptime);
        spec.sub = text(pt::sincePrefix) + dashboardBootTimeText(store.now().adding(-uptime), store.now());
    } else {
        spec.value = noValueText();
    }
    return spec;
}

DashCardSpec claudeCard(const MetricStore& store, const AppState& state) {
    DashCardSpec spec = card(ModuleID::cc, pt::cardClaude);
    // Clears the default of 60 slots, so the session activity spreads over the whole width however
    // many samples there are.
    spec.slotCount.reset();
    const ClaudeSnapshot& claude = store.claude();
    spec.maxV = headroomCeiling(claude.sessionActivity, 1);
    const StripPresentation presentation = StripPresentation::make(ModuleID::cc, store, state);
    switch (presentation.availability) {
    case StripAvailability::live:
        spec.value = formatCompactCount(claude.tokensToday);
        spec.sub = text(pt::tokensToday);
        if (!claude.sessionActivity.empty()) {
            spec.samples = claude.sessionActivity;
        }
        break;
    case StripAvailability::loading:
        spec.value = noValueText();
        spec.sub = text(pt::loading);
        break;
    case StripAvailability::unavailable:
        spec.value = noValueText();
        spec.sub = presentation.diagnosticReason.value_or(text(pt::unavailableLower));
        break;
    default:
        spec.value = noValueText();
        spec.sub = text(pt::unavailableLower);
        break;
    }
    return spec;
}

// The value starts as the placeholder, and each early return leaves it so with no gauge. The
// checks run in order: scan unfinished, no limit reading, window already reset, and only then a
// usable percentage.
DashCardSpec codexCard(const MetricStore& store, const AppState& state, const Theme& theme) {
    DashCardSpec spec = card(ModuleID::cx, pt::cardCodex);
    const CodexSnapshot& codex = store.codex();
    spec.value = noValueText();
    if (!codex.scanComplete) {
        spec.sub = text(pt::scanning);
        return spec;
    }
    const StripPresentation presentation = StripPresentation::make(ModuleID::cx, store, state);
    if (presentation.availability == StripAvailability::unavailable || !codex.usageAvailable) {
        spec.sub = presentation.diagnosticReason.value_or(text(pt::noLimitReading));
        return spec;
    }
    // The weekly limit takes precedence over the session limit. The percentage and the reset time
    // must come from the same window, so both follow this one flag.
    const bool weekly = codex.hasWeeklyLimit;
    const double pct = weekly ? codex.weeklyPct : codex.sessionPct;
    const std::optional<Date> reset = weekly ? codex.weeklyResetAt : codex.sessionResetAt;
    const QString window = codex.limitWindowLabel();
    const CodexSnapshot::WindowState windowState = codex.windowState(store.now());
    // Once the window has reset, the stored percentage belongs to the past window, so the card
    // gives the moment of the reset instead of a figure. The reset time is dereferenced only for
    // this kind.
    if (windowState.kind() == CodexSnapshot::WindowState::Kind::resetSince) {
        spec.sub = window + text(pt::resetAt) + aiResetMomentText(*windowState.resetAt(), store.now());
        return spec;
    }
    spec.value = percentText(pct);
    spec.gauge = pct / 100;
    // Both thresholds are inclusive: 85 is already bad, 65 up to just under 85 is a warning, and
    // anything lower takes the module's colour.
    spec.gaugeColor = pct >= 85   ? theme.bad
                      : pct >= 65 ? theme.warn
                                  : moduleSkinColor(ModuleID::cx, theme);
    if (windowState.kind() == CodexSnapshot::WindowState::Kind::current) {
        spec.sub = window + text(pt::resetsIn) + AICalc::countdownText(reset, store.now());
    } else if (codex.dataAge.isEmpty()) {
        // Without an age there is nothing to say after "as of".
        spec.sub = window;
    } else {
        spec.sub = window + text(pt::asOf) + codex.dataAge;
    }
    return spec;
}

// Picks the first timed event that is not over, in the order the calendar lists them, and falls
// back to the first all-day one. With an all-day holiday listed before a meeting, the meeting is
// shown.
DashCardSpec upNextCard(const MetricStore& store) {
    DashCardSpec spec = card(ModuleID::clk, pt::cardUpNext);
    const CalendarSnapshot& calendar = store.calendar();
    spec.value = noValueText();
    if (!calendar.authorized) {
        spec.sub = text(pt::calendarAccessNeeded);
        return spec;
    }
    const Date now = store.now();
    const CalendarSnapshot::Event* chosen = nullptr;
    const CalendarSnapshot::Event* firstKept = nullptr;
    for (const auto& event : calendar.events) {
        // An event that ends exactly now counts as over; one without an end time is kept.
        if (event.end && !(*event.end > now)) {
            continue;
        }
        if (firstKept == nullptr) {
            firstKept = &event;
        }
        if (!event.isAllDay) {
            chosen = &event;
            break;
        }
    }
    if (chosen == nullptr) {
        chosen = firstKept;
    }
    if (chosen == nullptr) {
        spec.sub = text(pt::nothingScheduled);
        return spec;
    }
    spec.value = chosen->timeLabelAt(now);
    spec.sub = chosen->title;
    return spec;
}

DashCardSpec nowPlayingCard(const MetricStore& store, const AppState& state) {
    DashCardSpec spec = card(ModuleID::mus, pt::cardNowPlaying);
    const NowPlayingSnapshot& playing = store.nowPlaying();
    if (!playing.available) {
        spec.value = text(pt::unavailable);
        spec.sub = StripPresentation::make(ModuleID::mus, store, state)
                       .diagnosticReason.value_or(text(pt::openPanelForDetails));
        return spec;
    }
    if (!playing.hasTrack) {
        spec.value = text(pt::nothingPlaying);
        return spec;
    }
    spec.value = playing.title;
    // The app's name stands in for a missing artist. Both may be empty, which is why the paused
    // line below has a form without a source.
    const QString source = playing.artist.isEmpty() ? playing.appName : playing.artist;
    if (playing.isPlaying) {
        spec.sub = source;
    } else {
        spec.sub = source.isEmpty() ? text(pt::paused) : text(pt::pausedPrefix) + source;
    }
    return spec;
}

} // namespace

QString DashCardSpec::identity() const { return key.value_or(rawValue(module)); }

QColor moduleSkinColor(ModuleID module, const Theme& theme) {
    return theme.skin == Skin::expressive ? accentColor(module) : theme.accent;
}

// The tint override wins over the card's own module, so the uptime card can open the CPU panel and
// still carry the dashboard's colour.
QColor dashCardTint(const DashCardSpec& spec, const Theme& theme) {
    return moduleSkinColor(spec.tint.value_or(spec.module), theme);
}

// The order of the checks matters: during discovery the counts may not be final, so that case is
// answered before any count is trusted. Past the counts, RPMs of 0, 1200 and -1 give 1200 with the
// maximum suffix, two of -1 give the unavailable text, and 0 alone gives the off text.
QString dashboardFanSummary(const SensorsSnapshot& sensors) {
    if (sensors.discovering) {
        return text(pt::readingSensors);
    }
    if (!sensors.cpuTempAvailable && sensors.sensorCount == 0) {
        return text(pt::unavailable);
    }
    if (sensors.fanCount == 0) {
        return text(pt::noFans);
    }
    // Unreadable fans are negative: only readable entries count, and only a spinning fan is a speed.
    std::optional<int> fastest;
    bool anyReadable = false;
    for (const int rpm : sensors.fanRPMs) {
        if (rpm >= 0) {
            anyReadable = true;
        }
        if (rpm > 0) {
            fastest = std::max(fastest.value_or(0), rpm);
        }
    }
    if (!anyReadable) {
        return text(pt::fanSpeedUnavailable);
    }
    if (fastest) {
        QString summary = QString::number(*fastest) + text(pt::rpm);
        // The suffix depends on how many entries there are, not on how many fans spin, since the
        // figure is then the highest of several.
        if (sensors.fanRPMs.size() >= 2) {
            summary += text(pt::rpmMax);
        }
        return summary;
    }
    return text(sensors.fanCount == 1 ? pt::fanOff : pt::fansOff);
}

QString dashboardBatteryText(const BatterySnapshot& battery) {
    if (!battery.present) {
        return text(pt::noBatteryShort);
    }
    // A negative time means there is no estimate, so the battery's own state text is used; zero
    // minutes still counts as an estimate.
    if (battery.timeRemainingMin < 0) {
        return battery.stateText;
    }
    if (battery.isCharging) {
        return formatMinutes(battery.timeRemainingMin) + text(pt::toFull);
    }
    // An unknown power source counts as not being on battery, so without the discharging flag the
    // state text is shown rather than a time left.
    if (battery.discharging || battery.isOnBatteryPower.value_or(false)) {
        return formatMinutes(battery.timeRemainingMin) + text(pt::left);
    }
    return battery.stateText;
}

std::vector<DashCardSpec> dashboardCardSpecs(const MetricStore& store, const AppState& state, const Theme& theme) {
    return {
        cpuCard(store),
        gpuCard(store, state),
        memoryCard(store),
        diskCard(store),
        networkCard(store),
        sensorsCard(store, state),
        batteryCard(store, theme),
        uptimeCard(store),
        claudeCard(store, state),
        codexCard(store, state, theme),
        upNextCard(store),
        nowPlayingCard(store, state),
    };
}

} // namespace kestrevane
