// The battery history store over a temporary data folder: the lazy load and its merge, health
// points, limits, the file cap, unreadable files kept aside, serialised saves and termination.
#include "core/FakeClock.h"
#include "core/LogCapture.h"
#include "core/StateFolder.h"
#include "history/HistoryTestSupport.h"
#include "support/TestSupport.h"
#include "history/BatteryHistoryStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>
#include <unistd.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace kestrevane;
using historytest::onBattery;
using testsupport::FakeClock;
using testsupport::readFile;
using testsupport::stamp;
using testsupport::stampSeconds;
using testsupport::writeFile;

namespace {

// Built from an on-battery reading with the three power flags turned round, so it ends an open
// period. The default health of 0 is refused as a health point, which lets a test close a period
// without adding one.
BatterySnapshot pluggedIn(double health = 0, int cycles = 0) {
    BatterySnapshot s = onBattery(90, health, cycles);
    s.isOnBatteryPower = false;
    s.discharging = false;
    s.isCharging = true;
    return s;
}

// A finished period of 600 s and 4 points: stored(1000, 70) runs from 1000 to 1600 and from 70 to
// 66. A different `startCharge` tells apart two periods that share a start.
BatterySession stored(double start, double startCharge = 80) {
    return BatterySession{Date{start}, Date{start + 600}, 600, 4, startCharge, startCharge - 4};
}

class BatteryHistoryStoreTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running against a folder that was not made.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // The subfolder is not made by the fixture. Tests that begin without a file therefore also
    // rely on the store's first save creating it.
    QString file() const { return dir.filePath(QStringLiteral("Kestrevane/battery-history.json")); }
    // The fake clock stands at `stampSeconds`, so the suffix of a file kept aside is known in
    // advance as `stamp`. Periods and health points are dated by the time passed to `record`
    // instead.
    std::unique_ptr<BatteryHistoryStore> make() {
        return std::make_unique<BatteryHistoryStore>(file(), std::make_shared<FakeClock>(stampSeconds));
    }
    // Lets the worker finish and the main thread take in what it handed back.
    static void settle(BatteryHistoryStore& store) {
        // One round is not enough: handling what the worker handed back may schedule another
        // write, which only the next round waits for. The assertion leaves this helper alone, and
        // the calling test runs on.
        for (int i = 0; i < 5; ++i) {
            ASSERT_TRUE(store.waitForWrites(5000));
            QCoreApplication::processEvents();
        }
    }
    // Reads the file anew at each call, so the result is what the disk holds at that moment. It is
    // empty when the bytes do not decode.
    std::optional<BatteryHistoryArchive> onDisk() const { return BatteryHistoryArchive::decode(readFile(file())); }
    // One reading a second on battery from `from` for `seconds`, 0.01 point a second.
    static void unplugged(BatteryHistoryStore& store, double from, int seconds, double charge = 80) {
        // The end is included so that the period lasts the full `seconds`: 70 gives 71 readings,
        // from 80 down to 79.3. The last reading leaves the period open, and the caller closes it
        // with another reading or with `finishForTermination`.
        for (int i = 0; i <= seconds; ++i) {
            store.record(onBattery(charge - i * 0.01), Date{from + i});
        }
    }

    QTemporaryDir dir;
};

} // namespace

// No event is processed until `settle`, so the load's result cannot be taken in earlier, and the
// first checks see only what was recorded in memory.
TEST_F(BatteryHistoryStoreTest, RecordsBeforeTheLoadStayInMemoryThenMergeAndSave) {
    BatteryHistoryArchive file0;
    file0.sessions = {stored(1000), stored(1000, 70), stored(5000)};  // the later duplicate wins
    writeFile(file(), file0.encode(), 0600);
    auto store = make();
    unplugged(*store, 8000, 70);
    store->record(pluggedIn(), Date{8071});  // closes a 70 s period before the file is taken in
    EXPECT_TRUE(store->isLoading());
    EXPECT_EQ(store->sessions().size(), 1U);
    EXPECT_EQ(onDisk()->sessions.size(), 3U) << "no save before the merge";

    settle(*store);
    EXPECT_FALSE(store->isLoading());
    // Two distinct stored starts, 1000 and 5000, and the recorded 8000 make three, ordered by
    // start. The recorded period therefore comes last, although it was in memory first.
    ASSERT_EQ(store->sessions().size(), 3U);
    EXPECT_EQ(store->sessions()[0], stored(1000, 70));
    EXPECT_EQ(store->sessions()[2].startedAt, Date{8000});
    EXPECT_EQ(onDisk()->sessions.size(), 3U) << "the merge itself writes nothing";

    // This period closes after the load, so it is the one that sets off a save: three merged
    // periods and this one make the four expected on disk.
    unplugged(*store, 9000, 61);
    store->record(BatterySnapshot{}, Date{9062});  // no battery: closes and saves, no health point
    settle(*store);
    const auto saved = onDisk();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->sessions, store->sessions());
    EXPECT_EQ(saved->sessions.size(), 4U);
    EXPECT_TRUE(saved->health.empty());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file()).constData(), &st), 0);
    // The mask drops the file type bits and leaves the permissions to compare.
    EXPECT_EQ(st.st_mode & 0777, 0600U) << "private to the user";
}

// The start time is what identifies a period in the merge. Both begin at 8000, so one remains, and
// its start charge of 80 rather than 99 shows that the reading in memory wins over the file.
TEST_F(BatteryHistoryStoreTest, APeriodRecordedDuringTheLoadReplacesTheStoredOneWithTheSameStart) {
    BatteryHistoryArchive file0;
    file0.sessions = {stored(8000, 99)};
    writeFile(file(), file0.encode());
    auto store = make();
    unplugged(*store, 8000, 70);
    store->record(pluggedIn(), Date{8071});
    settle(*store);
    ASSERT_EQ(store->sessions().size(), 1U);
    EXPECT_EQ(store->sessions()[0].startCharge, 80);
}

TEST_F(BatteryHistoryStoreTest, HealthPointsOncePerHourOnePerDay) {
    // A health point belongs to a local day, so the zone is pinned before the first reading;
    // otherwise `day` would not be a midnight and the ticks could fall on other dates.
    const testsupport::ScopedTimeZone zone("UTC");
    auto store = make();
    const double day = 86400 * 9000;  // a midnight in UTC
    struct Tick {
        double at;
        double health;
        int cycles;
        std::size_t points;  // after the tick
        double lastHealth;
    };
    // The ticks share one store, so their order matters. Refused readings do not start the hour:
    // the one at 130 s is taken 10 s after the last of them. The one at 59 minutes does not
    // restart it either, so 3600 s after the first taken reading the next is accepted.
    const std::vector<Tick> ticks{
        {day + 100, 110.5, 1, 0, 0},    // above 110: not taken
        {day + 110, 0, 1, 0, 0},        // 0: not taken
        {day + 120, 95, -1, 0, 0},      // negative cycles: not taken
        {day + 130, 110, 2, 1, 110},    // taken
        {day + 130 + 3540, 99, 3, 1, 110},  // 59 minutes later: not taken
        {day + 130 + 3600, 96, 4, 1, 96},   // an hour later, same day: replaces
        {day + 86400 + 10, 95, 5, 2, 95},   // a new day: a new point
    };
    for (const Tick& tick : ticks) {
        // Settling after each tick means the load is taken in during the first one, and the count
        // checked below includes whatever the store still had to do.
        store->record(pluggedIn(tick.health, tick.cycles), Date{tick.at});
        settle(*store);
        ASSERT_EQ(store->health().size(), tick.points) << tick.at - day;
        if (tick.points > 0) {
            EXPECT_EQ(store->health().back().health, tick.lastHealth);
        }
    }
    // The point carries the day's midnight, not the time of the reading at day + 3730, along with
    // the health and cycles of the last reading taken that day.
    EXPECT_EQ(store->health()[0], (BatteryHealthPoint{Date{day}, 96, 4}));
    EXPECT_EQ(store->health()[1].date, Date{day + 86400});
    EXPECT_EQ(onDisk()->health, store->health());
}

TEST_F(BatteryHistoryStoreTest, KeepsTheNewest180PeriodsAnd365Days) {
    BatteryHistoryArchive full;
    // Starts 1000 s apart with periods of 600 s neither overlap nor repeat, so the merge has no
    // duplicate to drop and the store begins exactly at its limit.
    for (int i = 0; i < 180; ++i) {
        full.sessions.push_back(stored(1000.0 * i));
    }
    for (int i = 0; i < 365; ++i) {
        // The cycle count doubles as the day's number, which lets the checks below tell which day
        // was dropped.
        full.health.push_back(BatteryHealthPoint{Date{86400.0 * i}, 90, i});
    }
    writeFile(file(), full.encode());
    auto store = make();
    // This reading only gets the lazy load going. It has no period to close and no health to add,
    // so both lists are still full and unchanged when the next readings arrive.
    store->record(pluggedIn(), Date{86400.0 * 400});
    settle(*store);
    unplugged(*store, 86400.0 * 400 + 10, 60);
    // One reading passes both limits: it closes the 181st period and adds the 366th day. The
    // oldest of each goes, so the first period is now the one from 1000 and the first day the one
    // with cycle count 1.
    store->record(pluggedIn(80, 500), Date{86400.0 * 400 + 100});
    settle(*store);
    ASSERT_EQ(store->sessions().size(), 180U);
    EXPECT_EQ(store->sessions().front().startedAt, Date{1000});
    ASSERT_EQ(store->health().size(), 365U);
    EXPECT_EQ(store->health().front().cycles, 1);
    EXPECT_EQ(store->health().back().cycles, 500);
}

TEST_F(BatteryHistoryStoreTest, TheReadCapIsTwoMillionBytes) {
    const QByteArray body = BatteryHistoryArchive{{stored(1000)}, {}}.encode();
    // The limit itself is still read; one byte more is not.
    for (const qint64 size : {qint64{2'000'000}, qint64{2'000'001}}) {
        SCOPED_TRACE(size);
        // The second round must not find the first round's file.
        QDir(dir.filePath(QStringLiteral("Kestrevane"))).removeRecursively();
        QByteArray padded = body;
        // The padding goes in before the closing brace, where JSON allows spaces, so the content
        // stays decodable and size alone decides. Taking off one byte, adding size - body.size()
        // spaces and putting the brace back gives exactly `size`.
        padded.chop(1);
        padded += QByteArray(size - body.size(), ' ') + '}';
        ASSERT_EQ(padded.size(), size);
        writeFile(file(), padded);
        auto store = make();
        store->record(pluggedIn(), Date{5000});
        settle(*store);
        if (size == 2'000'000) {
            EXPECT_EQ(store->sessions().size(), 1U);
            EXPECT_FALSE(store->storageMessage());
        } else {
            EXPECT_TRUE(store->sessions().empty());
            // The suffix differs from that of an undecodable file, and the file is renamed, not
            // copied, so nothing is left under the usual name.
            const QString aside = QStringLiteral("battery-history.json.oversized-") + stamp;
            EXPECT_EQ(store->storageMessage(),
                      QString::fromUtf8("Saved battery history couldn\u2019t be read. It was kept as ") + aside +
                          QStringLiteral(" and new readings are being saved."));
            EXPECT_EQ(readFile(dir.filePath(QStringLiteral("Kestrevane/")) + aside).size(), size)
                << "renamed aside whole";
            EXPECT_FALSE(QFile::exists(file()));
            // 60 s is just long enough for the period to be kept. It is still open here, so
            // `finishForTermination` has to close it before writing.
            unplugged(*store, 6000, 60);
            store->finishForTermination();
            settle(*store);
            EXPECT_EQ(onDisk()->sessions.size(), 1U) << "saving goes on";
            EXPECT_FALSE(store->storageMessage()) << "a successful save clears the message";
        }
    }
}

// Unlike an oversized file, this one is copied: the original stays under its name, and the store
// may overwrite it only because the copy exists.
TEST_F(BatteryHistoryStoreTest, AnUndecodableFileIsCopiedAsideThenReplaced) {
    const QByteArray original = R"({"sessions":[]})";  // no "health": unreadable as a whole
    writeFile(file(), original);
    testsupport::LogCapture log;
    auto store = make();
    store->record(pluggedIn(), Date{100});
    settle(*store);
    // The pattern would also find a second copy, so the count proves that exactly one was made.
    const QStringList copies = QDir(dir.filePath(QStringLiteral("Kestrevane")))
                                   .entryList({QStringLiteral("battery-history.json.unreadable-*")});
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^battery-history\.json\.unreadable-\d{8}-\d{6}$)"))
                    .match(copies[0])
                    .hasMatch());
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("Kestrevane/")) + copies[0]), original);
    EXPECT_EQ(readFile(file()), original) << "left in place until the next save";
    EXPECT_TRUE(store->storageMessage()->contains(copies[0]));
    EXPECT_EQ(log.count(QStringLiteral("Kestrevane: battery history kept as ") + copies[0]), 1);
    // No period is open and none was recorded, yet termination still writes. The empty archive it
    // saves decodes, which the original did not.
    store->finishForTermination();
    settle(*store);
    EXPECT_TRUE(onDisk()) << "the next save replaces it";
}

// Without a copy, the file on disk is the only trace of the old data, so the store gives up saving
// rather than overwrite it. Readings go on being collected in memory.
TEST_F(BatteryHistoryStoreTest, WhenNoCopyCanBeMadeSavingStaysOff) {
    const QByteArray original = "not json";
    writeFile(file(), original);
    // The copy's name is taken, so the copy fails (a copy never replaces anything).
    writeFile(dir.filePath(QStringLiteral("Kestrevane/battery-history.json.unreadable-")) + stamp, "other");
    testsupport::LogCapture log;
    auto store = make();
    store->record(pluggedIn(), Date{100});
    settle(*store);
    EXPECT_TRUE(store->isSavingOff());
    EXPECT_EQ(log.count(QStringLiteral("Kestrevane: battery history saving is off for this run: the unreadable file "
                                       "could not be copied aside")),
              1);
    EXPECT_EQ(store->storageMessage(),
              QString::fromUtf8("Saved battery history couldn\u2019t be read. New readings are still available this session."));
    // A 70 s period followed by termination would be written if saving were on, so the unchanged
    // bytes below mean something.
    unplugged(*store, 200, 70);
    store->finishForTermination();
    settle(*store);
    EXPECT_EQ(store->sessions().size(), 1U) << "readings stay in memory";
    EXPECT_EQ(readFile(file()), original) << "the unreadable file survives";
}

TEST_F(BatteryHistoryStoreTest, AFailedSaveSaysSoAndTheNextSuccessfulOneClearsIt) {
    auto store = make();
    store->record(pluggedIn(), Date{0});
    settle(*store);  // nothing to read
    // A folder takes the file's name: the write is refused and the folder left alone.
    ASSERT_TRUE(QDir().mkpath(file()));
    unplugged(*store, 100, 70);
    // Closing the period sets off the save that is refused.
    store->record(pluggedIn(), Date{171});
    settle(*store);
    EXPECT_EQ(store->storageMessage(),
              QString::fromUtf8("Battery history couldn\u2019t be saved. Readings remain available this session."));
    // `rmdir` removes only an empty folder, so its success also shows that the refused write left
    // nothing inside.
    ASSERT_TRUE(QDir().rmdir(file()));
    // No new period has been recorded since the failure. The one that could not be saved is still
    // in memory, and this write carries it to the disk.
    store->finishForTermination();
    settle(*store);
    EXPECT_FALSE(store->storageMessage());
    EXPECT_EQ(onDisk()->sessions.size(), 1U);
}

TEST_F(BatteryHistoryStoreTest, SavesReachTheDiskInOrder) {
    auto store = make();
    store->record(pluggedIn(), Date{0});
    settle(*store);
    // Many periods closed back to back, each scheduling a save, without waiting in between.
    for (int i = 0; i < 40; ++i) {
        // Each period lasts 60 s, the shortest that is kept, and closes at 61 s, long before the
        // next begins 1000 s after it. None is dropped or joined to another.
        unplugged(*store, 1000.0 * (i + 1), 60);
        store->record(pluggedIn(), Date{1000.0 * (i + 1) + 61});
    }
    // Only the worker is waited for. If an older state were written after a newer one, fewer than
    // 40 periods would be left in the file.
    ASSERT_TRUE(store->waitForWrites(10000));
    ASSERT_TRUE(onDisk());
    EXPECT_EQ(onDisk()->sessions.size(), 40U) << "the last write carries the newest state";
}

TEST_F(BatteryHistoryStoreTest, FinishForTerminationClosesTheOpenPeriodAndWritesOnceMore) {
    struct Case {
        int seconds;
        std::size_t kept;
    };
    // The two lengths lie on either side of the one-minute minimum: 60 s is kept and 59 s dropped,
    // but the file is written in both cases.
    for (const Case c : {Case{60, 1}, Case{59, 0}}) {
        SCOPED_TRACE(c.seconds);
        // Without this, the second round would load the period saved by the first and count it as
        // its own.
        QFile::remove(file());
        auto store = make();
        unplugged(*store, 100, c.seconds);
        // The load has not been taken in yet: termination waits for it first.
        store->finishForTermination();
        // No events have been processed by the test, so `finishForTermination` itself must have
        // brought the load to its end.
        EXPECT_FALSE(store->isLoading());
        EXPECT_FALSE(store->tracker().current);
        ASSERT_TRUE(store->waitForWrites(5000));
        ASSERT_TRUE(onDisk()) << "written even when nothing changed";
        EXPECT_EQ(onDisk()->sessions.size(), c.kept);
    }
}

TEST_F(BatteryHistoryStoreTest, AnnouncesAChangeOnlyWhenTheTrackerChanges) {
    BatteryHistoryStore store(std::nullopt);
    int changes = 0;
    int trackerChanges = 0;
    QObject::connect(&store, &BatteryHistorySink::changed, [&changes] { ++changes; });
    QObject::connect(&store, &BatteryHistoryStore::trackerChanged, [&trackerChanges] { ++trackerChanges; });
    BatterySnapshot none;
    none.present = false;
    struct Case {
        const char* what;
        BatterySnapshot battery;
        int changes;  // over five ticks
    };
    // The cases run on one store, so each starts from the state the last one left. On battery, the
    // first tick opens a period and the other four extend it: five changes. When the battery goes,
    // the first tick closes that period and the other four find nothing open: one change, even
    // though 40 s is too short to be kept.
    for (const Case& c : {Case{"no battery", none, 0}, Case{"plugged in, no health reading", pluggedIn(), 0},
                          Case{"on battery", onBattery(80), 5}, Case{"no battery after a period", none, 1},
                          Case{"still no battery", none, 0}}) {
        SCOPED_TRACE(c.what);
        changes = 0;
        trackerChanges = 0;
        for (int i = 0; i < 5; ++i) {
            // Ten seconds is the longest step that still extends a period, so the on-battery ticks
            // stay in one.
            store.record(c.battery, Date{1000 + 10.0 * i});
        }
        EXPECT_EQ(trackerChanges, c.changes);
        EXPECT_EQ(changes, c.changes);
    }
    changes = 0;
    store.finishForTermination();
    EXPECT_EQ(changes, 0) << "nothing open to close";
}

TEST_F(BatteryHistoryStoreTest, AMemoryOnlyStoreNeverTouchesTheDisk) {
    BatteryHistoryStore store(std::nullopt);
    unplugged(store, 100, 70);
    // A single reading closes the 70 s period and supplies the health point, so both lists are
    // filled without any file.
    store.record(pluggedIn(90, 3), Date{171});
    store.finishForTermination();
    EXPECT_TRUE(store.isLoaded());
    EXPECT_EQ(store.sessions().size(), 1U);
    EXPECT_EQ(store.health().size(), 1U);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// Whatever stands under the file's name but is not a plain file must be neither read, followed,
// copied nor replaced. The store then keeps its readings in memory and turns saving off.
TEST_F(BatteryHistoryStoreTest, ALinkAFifoOrAFolderUnderTheNameIsLeftAlone) {
    QTemporaryDir outside;
    const QString target = outside.filePath(QStringLiteral("precious.json"));
    // A valid archive with one period, so a load that followed the link would show up as a
    // session.
    const QByteArray precious = BatteryHistoryArchive{{stored(1000)}, {}}.encode();
    const QString folder = dir.filePath(QStringLiteral("Kestrevane"));
    // An assertion inside one of these functions leaves only that function. The `lstat` after
    // `place()` stops the test if nothing was put there.
    const std::vector<std::pair<const char*, std::function<void()>>> intruders{
        {"a link", [&] {
             writeFile(target, precious);
             ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(file()).constData()), 0);
         }},
        {"a dangling link", [&] {
             ASSERT_EQ(::symlink("/nonexistent/battery.json", QFile::encodeName(file()).constData()), 0);
         }},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(file()).constData(), 0600), 0); }},
        {"a folder", [&] { ASSERT_TRUE(QDir().mkpath(file())); }},
    };
    for (const auto& [name, place] : intruders) {
        SCOPED_TRACE(name);
        QDir(folder).removeRecursively();
        // The target then exists in the link case alone, which is what the last check of the loop
        // goes by.
        QFile::remove(target);
        ASSERT_TRUE(QDir().mkpath(folder));
        place();
        struct stat before {};
        // `lstat` describes the link itself, where `stat` would follow it to the target and fail
        // on the dangling one.
        ASSERT_EQ(::lstat(QFile::encodeName(file()).constData(), &before), 0);
        auto store = make();
        store->record(pluggedIn(), Date{100});  // a FIFO would block a careless read here
        settle(*store);
        EXPECT_TRUE(store->sessions().empty()) << "nothing is read through it";
        EXPECT_TRUE(store->isSavingOff());
        EXPECT_TRUE(store->storageMessage());
        unplugged(*store, 200, 70);
        store->finishForTermination();
        settle(*store);
        struct stat after {};
        ASSERT_EQ(::lstat(QFile::encodeName(file()).constData(), &after), 0);
        // The mode includes the file type, so a link turned into a plain file would show here. The
        // inode number also reveals a replacement of the same type.
        EXPECT_EQ(before.st_mode, after.st_mode) << "neither replaced nor written through";
        EXPECT_EQ(before.st_ino, after.st_ino);
        // `QDir::System` is needed for the listing to include a FIFO or a dangling link.
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size(), 1)
            << "nothing copied aside";
        if (QFile::exists(target)) {
            EXPECT_EQ(readFile(target), precious);
        }
    }
}
