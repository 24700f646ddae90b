// The dashboard's card rules: always twelve cards in one order, every card's texts from a full
// laptop store and from a store where nothing can be read, and the rules that once went wrong
// (unreadable fans, an empty Codex data age, non-finite readings).
#include "DashboardFixture.h"

#include "core/AppState.h"
#include "core/MetricStore.h"
#include "core/Theme.h"
#include "panels/DashboardCards.h"
#include "panels/DashCard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kestrevane;

namespace {

// Builds the dashboard's card specs from a metric store and an app state, then compares their
// texts, gauges, chart ranges and colours with expected values. A test writes snapshots into the
// store and asks the fixture for a card, which builds the whole list again, so each check sees the
// store as it is at that moment. Expected times and countdowns are worked out from the store's
// fixed time. Two tests need no cards: the fan summary is called directly with snapshots, and the
// gauge width is a static calculation.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// GoogleTest makes a new fixture object for each test, so readings, hidden modules and layouts set
// in one test don't reach the next.
class DashboardCards : public ::testing::Test {
protected:
    // Fills the app state but leaves the store as constructed. Tests that need readings call a
    // fill function themselves, and the battery, uptime and calendar tests rely on starting from
    // an unfilled store.
    void SetUp() override {
        panelfixtures::fillState(state);
    }
    // Nothing is cached here: a spec fetched before a store change keeps its old texts, so call
    // this again after each change.
    std::vector<DashCardSpec> cards() const { return dashboardCardSpecs(store, state, state.theme()); }
    // Finds a card by identity rather than position, because the CPU and Uptime cards share a
    // module and the order has its own test.
    DashCardSpec cardFor(const QString& identity) const {
        for (const auto& card : cards()) {
            if (card.identity() == identity) {
                return card;
            }
        }
        // Records a failure without stopping the test. The default spec returned below lets the
        // caller's remaining checks run, so expect further mismatches after this message.
        ADD_FAILURE() << "no card " << identity.toStdString();
        return {};
    }
    // Constructed with the fixture's time, Monday 09:41 UTC, not the real clock. Texts such as
    // "since Sat" and "resets in 1d 1h" depend on it.
    MetricStore store{dashfixture::now(), nullptr};
    AppState state{false};
};

TEST_F(DashboardCards, TwelveCardsInOneOrderWhateverTheStripShowsOrTheLayout) {
    dashfixture::fillLaptop(store);
    const QStringList labels{"CPU",    "GPU",    "Memory", "Disk",  "Network", "Sensors",
                             "Battery", "Uptime", "Claude", "Codex", "Up next", "Now playing"};
    const QStringList identities{"cpu", "gpu", "mem", "dsk", "net", "sen", "bat", "uptime", "cc", "cx", "clk", "mus"};
    const auto before = cards();
    // Has to be fatal, since the loop and the checks below index up to element 11.
    ASSERT_EQ(before.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(before[static_cast<std::size_t>(i)].label, labels[i]);
        EXPECT_EQ(before[static_cast<std::size_t>(i)].identity(), identities[i]);
    }
    // The CPU and Uptime cards both open the CPU panel; Uptime wears the dashboard's colour.
    EXPECT_EQ(before[7].module, ModuleID::cpu);
    EXPECT_EQ(before[7].tint, ModuleID::dash);

    // Hides four modules that have cards in the list. They stay hidden while each layout is tried,
    // so both settings are covered together.
    state.setHidden({ModuleID::cpu, ModuleID::gpu, ModuleID::bat, ModuleID::cc});
    for (const PanelLayout layout : allPanelLayouts) {
        state.modifyPrefs([layout](Prefs& prefs) { prefs.panelLayout = layout; });
        // Compares the complete lists, so a changed order or a differing spec fails as well as a
        // missing card.
        EXPECT_EQ(cards(), before);
    }
}

TEST_F(DashboardCards, LaptopStoreReadsEveryCard) {
    dashfixture::fillLaptop(store);
    const Theme theme = state.theme();
    struct Expected {
        const char* identity;
        const char* value;
        const char* sub;
        bool samples;
        std::optional<double> gauge;
    };
    // Derived rows can be checked by hand. Disk: 322.76 of 494.38 is 0.6529, shown as 65%. Codex:
    // the reset lies 90061 s ahead, which is 1 day, 1 hour, 1 minute and 1 second, and the two
    // largest units are shown. Up next: the event starts 7200 s after 09:41, so 11:41.
    const Expected table[] = {
        {"cpu", "37%", "load 2.41", true, std::nullopt},
        {"gpu", "43%", "graphics activity", true, std::nullopt},
        {"mem", "9.9 GB", "pressure 64% · warning", true, std::nullopt},
        {"dsk", "65% used", "R 49 MB/s · W 1.20 GB/s", false, 322.76 / 494.38},
        {"net", "↓ 8.4 MB/s", "↑ 312 KB/s", true, std::nullopt},
        {"sen", "62°C", "2450 rpm max", true, std::nullopt},
        {"bat", "72%", "48m to full", false, 0.72},
        {"uptime", "3d 4h", "since Fri 5:23\u202FAM", false, std::nullopt},
        {"cc", "1.2M", "tokens today · incl. cache", true, std::nullopt},
        {"cx", "72%", "weekly · resets in 1d 1h", false, 0.72},
        {"clk", "11:41\u202FAM", "Design review", false, std::nullopt},
        {"mus", "Windowlicker", "Aphex Twin", false, std::nullopt},
    };
    for (const Expected& row : table) {
        SCOPED_TRACE(row.identity);
        const DashCardSpec card = cardFor(QString::fromUtf8(row.identity));
        EXPECT_EQ(card.value, QString::fromUtf8(row.value));
        EXPECT_EQ(card.sub, QString::fromUtf8(row.sub));
        EXPECT_EQ(card.samples.has_value(), row.samples);
        // Fatal because the dereference of the card's gauge below needs both sides to agree that
        // there is one. A mismatch ends the test, leaving later rows unchecked.
        ASSERT_EQ(card.gauge.has_value(), row.gauge.has_value());
        if (row.gauge) {
            EXPECT_NEAR(*card.gauge, *row.gauge, 1e-9);
        }
    }
    // Gauge colours: a charging battery and a Codex window at 72 % (warn from 65).
    EXPECT_EQ(cardFor("bat").gaugeColor, theme.good);
    EXPECT_EQ(cardFor("cx").gaugeColor, theme.warn);
    // The Claude sparkline spreads its buckets over the whole width; the others use 60 slots.
    EXPECT_EQ(cardFor("cc").slotCount, std::nullopt);
    EXPECT_EQ(cardFor("cpu").slotCount, 60);
    EXPECT_EQ(cardFor("cpu").maxV, 100);
}

TEST_F(DashboardCards, NothingReadableShowsDashesAndReasonsWithoutCharts) {
    dashfixture::fillUnavailable(store);
    // Holds the cards whose value is a plain dash. Network, Claude and Now Playing are checked
    // after the loop, where different things are expected of them.
    const std::pair<const char*, const char*> table[] = {
        {"cpu", "load 0.00"},
        {"gpu", "activity unavailable"},
        {"mem", "pressure unavailable"},
        {"dsk", ""},  // no capacity read: no free space claimed
        {"sen", "Unavailable"},
        {"bat", "No battery"},
        {"uptime", ""},
        {"cx", "Scanning…"},
        {"clk", "Calendar access needed"},
    };
    for (const auto& [identity, sub] : table) {
        SCOPED_TRACE(identity);
        const DashCardSpec card = cardFor(QString::fromUtf8(identity));
        EXPECT_EQ(card.value, QStringLiteral("—"));
        EXPECT_EQ(card.sub, QString::fromUtf8(sub));
        EXPECT_FALSE(card.samples.has_value());
        EXPECT_FALSE(card.gauge.has_value());
    }
    EXPECT_EQ(cardFor("cc").value, QStringLiteral("—"));
    // Now Playing puts its reason in the value itself, where the other cards show a dash and
    // explain in the line below.
    EXPECT_EQ(cardFor("mus").value, QStringLiteral("Unavailable"));
    EXPECT_FALSE(cardFor("net").samples.has_value());
    // With no history the range still has its lower limit of 100, so the scale doesn't collapse to
    // zero.
    EXPECT_EQ(cardFor("net").maxV, 100);
}

TEST_F(DashboardCards, FanSummaryCountsOnlyReadableFans) {
    struct Case {
        std::vector<int> rpms;
        int fanCount;
        const char* expected;
    };
    // Readings decide the speed, but the fan count decides the wording. With -1 and 1500 on two
    // fans the text keeps "max" although one fan was read, and -1 with 0 gives the plural "Fans
    // off". An empty list means unavailable when fans are counted, and "No fans" when the count is
    // 0.
    const Case table[] = {
        {{0, 0}, 2, "Fans off"},
        {{0}, 1, "Fan off"},
        {{1200, 2380}, 2, "2380 rpm max"},
        {{1500}, 1, "1500 rpm"},
        // An unreadable fan (-1) beside one standing still is not "0 rpm max".
        {{-1, 0}, 2, "Fans off"},
        {{-1, 1500}, 2, "1500 rpm max"},
        {{-1, -1}, 2, "Fan speed unavailable"},
        {{}, 2, "Fan speed unavailable"},
        {{}, 0, "No fans"},
    };
    for (const Case& row : table) {
        // A default snapshot reads as "Unavailable", as the last check shows, so each row first
        // marks its sensors as present to reach the fan wording.
        SensorsSnapshot sensors;
        sensors.cpuTempAvailable = true;
        sensors.sensorCount = 6;
        sensors.fanRPMs = row.rpms;
        sensors.fanCount = row.fanCount;
        EXPECT_EQ(dashboardFanSummary(sensors), QString::fromUtf8(row.expected)) << row.expected;
    }
    SensorsSnapshot discovering;
    // The only difference from the default snapshot checked next, which shows that discovery in
    // progress takes precedence over "Unavailable".
    discovering.discovering = true;
    EXPECT_EQ(dashboardFanSummary(discovering), QStringLiteral("Reading sensors…"));
    EXPECT_EQ(dashboardFanSummary(SensorsSnapshot{}), QStringLiteral("Unavailable"));
}

TEST_F(DashboardCards, CodexCardFollowsTheWindowState) {
    dashfixture::fillLaptop(store);
    const Theme theme = state.theme();
    const Date now = store.now();
    struct Case {
        const char* name;
        // Edits a copy of the laptop's Codex snapshot, so a row lists just what differs from a
        // complete scan with 72% of the weekly window.
        std::function<void(CodexSnapshot&)> change;
        const char* value;
        const char* sub;
        bool gauge;
    };
    const Case table[] = {
        {"still scanning", [](CodexSnapshot& c) { c.scanComplete = false; }, "—", "Scanning…", false},
        {"no limit reading", [](CodexSnapshot& c) { c.usageAvailable = false; }, "—", "No limit reading yet", false},
        {"stale with an age", [](CodexSnapshot& c) {
             c.stale = true;
             c.dataAge = QStringLiteral("12 min ago");
         }, "72%", "weekly · as of 12 min ago", true},
        // Without an age the text ends at the window's name, not at "as of ".
        {"stale without an age", [](CodexSnapshot& c) {
             c.stale = true;
             c.dataAge.clear();
         }, "72%", "weekly", true},
        {"reset has passed", [now](CodexSnapshot& c) { c.weeklyResetAt = now.adding(-3600); }, "—",
         "weekly reset at 8:41\u202FAM", false},
        {"a five-hour session window", [now](CodexSnapshot& c) {
             // While a weekly limit exists the card shows it, even though the base also has a
             // session reading of 30%. Clearing this flag moves the card to the session window.
             c.hasWeeklyLimit = false;
             c.sessionPct = 91.5;
             c.sessionWindowMin = 300;
             // 65 seconds reads "1m 05s": under an hour the seconds appear, padded to two digits.
             // The 91.5 above is rounded to 92%.
             c.sessionResetAt = now.adding(65);
         }, "92%", "session · resets in 1m 05s", true},
        {"a non-finite percentage", [](CodexSnapshot& c) { c.weeklyPct = nan; }, "—", "No limit reading yet", false},
    };
    // A copy taken before the loop, because each row overwrites the store's Codex snapshot and
    // changes must not add up from row to row.
    const CodexSnapshot base = store.codex();
    for (const Case& row : table) {
        SCOPED_TRACE(row.name);
        CodexSnapshot codex = base;
        row.change(codex);
        store.setCodex(codex);
        const DashCardSpec card = cardFor("cx");
        EXPECT_EQ(card.value, QString::fromUtf8(row.value));
        EXPECT_EQ(card.sub, QString::fromUtf8(row.sub));
        EXPECT_EQ(card.gauge.has_value(), row.gauge);
    }
    // Gauge colours: bad from 85 %, warn from 65 %, else the Codex colour.
    for (const auto& [pct, colour] : {std::pair{91.0, theme.bad}, std::pair{65.0, theme.warn},
                                      std::pair{40.0, moduleSkinColor(ModuleID::cx, theme)}}) {
        CodexSnapshot codex = base;
        // 65.0 sits exactly on the warning limit, so this also checks that the limit itself counts
        // as a warning.
        codex.weeklyPct = pct;
        store.setCodex(codex);
        EXPECT_EQ(cardFor("cx").gaugeColor, colour) << pct;
    }
}

TEST_F(DashboardCards, NonFiniteReadingsShowADashNeverANumber) {
    dashfixture::fillLaptop(store);
    CPUSnapshot cpu = store.cpu();
    cpu.total = nan;
    cpu.load[0] = inf;
    store.setCpu(cpu);
    GPUSnapshot gpu = store.gpu();
    gpu.util = -inf;
    store.setGpu(gpu);
    DiskSnapshot disk = store.disk();
    // The used percentage drives both value and gauge, so an infinite one removes both. The rates
    // are handled differently: a NaN and a negative rate each read as 0 MB/s.
    disk.usedPct = inf;
    disk.readMBs = nan;
    disk.writeMBs = -4;
    store.setDisk(disk);
    BatterySnapshot battery = store.battery();
    battery.chargePct = nan;
    store.setBattery(battery);
    MemSnapshot mem = store.mem();
    mem.pressurePct = -0.3; // rounds to 0, never "-0"
    mem.pressureLevel = MemoryPressureLevel::warning;
    store.setMem(mem);

    EXPECT_EQ(cardFor("cpu").value, QStringLiteral("—"));
    EXPECT_EQ(cardFor("cpu").sub, QStringLiteral("load —"));
    EXPECT_EQ(cardFor("gpu").value, QStringLiteral("—"));
    EXPECT_EQ(cardFor("dsk").value, QStringLiteral("—"));
    EXPECT_FALSE(cardFor("dsk").gauge.has_value());
    EXPECT_EQ(cardFor("dsk").sub, QStringLiteral("R 0 MB/s · W 0 MB/s"));
    EXPECT_EQ(cardFor("bat").value, QStringLiteral("—"));
    EXPECT_EQ(cardFor("mem").sub, QStringLiteral("pressure 0% · warning"));
    // Goes over the whole list, so a NaN that leaks into a card not checked by name above is
    // caught too.
    for (const auto& card : cards()) {
        EXPECT_FALSE(card.value.contains(QStringLiteral("nan"), Qt::CaseInsensitive)) << card.label.toStdString();
        EXPECT_FALSE(card.sub.contains(QStringLiteral("nan"), Qt::CaseInsensitive)) << card.label.toStdString();
    }
}

TEST_F(DashboardCards, BatteryCardFallsBackToTheLowestPeripheral) {
    const Theme theme = state.theme();
    EXPECT_EQ(cardFor("bat").value, QStringLiteral("—"));
    EXPECT_EQ(cardFor("bat").sub, QStringLiteral("No battery"));

    PeripheralBattery keyboard;
    keyboard.name = QStringLiteral("Keyboard");
    keyboard.percent = 40;
    PeripheralBattery mouse;
    mouse.name = QStringLiteral("Mouse");
    mouse.percent = 15;
    // Has no percentage set and sits between the other two. It must not be taken for the lowest,
    // and the mouse comes last so that picking the first entry would fail.
    PeripheralBattery unknown;
    unknown.name = QStringLiteral("Headset");
    store.setPeripherals({keyboard, unknown, mouse});
    DashCardSpec card = cardFor("bat");
    EXPECT_EQ(card.value, QStringLiteral("15%"));
    EXPECT_EQ(card.sub, QStringLiteral("Mouse"));
    EXPECT_EQ(card.gaugeColor, theme.warn);
    // A missing gauge becomes -1, which fails the comparison instead of dereferencing an empty
    // optional.
    EXPECT_NEAR(card.gauge.value_or(-1), 0.15, 1e-9);

    // An internal battery wins; its colour follows charging and running down.
    BatterySnapshot battery;
    // The peripherals stay in the store, so the checks below show that a present internal battery
    // takes precedence over the mouse at 15%.
    battery.present = true;
    battery.chargePct = 8;
    battery.discharging = true;
    battery.timeRemainingMin = 25;
    store.setBattery(battery);
    EXPECT_EQ(cardFor("bat").gaugeColor, theme.bad);
    EXPECT_EQ(cardFor("bat").sub, QStringLiteral("25m left"));
    battery.discharging = false;
    // The charge is still 8%, which was bad while discharging. Charging alone turns the colour
    // good.
    battery.isCharging = true;
    battery.timeRemainingMin = 95;
    store.setBattery(battery);
    EXPECT_EQ(cardFor("bat").gaugeColor, theme.good);
    EXPECT_EQ(cardFor("bat").sub, QStringLiteral("1h 35m to full"));
    // A negative time means there is no estimate, so the card falls back to the state text instead
    // of a duration.
    battery.timeRemainingMin = -1;
    battery.stateText = QStringLiteral("Charging");
    store.setBattery(battery);
    EXPECT_EQ(cardFor("bat").sub, QStringLiteral("Charging"));
}

// The top of the range is the peak plus 15%, but not below a lower limit. Network: 86 gives 98.9,
// raised to 100, while 200 gives 230. Claude's limit is 1: a peak of 0.8 gives 0.92, raised to 1,
// and 40 gives 46.
TEST_F(DashboardCards, SparklineRangesLeaveHeadroom) {
    for (int i = 0; i < 30; ++i) {
        store.push(HistoryKey::dn, 86);
    }
    EXPECT_EQ(cardFor("net").maxV, 100);
    store.push(HistoryKey::dn, 200);
    EXPECT_NEAR(cardFor("net").maxV, 230, 1e-9);

    ClaudeSnapshot claude;
    claude.scanComplete = true;
    claude.sessionActivity = {0, 0.5, 0.8};
    store.setClaude(claude);
    EXPECT_EQ(cardFor("cc").maxV, 1);
    claude.sessionActivity = {0, 40};
    store.setClaude(claude);
    EXPECT_NEAR(cardFor("cc").maxV, 46, 1e-9);
}

TEST_F(DashboardCards, UptimeSaysWhenTheComputerStarted) {
    // The store's time is Monday 09:41 UTC; times of day are written the locale's way (ICU puts a
    // narrow no-break space before AM and PM).
    struct Case {
        double uptime;
        const char* sub;
    };
    // The older the start, the coarser the text. Three hours back is the same day, so the time
    // suffices; two days and an hour adds the weekday; ten days before 14 December gives just the
    // date.
    const Case table[] = {
        {3 * 3600, "since 6:41\u202FAM"},
        {2 * 86400 + 3600, "since Sat 8:41\u202FAM"},
        {10 * 86400, "since 4 Dec"},
    };
    for (const Case& row : table) {
        CPUSnapshot cpu;
        cpu.uptimeSeconds = row.uptime;
        store.setCpu(cpu);
        EXPECT_EQ(cardFor("uptime").sub, QString::fromUtf8(row.sub)) << row.sub;
    }
    CPUSnapshot cpu;
    cpu.uptimeSeconds = nan;
    store.setCpu(cpu);
    EXPECT_EQ(cardFor("uptime").value, QStringLiteral("—"));
    EXPECT_EQ(cardFor("uptime").sub, QString());
}

TEST_F(DashboardCards, UpNextAndNowPlaying) {
    const Date now = store.now();
    CalendarSnapshot calendar;
    calendar.authorized = true;
    // The calendar authorised above is still a local copy, so the store reports missing access
    // until it is set.
    EXPECT_EQ(cardFor("clk").sub, QStringLiteral("Calendar access needed"));
    store.setCalendar(calendar);
    EXPECT_EQ(cardFor("clk").sub, QStringLiteral("Nothing scheduled"));
    CalendarSnapshot::Event over{QStringLiteral("Stand-up"), {}, {}, 0, now.adding(-7200), now.adding(-3600), false};
    CalendarSnapshot::Event allDay{QStringLiteral("Holiday"), {}, {}, 0, now.adding(-43200), now.adding(43200), true};
    CalendarSnapshot::Event next{QStringLiteral("Review"), {}, {}, 0, now.adding(7200), now.adding(10800), false};
    // The finished event and the all-day one come before the coming one, so taking the first
    // entry, or the first not yet over, would give the wrong title.
    calendar.events = {over, allDay, next};
    store.setCalendar(calendar);
    EXPECT_EQ(cardFor("clk").sub, QStringLiteral("Review"));
    EXPECT_EQ(cardFor("clk").value, next.timeLabelAt(now));
    // With no timed event ahead, the all-day event that spans the present is shown, while the one
    // that ended an hour ago is still passed over.
    calendar.events = {over, allDay};
    store.setCalendar(calendar);
    EXPECT_EQ(cardFor("clk").sub, QStringLiteral("Holiday"));

    NowPlayingSnapshot playing = NowPlayingSnapshot::nothingPlaying();
    store.setNowPlaying(playing);
    EXPECT_EQ(cardFor("mus").value, QStringLiteral("Nothing playing"));
    EXPECT_EQ(cardFor("mus").sub, QString());
    // There is a track but it isn't playing, so the line says "Paused", followed by the app's name
    // if there is one. Without a name the separator goes too.
    playing.hasTrack = true;
    playing.title = QStringLiteral("Song");
    playing.appName = QStringLiteral("Rhythmbox");
    store.setNowPlaying(playing);
    EXPECT_EQ(cardFor("mus").sub, QStringLiteral("Paused · Rhythmbox"));
    playing.appName.clear();
    store.setNowPlaying(playing);
    EXPECT_EQ(cardFor("mus").sub, QStringLiteral("Paused"));
    playing.isPlaying = true;
    playing.artist = QStringLiteral("Artist");
    store.setNowPlaying(playing);
    EXPECT_EQ(cardFor("mus").sub, QStringLiteral("Artist"));
}

// The fill is the fraction times the width, held between 0 and the full width. A small positive
// reading gets at least 6 pixels: 0.01 of 100 would be 1, but 6 is drawn. Zero, negative, NaN and
// absent readings draw nothing, so the minimum doesn't suggest a reading where there is none.
TEST(DashCardGauge, FillKeepsASliverAndStaysInTheBand) {
    EXPECT_EQ(DashCard::gaugeFillWidth(0.01, 100), 6);
    EXPECT_EQ(DashCard::gaugeFillWidth(0.0, 100), 0);
    EXPECT_EQ(DashCard::gaugeFillWidth(1.7, 100), 100);
    EXPECT_EQ(DashCard::gaugeFillWidth(0.5, 100), 50);
    EXPECT_EQ(DashCard::gaugeFillWidth(nan, 100), 0);
    EXPECT_EQ(DashCard::gaugeFillWidth(-0.2, 100), 0);
    EXPECT_EQ(DashCard::gaugeFillWidth(std::nullopt, 100), 0);
}

} // namespace
