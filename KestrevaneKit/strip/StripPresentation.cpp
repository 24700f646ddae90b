/*
 * Turns one module's current readings into the two texts an item draws, its spoken value, its
 * availability and its severity. make() asks the helper's state first for the modules that depend
 * on it, then lets byModule() pick the builder for the module. Builders whose data may be absent
 * return early through loading(), unavailable() or a direct build(), and otherwise finish in
 * live(). Each of these paths ends in build(), so severity words and reasons are joined to the
 * speech in one place. Nothing is kept between calls: readings come from the store and settings
 * from the app state.
 */
#include "strip/StripPresentation.h"

#include "ai/panels/AIFigures.h"
#include "core/AppState.h"
#include "core/Formatters.h"
#include "core/MetricStore.h"
#include "core/SafeRounding.h"
#include "strip/BatteryRuntimeEstimate.h"
#include "strip/StripClockText.h"
#include "strip/StripFormatters.h"
#include "strip/StripTexts.h"

#include <algorithm>
#include <cmath>

namespace kestrevane {

namespace st = striptext;
using A = StripAvailability;
using S = StripSeverity;

// The severity word goes in before the reason, so a warning with a reason is spoken as value,
// warning word, then ". " and the reason. Callers therefore pass the bare spoken value.
StripPresentation StripPresentation::build(QString primary, QString secondary, QString accessibilityValue,
                                           StripAvailability availability, StripSeverity severity,
                                           std::optional<QString> reason) {
    StripPresentation p;
    p.primary = std::move(primary);
    p.secondary = std::move(secondary);
    p.availability = availability;
    p.severity = severity;
    if (severity == S::warning) {
        accessibilityValue += QStringLiteral(", ") + st::warning;
    } else if (severity == S::critical) {
        accessibilityValue += QStringLiteral(", ") + st::critical;
    }
    // A reason of nothing but spaces counts as none, so `diagnosticReason` is either unset or has
    // visible text.
    if (reason) {
        const QString trimmed = reason->trimmed();
        if (!trimmed.isEmpty()) {
            // Builders may pass the same sentence as value and reason, as fans() does without a
            // fan. It is then spoken once but still kept as the diagnostic reason.
            if (trimmed != accessibilityValue) {
                accessibilityValue += QStringLiteral(". ") + trimmed;
            }
            p.diagnosticReason = trimmed;
        }
    }
    p.accessibilityValue = std::move(accessibilityValue);
    return p;
}

StripPresentation StripPresentation::loading(const QString& text) {
    return build(noValueText(), {}, text, A::loading, S::normal);
}

// The reason is optional because some builders know only that the reading is unusable. Those with
// a better sentence than the general one call build() themselves.
StripPresentation StripPresentation::unavailable(std::optional<QString> reason) {
    return build(noValueText(), {}, st::unavailable, A::unavailable, S::normal, std::move(reason));
}

namespace {

// `spoken` comes before `severity` and `secondary`, unlike in build(). Both leading arguments are
// strings, so swapping them would compile and show the speech on the strip.
StripPresentation live(QString primary, QString spoken, S severity = S::normal, QString secondary = {}) {
    return StripPresentation::build(std::move(primary), std::move(secondary), std::move(spoken), A::live, severity);
}

// Both limits are inclusive and the critical one is tested first. With 75 and 90, a value of 75 is
// a warning, 89.9 still is, and 90 is critical. NaN fails both comparisons and gives normal.
S percentSeverity(double value, double warning, double critical) {
    if (value >= critical) {
        return S::critical;
    }
    return value >= warning ? S::warning : S::normal;
}

// Unlike build(), which adds nothing at normal severity, this gives a word for the normal level
// too, so memory can always speak its pressure level.
QString levelWord(S severity) {
    switch (severity) {
    case S::warning: return st::warning;
    case S::critical: return st::critical;
    case S::normal: break;
    }
    return st::normal;
}

// Busy percentage of the CPU or the GPU: three ring samples before the first reading.
StripPresentation usage(const MetricStore& store, HistoryKey key, double value, const QString& loadingText) {
    // The number shown is the latest reading, while the severity is judged on recentRingMean(). A
    // reading of 95 with a mean of 70 shows 95% at normal severity, so one spike does not colour
    // the item.
    if (store.samples(key).size() < 3) {
        return StripPresentation::loading(loadingText);
    }
    const int p = wholePercent(value).value_or(0);
    const int mean = recentRingMean(store, key, value);
    return live(QString::number(p) + QStringLiteral("%"), QString::number(p) + st::perCentUtilised,
                percentSeverity(mean, 75, 90));
}

StripPresentation cpu(const MetricStore& store) {
    const CPUSnapshot& c = store.cpu();
    // Priming is tested before availability, so a CPU reading that has not settled yet shows as
    // loading and not as unavailable.
    if (c.priming) {
        return StripPresentation::loading(st::loadingCPU);
    }
    if (!c.usageAvailable || !std::isfinite(c.total)) {
        return StripPresentation::unavailable();
    }
    return usage(store, HistoryKey::cpu, c.total, st::loadingCPU);
}

StripPresentation gpu(const MetricStore& store) {
    const GPUSnapshot& g = store.gpu();
    // Availability comes before the sample count in usage(). A GPU without a usable figure reads
    // as unavailable at once and does not stay on loading while its ring is short.
    if (!g.utilAvailable || !std::isfinite(g.util)) {
        return StripPresentation::unavailable();
    }
    return usage(store, HistoryKey::gpu, g.util, st::loadingGPU);
}

StripPresentation memory(const MetricStore& store, const AppState& state) {
    const MemSnapshot& m = store.mem();
    // Written as a negated comparison so that NaN is caught as well as zero and negative totals.
    if (!(m.totalGB > 0)) {
        return StripPresentation::loading(st::loadingMemory);
    }
    if (!m.pressureAvailable || !std::isfinite(m.pressurePct)) {
        return StripPresentation::unavailable();
    }
    // Severity follows the reported pressure level and not the percentage, so both readouts of
    // this module carry the same severity for the same snapshot.
    S severity = S::normal;
    if (m.pressureLevel == MemoryPressureLevel::warning) {
        severity = S::warning;
    } else if (m.pressureLevel == MemoryPressureLevel::critical) {
        severity = S::critical;
    }
    const QString level = levelWord(severity);
    if (state.readout(ModuleID::mem) == MenuBarReadout::memoryUsed) {
        // An unreadable figure is spoken as unavailable, as it shows "—".
        QString inUse = st::memoryInUseUnavailable;
        // Used and total are checked apart: with a finite used figure and an unreadable total, the
        // speech still gives the used gigabytes and leaves out the "of" part.
        if (std::isfinite(m.usedGB)) {
            inUse = formatDecimal(1, m.usedGB) + st::gigabytesInUse;
            if (std::isfinite(m.totalGB)) {
                inUse += QLatin1Char(' ') + st::of + safeRoundText(m.totalGB);
            }
        }
        return live(compactGigabytes(m.usedGB), inUse + st::pressure + level, severity);
    }
    const int p = wholePercent(m.pressurePct).value_or(0);
    return live(QString::number(p) + QStringLiteral("%"), QString::number(p) + st::perCentMemoryPressure + level,
                severity);
}

StripPresentation disk(const MetricStore& store, const AppState& state) {
    const DiskSnapshot& d = store.disk();
    if (!(d.totalGB > 0)) {
        return StripPresentation::loading(st::loadingDisk);
    }
    if (!std::isfinite(d.usedPct)) {
        return StripPresentation::unavailable();
    }
    // Judged on the unrounded used share, so 84.9 is still normal whatever whole number is
    // displayed. The free-space readout uses the same severity, although it shows gigabytes.
    const S severity = percentSeverity(d.usedPct, 85, 95);
    if (state.readout(ModuleID::dsk) == MenuBarReadout::diskFree) {
        return live(compactGigabytes(d.freeGB),
                    std::isfinite(d.freeGB) ? formatStorageGB(d.freeGB) + st::free : st::freeSpaceUnavailable, severity);
    }
    const int p = wholePercent(d.usedPct).value_or(0);
    return live(QString::number(p) + QStringLiteral("%"), QString::number(p) + st::perCentUsed, severity);
}

// Upload is the primary text and download the secondary one. The item waits for the first download
// sample and does not look at the upload ring.
StripPresentation network(const MetricStore& store, const AppState& state, bool speak) {
    if (store.samples(HistoryKey::dn).empty()) {
        return StripPresentation::loading(st::loadingNetwork);
    }
    const NetSnapshot& n = store.net();
    const QString up = compactRate(n.upKBs);
    const QString down = compactRate(n.downKBs);
    // The formatted text serves as the validity test: if either rate formats to the no-value text,
    // the whole item is unavailable, so a good rate never stands beside a dash.
    if (up == noValueText() || down == noValueText()) {
        return StripPresentation::unavailable();
    }
    const NetworkLabelStyle style = state.prefs().networkLabelStyle.value_or(NetworkLabelStyle::arrows);
    return live(upLabel(style) + up,
                speak ? st::upload + spokenRate(n.upKBs) + QStringLiteral(", ") + st::download + spokenRate(n.downKBs)
                      : QString(),
                S::normal, downLabel(style) + down);
}

// Severity uses the average CPU temperature and the thermal pressure, even when sensors() displays
// the hottest reading.
S thermal(const SensorsSnapshot& s) { return thermalSeverity(s.thermalPressure, s.cpuTempC); }

StripPresentation sensors(const MetricStore& store, const AppState& state, bool speak) {
    const SensorsSnapshot& s = store.sensors();
    if (s.discovering) {
        return StripPresentation::loading(st::loadingTemperature);
    }
    // Beyond -99 to 999 degrees Celsius a figure is treated as unreadable. The test is on the
    // average, so an unusable average hides the item even if a hottest reading exists.
    if (!s.cpuTempAvailable || !std::isfinite(s.cpuTempC) || s.cpuTempC < -99 || s.cpuTempC > 999) {
        return StripPresentation::unavailable();
    }
    const TemperatureUnit unit = state.temperatureUnit();
    // Nominal pressure is left unsaid; another state is added to the speech only and does not
    // change the drawn text.
    const QString suffix = s.thermalPressure == QLatin1String("nominal") ? QString()
                                                                         : st::thermalPressure + s.thermalPressure;
    // The hottest readout falls back to the average when its figure is not finite or not above
    // zero. The spoken word follows the figure really used, not the setting.
    const bool hottest = state.readout(ModuleID::sen) == MenuBarReadout::cpuHottest && std::isfinite(s.cpuHottestC) &&
                         s.cpuHottestC > 0;
    const double value = hottest ? s.cpuHottestC : s.cpuTempC;
    const QString spoken = speak ? st::cpuPrefix + (hottest ? st::hottest : st::average) + QLatin1Char(' ') +
                                       spokenTemperature(value, unit) + suffix
                                 : QString();
    return live(formatTemperature(false, unit, value), spoken, thermal(s));
}

StripPresentation battery(const MetricStore& store, const AppState& state) {
    const BatterySnapshot& b = store.battery();
    if (!b.present || !std::isfinite(b.chargePct)) {
        // Built directly and not through unavailable(), so the speech says that there is no
        // battery instead of the general word.
        return StripPresentation::build(noValueText(), {}, st::noBattery, A::unavailable, S::normal);
    }
    const int p = wholePercent(b.chargePct).value_or(0);
    QString word;
    // The system's own state text wins over the charging flag. With neither, the percentage is
    // spoken alone.
    if (!b.stateText.isEmpty()) {
        word = b.stateText.toLower();
    } else if (b.isCharging) {
        word = st::charging;
    }
    const QString base = QString::number(p) + st::perCent + (word.isEmpty() ? QString() : QStringLiteral(", ") + word);
    const bool drawing = b.drawingFromBattery();
    // When the power source is unknown, a battery that is not charging is taken to be in use, so
    // low charge still raises the severity. On external power the severity stays normal even at
    // 5%.
    const bool onBattery = drawing || (!b.isOnBatteryPower.has_value() && !b.isCharging);
    S severity = S::normal;
    if (onBattery) {
        // Tested on the whole percentage that is shown: 10 is critical, 11 to 20 a warning, 21
        // normal.
        severity = p <= 10 ? S::critical : (p <= 20 ? S::warning : S::normal);
    }

    std::optional<QString> time;
    // While drawing, a negative remaining time, or one durationText() gives no text for, falls
    // back to the app's own runtime estimate. While charging there is no such fallback, so the
    // time stays unset.
    if (drawing) {
        time = b.timeRemainingMin >= 0 ? BatteryDrain::durationText(b.timeRemainingMin) : std::nullopt;
        if (!time) {
            if (const auto estimate = batteryRuntimeEstimateMinutes(state)) {
                time = BatteryDrain::durationText(*estimate);
            }
        }
    } else if (b.isCharging && b.timeRemainingMin >= 0) {
        time = BatteryDrain::durationText(b.timeRemainingMin);
    }
    const std::optional<QString> watts = batteryWattsText(b);
    // replace() edits in place, so it works on a copy: the short text is still needed as the drawn
    // value while the speech uses the full word.
    const QString wattsPhrase = watts ? QStringLiteral(", ") + QString(*watts).replace(QStringLiteral("W"), st::watts)
                                      : QString();
    const QString percent = QString::number(p) + QStringLiteral("%");

    // A readout whose figure is missing breaks out of the switch and lands on the percentage
    // below, so the choice of watts or time never leaves the item blank.
    switch (state.readout(ModuleID::bat)) {
    case MenuBarReadout::batteryChargeWatts:
        if (watts) {
            return live(percent, base + wattsPhrase, severity, *watts);
        }
        break;
    case MenuBarReadout::batteryTime:
        if (time && (drawing || b.isCharging)) {
            return live(*time, base + QStringLiteral(", ") + *time + QLatin1Char(' ') +
                                   (b.isCharging ? st::toFull : st::left),
                        severity);
        }
        break;
    case MenuBarReadout::batteryWatts:
        if (watts) {
            return live(*watts, base + wattsPhrase, severity);
        }
        break;
    default: break;
    }
    // The time to full is kept out of this default form; only a discharging battery gets a second
    // text here.
    const bool showsTime = drawing && time.has_value();
    return live(percent, showsTime ? base + QStringLiteral(", ") + *time + QLatin1Char(' ') + st::left : base,
                severity, showsTime ? *time : QString());
}

StripPresentation claude(const MetricStore& store, const AppState& state) {
    // An access error comes before the scan state. Otherwise an unreadable source could sit on
    // "scanning" with its cause unseen.
    if (state.claudeAccessError() && !state.claudeAccessError()->isEmpty()) {
        return StripPresentation::unavailable(*state.claudeAccessError());
    }
    const ClaudeSnapshot& c = store.claude();
    if (!c.scanComplete) {
        return StripPresentation::loading(st::scanningClaude);
    }
    const QString t = formatCompactCount(c.tokensToday);
    // The finite test affects speech only: the drawn text is whatever formatCompactCount() gives,
    // while the speech switches to a full sentence for an unreadable count.
    return live(t, std::isfinite(c.tokensToday) ? t + st::tokensToday : st::tokensTodayUnavailable);
}

// Passes through access error, unfinished scan and absent reading in that order before it looks at
// percentages. Only then does the state of the limit window decide whether the percentage may
// still be shown.
StripPresentation codex(const MetricStore& store, const AppState& state) {
    if (state.codexAccessError() && !state.codexAccessError()->isEmpty()) {
        return StripPresentation::unavailable(*state.codexAccessError());
    }
    const CodexSnapshot& c = store.codex();
    if (!c.scanComplete) {
        return StripPresentation::loading(st::scanningCodex);
    }
    if (!c.usageAvailable) {
        return StripPresentation::build(noValueText(), {}, st::noCodexReading, A::unavailable, S::normal);
    }
    // The weekly limit is preferred and the session limit is used without one. wholePercent()
    // gives nothing for an unusable figure, which here means unavailable and not 0%.
    const double v = c.hasWeeklyLimit ? c.weeklyPct : c.sessionPct;
    const auto p = wholePercent(v);
    if (!p) {
        return StripPresentation::unavailable();
    }
    const QString label = c.limitWindowLabel();
    const S severity = percentSeverity(v, 65, 85);
    const QString percent = QString::number(*p) + QStringLiteral("%");
    const CodexSnapshot::WindowState window = c.windowState(store.now());
    switch (window.kind()) {
    case CodexSnapshot::WindowState::Kind::current:
        return live(percent, QString::number(*p) + st::perCentOf + label + st::limit, severity);
    case CodexSnapshot::WindowState::Kind::stale:
        // A stale reading keeps its percentage and severity, since its window has not been found
        // to be over. The reason adds the age of the data when it is known.
        return StripPresentation::build(percent, {}, QString::number(*p) + st::perCentOf + label + st::limitStale,
                                        A::stale, severity,
                                        c.dataAge.isEmpty() ? st::codexStale : st::readingFrom + c.dataAge);
    case CodexSnapshot::WindowState::Kind::resetSince: break;
    }
    // The time alone on the reset's own day, with its date on another: a reset days ago never reads as today's.
    const QString time = aiResetMomentText(window.resetAt().value_or(store.now()), store.now());
    // The percentage belonged to a window that has since reset, so it is replaced by the no-value
    // text and its severity is dropped to normal. A high figure from before the reset would
    // otherwise still look like a warning.
    return StripPresentation::build(noValueText(), {}, capitalisedFirst(label) + st::limitResetAtSpoken + time, A::stale,
                                    S::normal, st::limitResetAt + time + st::noCodexActivitySince);
}

// The primary text stays empty in every case here, not "—"; the track is carried by the spoken
// value alone.
StripPresentation nowPlaying(const MetricStore& store) {
    const NowPlayingSnapshot& n = store.nowPlaying();
    if (!n.available) {
        return StripPresentation::build({}, {}, st::playbackUnavailable, A::unavailable, S::normal);
    }
    if (!n.hasTrack) {
        // Silence is a live state, not a missing reading, yet it carries a reason. As reason and
        // speech are the same text, build() speaks it once.
        return StripPresentation::build({}, {}, st::nothingPlaying, A::live, S::normal, st::nothingPlaying);
    }
    return live({}, n.artist.isEmpty() ? n.title : n.title + QStringLiteral(", ") + n.artist);
}

// `speak` is handed on to stripClockTexts(), so the formatting for speech can be skipped where it
// is not needed.
StripPresentation clock(const MetricStore& store, const AppState& state, bool speak) {
    const ClockSettings settings = state.clockSettings();
    const StripClockTexts texts = stripClockTexts(store.now(), settings, speak);
    return live(texts.line1, texts.spoken, S::normal, texts.line2);
}

// Separates four cases after discovery: no fan, fans without a readable speed, fans standing
// still, and fans turning.
StripPresentation fans(const MetricStore& store) {
    const SensorsSnapshot& s = store.sensors();
    if (s.discovering) {
        return StripPresentation::loading(st::loading);
    }
    if (s.fanCount < 1) {
        return StripPresentation::build(noValueText(), {}, st::noFans, A::unavailable, S::normal, st::noFans);
    }
    std::optional<int> fastest;
    // Negative speeds count as unreadable and are skipped. Speeds of -1, 0 and 1200 give 1200; -1
    // and -1 leave `fastest` unset; 0 and 0 give 0, which is shown as off. An optional is needed
    // to tell the last two apart.
    for (const int rpm : s.fanRPMs) {
        if (rpm >= 0) {
            fastest = std::max(fastest.value_or(0), rpm);
        }
    }
    if (!fastest) {
        return StripPresentation::build(noValueText(), {}, st::fanSpeedUnavailable, A::unavailable, S::normal);
    }
    if (*fastest < 1) {
        return live(st::off, s.fanCount == 1 ? st::fanOff : st::fansOff);
    }
    return live(compactRPM(*fastest), QString::number(*fastest) + st::rpm);
}

StripPresentation gpuTemperature(const MetricStore& store, const AppState& state, bool speak) {
    const SensorsSnapshot& s = store.sensors();
    if (s.discovering) {
        return StripPresentation::loading(st::loading);
    }
    // Zero and below and 150 degrees and above are taken as no sensor. Both ends are excluded, so
    // 149.9 is still shown.
    if (!std::isfinite(s.gpuTempC) || s.gpuTempC <= 0 || s.gpuTempC >= 150) {
        return StripPresentation::build(noValueText(), {}, st::noGPUTemperature, A::unavailable, S::normal,
                                        st::noGPUTemperatureSensor);
    }
    const TemperatureUnit unit = state.temperatureUnit();
    // The ring and the limits of 85 and 95 are in Celsius. The user's unit is applied to the texts
    // only, so switching to Fahrenheit does not move the severity.
    const int mean = recentRingMean(store, HistoryKey::gpuTmp, s.gpuTempC);
    return live(formatTemperature(false, unit, s.gpuTempC),
                speak ? st::gpuPrefix + spokenTemperature(s.gpuTempC, unit) : QString(),
                percentSeverity(mean, 85, 95));
}

// The draw is read from the battery snapshot but does not depend on a battery being present. Zero
// counts as no reading, not as a draw of 0 W.
StripPresentation power(const MetricStore& store) {
    const double w = store.battery().systemWatts;
    if (!std::isfinite(w) || w <= 0) {
        return StripPresentation::unavailable(st::noPowerDraw);
    }
    return live(compactWatts(w), formatDecimal(1, w) + st::watts);
}

// The two texts are fixed read and write markers without figures; the rates are found only in the
// speech. Availability is tested before the ring, so a missing source does not look like loading.
StripPresentation diskActivity(const MetricStore& store, bool speak) {
    const DiskSnapshot& d = store.disk();
    if (!d.ioAvailable) {
        return StripPresentation::unavailable(st::diskActivityUnavailable);
    }
    if (store.samples(HistoryKey::dskR).empty()) {
        return StripPresentation::loading(st::loadingDiskActivity);
    }
    return live(st::readMarker,
                speak ? st::read + spokenRate(d.readMBs * 1000) + QStringLiteral(", ") + st::write +
                            spokenRate(d.writeMBs * 1000)
                      : QString(),
                S::normal, st::writeMarker);
}

// The modules whose readings come through the helper first ask for its state.
std::optional<StripPresentation> helperGate(ModuleID module, const AppState& state) {
    // An empty result means that the module may read its sensors. Reconnecting is among the states
    // let through, so the last readings stay visible and make() marks them as stale.
    const HelperStatus& helper = state.helperStatus();
    switch (helper.state) {
    case HelperConnectionState::checking:
        return StripPresentation::loading(module == ModuleID::gpu   ? st::loadingGPU
                                          : module == ModuleID::sen ? st::loadingTemperature
                                                                    : st::loading);
    case HelperConnectionState::notConnected:
    case HelperConnectionState::incompatible: return StripPresentation::unavailable(helper.detail);
    default: return std::nullopt;
    }
}

// The one list of helper modules; make() uses it both for the gate and for the stale mark, so a
// module added here gets both.
bool usesHelper(ModuleID module) {
    return module == ModuleID::gpu || module == ModuleID::sen || module == ModuleID::fan ||
           module == ModuleID::gpuTemp;
}

// Only the spoken values that cost a formatting pass of their own are left out without speech;
// make() clears the rest.
StripPresentation byModule(ModuleID module, const MetricStore& store, const AppState& state, bool speak) {
    switch (module) {
    // No default case is given, so a compiler that warns about unhandled enum values can point
    // here when a module is added. Until it is handled, it would fall through to the app menu
    // text.
    case ModuleID::dash: return live({}, st::systemOverview);
    case ModuleID::cpu: return cpu(store);
    case ModuleID::gpu: return gpu(store);
    case ModuleID::mem: return memory(store, state);
    case ModuleID::dsk: return disk(store, state);
    case ModuleID::net: return network(store, state, speak);
    case ModuleID::sen: return sensors(store, state, speak);
    case ModuleID::bat: return battery(store, state);
    case ModuleID::cc: return claude(store, state);
    case ModuleID::cx: return codex(store, state);
    case ModuleID::mus: return nowPlaying(store);
    case ModuleID::clk: return clock(store, state, speak);
    case ModuleID::fan: return fans(store);
    case ModuleID::gpuTemp: return gpuTemperature(store, state, speak);
    case ModuleID::power: return power(store);
    case ModuleID::diskIO: return diskActivity(store, speak);
    case ModuleID::app: break;
    }
    return live({}, st::appMenu);
}

} // namespace

// The gate comes first, because the builders know nothing of the helper and would present old or
// empty sensor values as a normal reading.
StripPresentation StripPresentation::make(ModuleID module, const MetricStore& store, const AppState& appState,
                                          Speech speech) {
    const bool speak = speech == Speech::spoken;
    StripPresentation p;
    if (const std::optional<StripPresentation> gated = usesHelper(module) ? helperGate(module, appState) : std::nullopt) {
        p = *gated;
    } else {
        p = byModule(module, store, appState, speak);
    }
    // Done for gated results too, so a silent presentation has no speech whichever path made it.
    if (!speak) {
        p.accessibilityValue.clear();
    }
    // Only live results are changed: loading and unavailable already say that there is no current
    // figure, and marking them stale would suggest that there is one. Text and severity stay as
    // they were.
    if (usesHelper(module) && appState.helperStatus().state == HelperConnectionState::reconnecting &&
        p.availability == A::live) {
        p.availability = A::stale;
    }
    return p;
}

} // namespace kestrevane
