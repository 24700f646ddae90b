// StripPresentation.make per module: text, spoken value, availability, severity and reason, as a
// table run under en_US and de_DE (only decimals differ between the two); made without speech,
// the same but silent.
#include "strip/StripPresentation.h"

#include "core/AppState.h"
#include "core/MetricStore.h"
#include "history/BatteryHistoryStore.h"
#include "strip/StripTestInputs.h"
#include "support/NonFinite.h"
#include "support/TestSupport.h"

#include "StripTestPrinting.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace kestrevane;

namespace {

using A = StripAvailability;
using S = StripSeverity;

// Built anew for each row, so a row whose setup does nothing exercises the state of a store and
// app that have received no data, and no row can see what an earlier one stored.
struct Fixture {
    // The fixed time is the base for the clock texts and for the Codex reset times, which are set
    // as offsets from store.now(). Changing it means rewriting the expected dates and hours in
    // both languages.
    MetricStore store{Date::fromUnix(1765700000), nullptr}; // 2025-12-14 08:13:20 UTC
    AppState state{false};
};

// One row's expected result in both languages. German texts are overrides: an empty string or
// nullopt means the English expectation holds for German too, so a row cannot ask for a German
// text that is empty where the English one is not.
struct Expected {
    // The defaults let a plain row stop after its three texts. Arguments are positional, so a row
    // that needs a late one must fill those before it: the stacked clock row passes nullopt for
    // germanReason only to reach germanSecondary. Inside the initialisers the bare names are the
    // parameters, which are moved into the members of the same name.
    Expected(QString primary, QString secondary, QString spoken, A availability = A::live, S severity = S::normal,
             std::optional<QString> reason = std::nullopt, QString germanPrimary = {}, QString germanSpoken = {},
             std::optional<QString> germanReason = std::nullopt, QString germanSecondary = {})
        : primary(std::move(primary)), secondary(std::move(secondary)), spoken(std::move(spoken)),
          availability(availability), severity(severity), reason(std::move(reason)),
          germanPrimary(std::move(germanPrimary)), germanSpoken(std::move(germanSpoken)),
          germanReason(std::move(germanReason)), germanSecondary(std::move(germanSecondary)) {}
    QString primary;
    QString secondary;
    QString spoken;
    A availability;
    S severity;
    // Compared as an optional, so nullopt demands that no reason be stored; an empty string would
    // not match it.
    std::optional<QString> reason;
    QString germanPrimary; // when the German text differs
    QString germanSpoken;
    // Uses nullopt rather than an empty string for "same as English", matching how reason itself
    // is held.
    std::optional<QString> germanReason;
    QString germanSecondary;
};

// One table row. The setup runs against a new Fixture before the presentation is made, and name is
// streamed into failed checks, because the loop alone would not tell which row broke.
struct Case {
    const char* name;
    ModuleID module;
    // Must take all it needs from the Fixture it is given. The table is built once but run by two
    // tests, so state kept outside the Fixture would carry over from the English run to the German
    // one.
    std::function<void(Fixture&)> setup;
    Expected expected;
};

CPUSnapshot cpuAt(double total) {
    CPUSnapshot c;
    // Stays true even when a row passes a total that is not a number, so that row shows the value
    // itself being rejected and not just the availability flag being read.
    c.usageAvailable = true;
    c.total = total;
    return c;
}

// The percentage is fixed while the level varies, which shows that severity follows the level:
// 41.5 is normal in one row and a warning in another. The figures also exercise rounding, 41.5 to
// 42% and 9.49 to 9.5G.
MemSnapshot memory(MemoryPressureLevel level) {
    MemSnapshot m;
    m.totalGB = 16;
    m.usedGB = 9.49;
    m.pressureAvailable = true;
    m.pressurePct = 41.5;
    m.pressureLevel = level;
    return m;
}

// Sets only presence and charge; rows add the power state they are about. That state decides the
// severity: 10 per cent on battery power is critical, while 10 per cent charging is normal.
BatterySnapshot battery(double charge) {
    BatterySnapshot b;
    b.present = true;
    b.chargePct = charge;
    return b;
}

// Takes the module before the readout, the reverse of AppState::setReadout, so the arguments swap
// places here.
void setReadout(AppState& state, ModuleID module, MenuBarReadout readout) { state.setReadout(readout, module); }

// A memory-only battery history that tracked `seconds` on battery from `from` to `to` per cent.
void trackUnplugged(AppState& state, double from, double to, int seconds) {
    // Built locally and filled before it is handed over, so the state receives a history that
    // already holds the whole discharge.
    auto history = std::make_unique<BatteryHistoryStore>(std::nullopt);
    // Samples are 5 seconds apart and include both ends, so 300 seconds gives 61 of them. Pass a
    // positive multiple of 5: another length would stop short of the final charge, and zero would
    // divide by zero below.
    for (int i = 0; i <= seconds; i += 5) {
        // Linear fall from one charge to the other. The difference is a double and is multiplied
        // first, so no integer division cuts the fraction: from 61 to 60 over 300 seconds, i = 150
        // gives 61 - 1 * 150 / 300 = 60.5.
        BatterySnapshot b = battery(from - (from - to) * i / seconds);
        b.isOnBatteryPower = true;
        // These times start at 1000 and are not taken from the Fixture's clock; for a 300 second
        // run they go from 1000 to 1300.
        history->record(b, Date{1000.0 + i});
    }
    // Ownership passes to the state here, so history is empty afterwards and must not be used.
    state.setBatteryHistory(std::move(history));
}

// The table is a local static, built on the first call and returned by reference to both tests.
// Its texts are literals and its setups run later, so it does not matter which locale is active
// when it is built.
const std::vector<Case>& cases() {
    // The CPU rows keep text and severity apart. Samples 10, 10, 10, 10, 95 average 27, so
    // severity stays normal although the text shows the current 95%. Two samples still count as
    // loading; three (90, 91, 92) are enough for a live, critical result.
    static const std::vector<Case> all{
        {"dash", ModuleID::dash, [](Fixture&) {}, {"", "", "System overview"}},
        {"app", ModuleID::app, [](Fixture&) {}, {"", "", "Kestrevane menu"}},
        // CPU
        {"cpu priming", ModuleID::cpu, [](Fixture& f) { auto c = cpuAt(10); c.priming = true; f.store.setCpu(c); },
         {"—", "", "Loading CPU usage", A::loading}},
        {"cpu unavailable", ModuleID::cpu, [](Fixture& f) { f.store.setCpu(cpuAt(notANumber)); },
         {"—", "", "Unavailable", A::unavailable}},
        {"cpu two samples", ModuleID::cpu,
         [](Fixture& f) { f.store.setCpu(cpuAt(30)); pushAll(f.store, HistoryKey::cpu, {30, 30}); },
         {"—", "", "Loading CPU usage", A::loading}},
        {"cpu mean 74.6 warns", ModuleID::cpu,
         [](Fixture& f) { f.store.setCpu(cpuAt(74.6)); pushAll(f.store, HistoryKey::cpu, {74.6, 74.6, 74.6, 74.6, 74.6}); },
         {"75%", "", "75 per cent utilised, warning", A::live, S::warning}},
        {"cpu one spike stays normal", ModuleID::cpu,
         [](Fixture& f) { f.store.setCpu(cpuAt(95)); pushAll(f.store, HistoryKey::cpu, {10, 10, 10, 10, 95}); },
         {"95%", "", "95 per cent utilised"}},
        {"cpu critical", ModuleID::cpu,
         [](Fixture& f) { f.store.setCpu(cpuAt(92)); pushAll(f.store, HistoryKey::cpu, {90, 91, 92}); },
         {"92%", "", "92 per cent utilised, critical", A::live, S::critical}},
        // GPU and the helper gate
        {"gpu live", ModuleID::gpu,
         [](Fixture& f) { GPUSnapshot g; g.utilAvailable = true; g.util = 12.4; f.store.setGpu(g);
                          // The samples average 11, yet the expected text is 12%: it comes from
                          // the snapshot's 12.4, rounded, and not from the history.
                          pushAll(f.store, HistoryKey::gpu, {10, 11, 12}); },
         {"12%", "", "12 per cent utilised"}},
        {"gpu helper checking", ModuleID::gpu,
         [](Fixture& f) { HelperStatus h; h.state = HelperConnectionState::checking; f.state.setHelperStatus(h); },
         {"—", "", "Loading GPU usage", A::loading}},
        {"sensors helper not connected", ModuleID::sen,
         [](Fixture& f) { HelperStatus h; h.state = HelperConnectionState::notConnected; h.detail = "Helper is off. ";
                          // The detail ends in a space on purpose: the expected reason is trimmed,
                          // and it follows the spoken "Unavailable" after a full stop.
                          f.state.setHelperStatus(h); },
         {"—", "", "Unavailable. Helper is off.", A::unavailable, S::normal, QString("Helper is off.")}},
        {"gpu reconnecting is stale", ModuleID::gpu,
         [](Fixture& f) { GPUSnapshot g; g.utilAvailable = true; g.util = 50; f.store.setGpu(g);
                          pushAll(f.store, HistoryKey::gpu, {50, 50, 50});
                          // Reconnecting keeps the last value on show and marks it stale, whereas
                          // the checking state above gives a dash and loading.
                          HelperStatus h; h.state = HelperConnectionState::reconnecting; f.state.setHelperStatus(h); },
         {"50%", "", "50 per cent utilised", A::stale}},
        // Memory
        {"memory loading", ModuleID::mem, [](Fixture&) {}, {"—", "", "Loading memory pressure", A::loading}},
        {"memory pressure", ModuleID::mem, [](Fixture& f) { f.store.setMem(memory(MemoryPressureLevel::normal)); },
         {"42%", "", "42 per cent memory pressure, normal"}},
        {"memory used at warning", ModuleID::mem,
         [](Fixture& f) { f.store.setMem(memory(MemoryPressureLevel::warning));
                          // In the spoken text the first "warning" is the pressure level and the
                          // second is the suffix for severity, so the repetition is expected.
                          setReadout(f.state, ModuleID::mem, MenuBarReadout::memoryUsed); },
         {"9.5G", "", "9.5 gigabytes in use of 16, pressure warning, warning", A::live, S::warning, std::nullopt,
          "9,5G", "9,5 gigabytes in use of 16, pressure warning, warning"}},
        // Disk
        {"disk at 85.0 warns", ModuleID::dsk,
         [](Fixture& f) { DiskSnapshot d; d.totalGB = 500; d.usedPct = 85.0; d.freeGB = 75; f.store.setDisk(d); },
         {"85%", "", "85 per cent used, warning", A::live, S::warning}},
        {"disk free", ModuleID::dsk,
         [](Fixture& f) { DiskSnapshot d; d.totalGB = 500; d.usedPct = 20; d.freeGB = 412.3; f.store.setDisk(d);
                          // The strip rounds 412.3 to 412G while speech keeps the decimal, so only
                          // speech differs in German. The German primary repeats the English one
                          // just to reach the spoken argument.
                          setReadout(f.state, ModuleID::dsk, MenuBarReadout::diskFree); },
         {"412G", "", "412.3 GB free", A::live, S::normal, std::nullopt, "412G", "412,3 GB free"}},
        // Network
        {"net loading", ModuleID::net, [](Fixture&) {}, {"—", "", "Loading network throughput", A::loading}},
        {"net arrows", ModuleID::net,
         [](Fixture& f) { NetSnapshot n; n.upKBs = 12; n.downKBs = 45000; f.store.setNet(n);
                          // Rates step up by thousands, not 1024: 45000 kilobytes per second is
                          // 45M, where division by 1024 would round to 44M.
                          f.store.push(HistoryKey::dn, 1); },
         {"↑12K", "↓45M", "Upload 12 kilobytes per second, download 45 megabytes per second"}},
        {"net letters", ModuleID::net,
         [](Fixture& f) { NetSnapshot n; n.upKBs = 12; n.downKBs = 4.5e7; f.store.setNet(n);
                          f.store.push(HistoryKey::dn, 1);
                          // The label style changes the arrows to letters on the strip only;
                          // speech says upload and download either way. The rate of 4.5e7 takes
                          // two steps of a thousand to become 45G.
                          f.state.modifyPrefs([](Prefs& p) { p.networkLabelStyle = NetworkLabelStyle::letters; }); },
         {"U12K", "D45G", "Upload 12 kilobytes per second, download 45 gigabytes per second"}},
        {"net not finite", ModuleID::net,
         [](Fixture& f) { NetSnapshot n; n.upKBs = notANumber; f.store.setNet(n); f.store.push(HistoryKey::dn, 1); },
         {"—", "", "Unavailable", A::unavailable}},
        // Sensors
        {"sensors discovering", ModuleID::sen,
         [](Fixture& f) { SensorsSnapshot s; s.discovering = true; f.store.setSensors(s); },
         {"—", "", "Loading temperature", A::loading}},
        {"sensors fair", ModuleID::sen,
         [](Fixture& f) { SensorsSnapshot s; s.cpuTempAvailable = true; s.cpuTempC = 54.4; s.thermalPressure = "fair";
                          // The warning comes from the thermal pressure "fair", not from 54
                          // degrees: the next row reads 71 degrees without a pressure and stays
                          // normal. The unit is set so that the expected text does not rest on the
                          // default preference.
                          f.store.setSensors(s); f.state.modifyPrefs([](Prefs& p) { p.temperatureUnit = TemperatureUnit::celsius; }); },
         {"54°", "", "CPU average 54 degrees Celsius, thermal pressure fair, warning", A::live, S::warning}},
        {"sensors hottest", ModuleID::sen,
         [](Fixture& f) { SensorsSnapshot s; s.cpuTempAvailable = true; s.cpuTempC = 50; s.cpuHottestC = 71;
                          // Average and hottest differ so that the wrong one would show: 71
                          // degrees Celsius is 159.8 Fahrenheit, shown as 160, while the average
                          // of 50 would give 122.
                          f.store.setSensors(s); setReadout(f.state, ModuleID::sen, MenuBarReadout::cpuHottest);
                          f.state.modifyPrefs([](Prefs& p) { p.temperatureUnit = TemperatureUnit::fahrenheit; }); },
         {"160°", "", "CPU hottest 160 degrees Fahrenheit"}},
        {"sensors out of range", ModuleID::sen,
         [](Fixture& f) { SensorsSnapshot s; s.cpuTempAvailable = true; s.cpuTempC = 1000; f.store.setSensors(s); },
         {"—", "", "Unavailable", A::unavailable}},
        // Battery
        {"no battery", ModuleID::bat, [](Fixture&) {}, {"—", "", "No battery", A::unavailable}},
        {"battery 20 on battery warns", ModuleID::bat,
         [](Fixture& f) { auto b = battery(20); b.discharging = true; b.timeRemainingMin = 95; f.store.setBattery(b); },
         {"20%", "1h35", "20 per cent, 1h35 left, warning", A::live, S::warning}},
        {"battery 10 critical", ModuleID::bat,
         [](Fixture& f) { auto b = battery(10); b.isOnBatteryPower = true; f.store.setBattery(b); },
         {"10%", "", "10 per cent, critical", A::live, S::critical}},
        {"battery charging normal", ModuleID::bat,
         [](Fixture& f) { auto b = battery(10); b.isCharging = true; b.isOnBatteryPower = false; b.timeRemainingMin = 50;
                          // The 50 minutes to full are set but expected nowhere, since this row
                          // keeps the default readout. The batteryTime readout is what brings the
                          // time to full into the text, as a later row shows.
                          f.store.setBattery(b); },
         {"10%", "", "10 per cent, charging"}},
        {"battery discharging without estimate", ModuleID::bat,
         [](Fixture& f) { auto b = battery(60); b.discharging = true; b.timeRemainingMin = -1; f.store.setBattery(b); },
         {"60%", "", "60 per cent"}},
        {"battery discharging with a tracked estimate", ModuleID::bat,
         [](Fixture& f) { trackUnplugged(f.state, 61, 60, 300); auto b = battery(60); b.discharging = true;
                          // One per cent lost in 300 seconds means 5 minutes per per cent, so the
                          // remaining 60 per cent lasts 300 minutes, or 5h00. The history is
                          // consulted here because the reported time is -1.
                          b.timeRemainingMin = -1; f.store.setBattery(b); },
         {"60%", "5h00", "60 per cent, 5h00 left"}},
        {"battery reported time wins over the estimate", ModuleID::bat,
         [](Fixture& f) { trackUnplugged(f.state, 61, 60, 300); auto b = battery(60); b.discharging = true;
                          // Same history as the row above, but a reported 42 minutes replaces the
                          // tracked 5h00. Below an hour the text has minutes only.
                          b.timeRemainingMin = 42; f.store.setBattery(b); },
         {"60%", "42m", "60 per cent, 42m left"}},
        {"battery time while full", ModuleID::bat,
         [](Fixture& f) { auto b = battery(100); b.isOnBatteryPower = false; b.stateText = "Fully Charged";
                          // With no time to show, the time readout falls back to the charge.
                          // Speech puts the state text in lower case.
                          f.store.setBattery(b); setReadout(f.state, ModuleID::bat, MenuBarReadout::batteryTime); },
         {"100%", "", "100 per cent, fully charged"}},
        {"battery time to full", ModuleID::bat,
         [](Fixture& f) { auto b = battery(40); b.isCharging = true; b.isOnBatteryPower = false; b.timeRemainingMin = 75;
                          // With this readout the time takes the primary place and the charge is
                          // left to speech: 75 minutes becomes 1h15.
                          f.store.setBattery(b); setReadout(f.state, ModuleID::bat, MenuBarReadout::batteryTime); },
         {"1h15", "", "40 per cent, charging, 1h15 to full"}},
        {"battery charge and watts", ModuleID::bat,
         [](Fixture& f) { auto b = battery(55); b.isCharging = true; b.isOnBatteryPower = false; b.batteryWatts = 12.3;
                          // While charging, the watts carry a plus sign and are rounded to whole
                          // numbers here, 12.3 to +12W.
                          f.store.setBattery(b); setReadout(f.state, ModuleID::bat, MenuBarReadout::batteryChargeWatts); },
         {"55%", "+12W", "55 per cent, charging, +12 watts"}},
        {"battery watts discharging", ModuleID::bat,
         [](Fixture& f) { auto b = battery(80); b.discharging = true; b.batteryWatts = -7.46; f.store.setBattery(b);
                          // Discharge is negative in the snapshot but shown as a magnitude: -7.46
                          // becomes 7.5W with no sign.
                          setReadout(f.state, ModuleID::bat, MenuBarReadout::batteryWatts); },
         {"7.5W", "", "80 per cent, 7.5 watts", A::live, S::normal, std::nullopt, "7,5W", "80 per cent, 7,5 watts"}},
        // Claude Code and Codex
        {"claude access error", ModuleID::cc,
         [](Fixture& f) { f.state.setClaudeAccessError(QString("Choose the .claude folder")); },
         {"—", "", "Unavailable. Choose the .claude folder", A::unavailable, S::normal, QString("Choose the .claude folder")}},
        {"claude scanning", ModuleID::cc, [](Fixture&) {}, {"—", "", "Scanning Claude Code usage", A::loading}},
        {"claude tokens", ModuleID::cc,
         [](Fixture& f) { ClaudeSnapshot c; c.scanComplete = true; c.tokensToday = 1234567; f.store.setClaude(c); },
         {"1.2M", "", "1.2M tokens today", A::live, S::normal, std::nullopt, "1,2M", "1,2M tokens today"}},
        {"codex no reading", ModuleID::cx,
         [](Fixture& f) { auto c = CodexSnapshot::empty(); c.scanComplete = true; f.store.setCodex(c); },
         {"—", "", "No rate-limit reading in recent Codex sessions", A::unavailable}},
        {"codex weekly current", ModuleID::cx,
         [](Fixture& f) { auto c = CodexSnapshot::empty(); c.scanComplete = true; c.usageAvailable = true;
                          // The reset lies an hour after the store's time, so the reading still
                          // counts. Compare the last Codex row, where a reset in the past discards
                          // the percentage.
                          c.hasWeeklyLimit = true; c.weeklyPct = 70; c.weeklyResetAt = f.store.now().adding(3600);
                          f.store.setCodex(c); },
         {"70%", "", "70 per cent of weekly limit, warning", A::live, S::warning}},
        {"codex stale", ModuleID::cx,
         [](Fixture& f) { auto c = CodexSnapshot::empty(); c.scanComplete = true; c.usageAvailable = true;
                          // Staleness and severity are independent: an old reading of 90 per cent
                          // is still critical. The age text goes into the reason, which speech
                          // adds as a second sentence.
                          c.sessionPct = 90; c.stale = true; c.dataAge = "2h ago"; f.store.setCodex(c); },
         {"90%", "", "90 per cent of session limit, stale, critical. Reading from 2h ago", A::stale, S::critical,
          QString("Reading from 2h ago")}},
        {"codex reset since", ModuleID::cx,
         [](Fixture& f) { auto c = CodexSnapshot::empty(); c.scanComplete = true; c.usageAvailable = true;
                          // Ten minutes before 08:13:20 is 08:03:20, hence 8:03 in the texts.
                          // Since the limit has been reset after the reading, the 90 per cent is
                          // dropped for a dash and severity is normal instead of critical.
                          c.sessionPct = 90; c.sessionResetAt = f.store.now().adding(-600); f.store.setCodex(c); },
         {"—", "", "Session limit reset at 8:03\u202FAM. Limit reset at 8:03\u202FAM; no Codex activity on this computer since",
          A::stale, S::normal, QString("Limit reset at 8:03\u202FAM; no Codex activity on this computer since"), "—",
          "Session limit reset at 08:03. Limit reset at 08:03; no Codex activity on this computer since",
          QString("Limit reset at 08:03; no Codex activity on this computer since")}},
        // Now Playing
        {"nothing playing", ModuleID::mus, [](Fixture&) {},
         {"", "", "Nothing playing", A::live, S::normal, QString("Nothing playing")}},
        {"player unavailable", ModuleID::mus,
         [](Fixture& f) { f.store.setNowPlaying(NowPlayingSnapshot::unavailable()); },
         {"", "", "Playback information unavailable", A::unavailable}},
        {"track", ModuleID::mus,
         [](Fixture& f) { auto n = NowPlayingSnapshot::nothingPlaying(); n.hasTrack = true; n.title = "So What";
                          // Title and artist are expected in speech only; both strip texts stay
                          // empty for this module.
                          n.artist = "Miles Davis"; f.store.setNowPlaying(n); },
         {"", "", "So What, Miles Davis"}},
        // Fans
        {"no fans", ModuleID::fan, [](Fixture&) {},
         {"—", "", "This computer has no fans", A::unavailable, S::normal, QString("This computer has no fans")}},
        {"fans unreadable", ModuleID::fan,
         [](Fixture& f) { SensorsSnapshot s; s.fanCount = 2; s.fanRPMs = {-1, -1}; f.store.setSensors(s); },
         {"—", "", "Fan speed unavailable", A::unavailable}},
        {"fan off", ModuleID::fan,
         [](Fixture& f) { SensorsSnapshot s; s.fanCount = 1; s.fanRPMs = {0}; f.store.setSensors(s); },
         {"Off", "", "Fan off"}},
        {"fans spinning", ModuleID::fan,
         [](Fixture& f) { SensorsSnapshot s; s.fanCount = 2; s.fanRPMs = {1800, 12400}; f.store.setSensors(s); },
         {"12k", "", "12400 rpm"}},
        // GPU temperature
        {"gpu temperature 150", ModuleID::gpuTemp,
         [](Fixture& f) { SensorsSnapshot s; s.gpuTempC = 150; f.store.setSensors(s); },
         {"—", "", "No GPU temperature reading. No GPU temperature sensor was found", A::unavailable, S::normal,
          QString("No GPU temperature sensor was found")}},
        {"gpu temperature 149.9", ModuleID::gpuTemp,
         [](Fixture& f) { SensorsSnapshot s; s.gpuTempC = 149.9; f.store.setSensors(s);
                          // The upper bound is tested before rounding: 149.9 is accepted and then
                          // displayed as 150°, while exactly 150 in the row above counts as no
                          // reading.
                          f.state.modifyPrefs([](Prefs& p) { p.temperatureUnit = TemperatureUnit::celsius; }); },
         {"150°", "", "GPU 150 degrees Celsius, critical", A::live, S::critical}},
        // Power
        {"power", ModuleID::power,
         [](Fixture& f) { BatterySnapshot b; b.systemWatts = 8.44; f.store.setBattery(b); },
         {"8.4W", "", "8.4 watts", A::live, S::normal, std::nullopt, "8,4W", "8,4 watts"}},
        {"power unavailable", ModuleID::power, [](Fixture&) {},
         {"—", "", "Unavailable. This computer doesn't report its power draw", A::unavailable, S::normal,
          QString("This computer doesn't report its power draw")}},
        // Clock (08:13:20 UTC; the test main pins TZ=UTC)
        {"clock date and time", ModuleID::clk,
         [](Fixture& f) { f.state.modifyPrefs([](Prefs& p) { p.showSeconds = false; p.clockLayout = ClockLayout::dateTime; }); },
         {"14 Sun \u00B7 8:13\u202FAM", "", "Sunday, December 14, 2025 at 8:13\u202FAM", A::live, S::normal,
          std::nullopt, "So., 14. \u00B7 08:13", "Sonntag, 14. Dezember 2025 um 08:13"}},
        {"clock stacked with seconds", ModuleID::clk,
         [](Fixture& f) { f.state.modifyPrefs([](Prefs& p) { p.showSeconds = true; p.clockLayout = ClockLayout::stacked; }); },
         {"8:13:20\u202FAM", "Sun, Dec 14", "Sunday, December 14, 2025 at 8:13:20\u202FAM", A::live, S::normal,
          std::nullopt, "08:13:20", "Sonntag, 14. Dezember 2025 um 08:13:20", std::nullopt, "So., 14. Dez."}},
        // Disk activity
        {"disk activity unavailable", ModuleID::diskIO, [](Fixture&) {},
         {"—", "", "Unavailable. Disk activity is unavailable", A::unavailable, S::normal,
          QString("Disk activity is unavailable")}},
        {"disk activity", ModuleID::diskIO,
         [](Fixture& f) { DiskSnapshot d; d.ioAvailable = true; d.readMBs = 1.5; d.writeMBs = 0.012; f.store.setDisk(d);
                          // R and W are the whole strip text; the rates appear in speech only.
                          // Each rate picks its own unit, so 0.012 megabytes is spoken as 12
                          // kilobytes.
                          f.store.push(HistoryKey::dskR, 1.5); },
         {"R", "W", "Read 1.5 megabytes per second, write 12 kilobytes per second"}},
    };
    return all;
}

// The caller must have set the locale already, since the flag only selects the expected texts and
// changes no formatting. The checks are EXPECT, so one bad row does not hide those after it.
void runTable(bool german) {
    for (const Case& c : cases()) {
        Fixture f;
        c.setup(f);
        const StripPresentation p = StripPresentation::make(c.module, f.store, f.state);
        const Expected& e = c.expected;
        // The conditional binds more loosely than &&, so the German text is chosen only when
        // german is set and an override exists; otherwise the English one is used.
        const QString primary = german && !e.germanPrimary.isEmpty() ? e.germanPrimary : e.primary;
        const QString spoken = german && !e.germanSpoken.isEmpty() ? e.germanSpoken : e.spoken;
        EXPECT_EQ(p.primary, primary) << c.name << ": " << p.primary.toStdString();
        const QString secondary = german && !e.germanSecondary.isEmpty() ? e.germanSecondary : e.secondary;
        EXPECT_EQ(p.secondary, secondary) << c.name << ": " << p.secondary.toStdString();
        EXPECT_EQ(p.accessibilityValue, spoken) << c.name;
        EXPECT_EQ(p.availability, e.availability) << c.name;
        EXPECT_EQ(p.severity, e.severity) << c.name;
        // Here the test is whether the optional holds a value, not whether its text is empty.
        EXPECT_EQ(p.diagnosticReason, german && e.germanReason ? e.germanReason : e.reason) << c.name;
        // Made without speech, it draws the same and says nothing.
        StripPresentation silent = StripPresentation::make(c.module, f.store, f.state, StripPresentation::Speech::silent);
        EXPECT_TRUE(silent.accessibilityValue.isEmpty()) << c.name;
        // Copying the spoken text over cancels the one permitted difference, so the equality check
        // below covers the remaining state of the two presentations.
        silent.accessibilityValue = p.accessibilityValue;
        EXPECT_EQ(silent, p) << c.name;
    }
}

} // namespace

// Numbers follow Qt's default locale and clock texts the process's locale environment (ICU), so
// both are pinned; ICU writes a narrow no-break space before "AM".
TEST(StripPresentation, PerModuleInEnglish) {
    // A named local, so it lives until runTable returns; an unnamed temporary would be gone before
    // the first row. LC_ALL takes precedence over LANG and the other LC_ variables, so the
    // machine's own settings cannot change the clock texts.
    testsupport::ScopedEnv clockLocale("LC_ALL", QStringLiteral("en_US.UTF-8"));
    runTable(false);
}

TEST(StripPresentation, PerModuleInGerman) {
    // Needed as well as the environment: this one gives the decimal comma, as in 9,5G, and the
    // next gives the German dates and 24-hour times.
    testsupport::ScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
    testsupport::ScopedEnv clockLocale("LC_ALL", QStringLiteral("de_DE.UTF-8"));
    runTable(true);
}

TEST(StripPresentation, ConstructionRule) {
    // A reason equal to the spoken value is stored but not spoken twice; blank reasons vanish.
    const StripPresentation same =
        StripPresentation::build("—", "", "Nothing playing", A::live, S::normal, QString("  Nothing playing\n"));
    // The reason is trimmed before it is compared with the spoken text, so the surrounding spaces
    // and line break do not cause it to be spoken again.
    EXPECT_EQ(same.accessibilityValue, QStringLiteral("Nothing playing"));
    EXPECT_EQ(same.diagnosticReason, QStringLiteral("Nothing playing"));
    const StripPresentation blank = StripPresentation::build("1", "", "x", A::live, S::critical, QString(" \n "));
    // The severity word is appended by build itself, and the blank reason leaves no trailing full
    // stop or space behind.
    EXPECT_EQ(blank.accessibilityValue, QStringLiteral("x, critical"));
    EXPECT_EQ(blank.diagnosticReason, std::nullopt);
}
