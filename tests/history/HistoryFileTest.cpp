// history.json: round trip, strict rejections, alignment, the copy aside and the save gate, hostile
// names in the data folder, the one-time legacy import, and the encoder's refusal of non-finite values.
#include "HistoryTestSupport.h"
#include "core/LogCapture.h"
#include "support/TestSupport.h"
#include "history/HistoryFile.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

using namespace kestrevane;
using namespace historytest;
using testsupport::LogCapture;

namespace {

// A fixture that cannot be opened fails under its name and yields empty bytes. A helper that
// returns a value cannot use ASSERT, so the calling test runs on.
QByteArray fixture(const char* name) {
    QFile file(testsupport::fixturePath(QStringLiteral("fuzz/HistoryFile/") + QLatin1String(name)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// The pattern leaves the reason open (unreadable, out-of-range, oversized) and fixes the shape of
// the stamp. QDir::System lists fifos and broken links too, so one set aside by mistake would show
// up; a folder of such a name is not listed.
QStringList asideNames(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("history.json.*-[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]-[0-9][0-9][0-9][0-9][0-9][0-9]")},
                                  QDir::Files | QDir::System);
}

// lstat() looks at the entry itself and not at a link's target, and st_mode carries the file type
// besides the permissions. Comparing two results therefore shows a link or fifo replaced by a
// plain file. A missing path gives 0.
mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

// Sets a file's modification time, the moment it was last saved.
void setSavedAt(const QString& path, double secondsSinceReference) {
    // utimes() wants Unix time, and the cast below cuts it to whole seconds. A failed ASSERT
    // leaves only this helper, not the test that called it.
    const double unix = Date{secondsSinceReference}.toUnix();
    const struct timeval times[2] = {{time_t(unix), 0}, {time_t(unix), 0}};
    ASSERT_EQ(::utimes(QFile::encodeName(path).constData(), times), 0);
}

// Ticks until a pause saves; returns the bytes written.
void recordAndSave(HistoryStore& history) {
    // The second tick comes ten seconds after the first, and that hole is the pause. The write may
    // still be under way on return, so callers use flush() before they read the file.
    MetricStore store{Date{t0}, nullptr};
    tick(history, store, t0, 10);
    tick(history, store, t0 + 10, 20);
}

} // namespace

// Encodes, decodes and compares whole records. The fractions used (.125, .25, .5, .75) are exact
// in binary, which keeps rounding out of the comparison.
TEST(HistoryFileBytes, RoundTripKeepsEveryArrayAndWritesAllNineKeys) {
    HistoryPersisted record;
    record.day.averages[cpu] = {1.25, 2.5};
    record.day.times[cpu] = {Date{795168000.125}, Date{795168600.5}};
    record.day.peaks[cpu] = {std::nullopt, 3.75};
    record.day.breaks[cpu] = {true, false};
    // A metric with an empty list must come back as just that, not as a missing metric.
    record.week.averages[HistoryMetric::battery] = {};
    record.closedCleanly = true;
    const HistoryEncoded encoded = encodeHistoryFile(record);
    ASSERT_TRUE(encoded.bytes) << encoded.error.toStdString();
    for (const char* key : {"buf24h", "buf7d", "times24h", "times7d", "peaks24h", "peaks7d", "breaks24h", "breaks7d",
                            "closedCleanly"}) {
        EXPECT_TRUE(encoded.bytes->contains(QByteArray("\"") + key + "\":")) << key;
    }
    const HistoryDecoded decoded = decodeHistoryFile(*encoded.bytes);
    ASSERT_TRUE(decoded.value) << decoded.error.toStdString();
    EXPECT_EQ(*decoded.value, record);
}

TEST(HistoryFileBytes, StrictRejections) {
    for (const char* name : {"null-value.json", "string-value.json", "null-date.json", "null-break.json",
                             "missing-week.json", "null-day.json", "wrong-flag.json", "out-of-range.json",
                             "not-object.json", "truncated.json"}) {
        const HistoryDecoded decoded = decodeHistoryFile(fixture(name));
        EXPECT_FALSE(decoded.value) << name;
        EXPECT_FALSE(decoded.error.isEmpty()) << name;
    }
}

// A peak is optional, so an infinite one can be written as null and the save goes on. An average
// or a date has no such empty form, and one that is infinite or NaN leaves the result without
// bytes.
TEST(HistoryFileBytes, NonFiniteValuesFailTheSaveAndANonFinitePeakIsWrittenAsNone) {
    HistoryPersisted record;
    record.day.averages[cpu] = {1};
    record.day.times[cpu] = {Date{1}};
    record.day.peaks[cpu] = {std::numeric_limits<double>::infinity()};
    record.day.breaks[cpu] = {false};
    const HistoryEncoded peakOnly = encodeHistoryFile(record);
    ASSERT_TRUE(peakOnly.bytes);
    EXPECT_TRUE(peakOnly.bytes->contains("\"peaks24h\":{\"cpu\":[null]}"));
    record.day.averages[cpu] = {std::nan("")};
    EXPECT_FALSE(encodeHistoryFile(record).bytes);
    // The average is put back to a finite value first, so that the date alone can cause the next
    // refusal.
    record.day.averages[cpu] = {1};
    record.day.times[cpu] = {Date{std::numeric_limits<double>::infinity()}};
    EXPECT_FALSE(encodeHistoryFile(record).bytes);
}

// The lists of a metric are matched from the newest end: a surplus peak is cut off at the old end,
// and a reading without a peak gets an empty one.
TEST(HistoryFileLoad, AlignsTheArraysAndDropsUnknownKeys) {
    Folder folder;
    folder.write(folder.file(), fixture("valid.json"));
    auto history = folder.make();
    const HistoryState& s = history->state();
    EXPECT_EQ(s.day.averages.size(), 1u) << "\"fan\" is no metric";
    EXPECT_EQ(s.day.averages.at(cpu), (std::vector<double>{10, 20, 30}));
    EXPECT_EQ(s.day.peaks.at(cpu), (std::vector<std::optional<double>>{std::nullopt, 25, std::nullopt}));
    EXPECT_EQ(s.day.breaks.at(cpu), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(s.week.peaks.at(cpu), (std::vector<std::optional<double>>{41})) << "the oldest peak is dropped";
    EXPECT_TRUE(s.restartGapCheckPending);
    EXPECT_TRUE(s.pending24hBreak.empty());

    Folder valuesOnly;
    // Without dates no value can be placed in time, so the lists end up empty. The metrics keep
    // their entries, or at() would throw, and with nothing loaded no restart gap is left to check.
    valuesOnly.write(valuesOnly.file(), fixture("values-only.json"));
    auto bare = valuesOnly.make();
    EXPECT_TRUE(bare->state().day.averages.at(cpu).empty()) << "no dates: no values";
    EXPECT_TRUE(bare->state().week.averages.at(HistoryMetric::gpu).empty());
    EXPECT_FALSE(bare->state().restartGapCheckPending);
    EXPECT_TRUE(bare->state().pending24hBreak.empty());
}

TEST(HistoryFileLoad, AnUndecodableFileIsCopiedAsideAndLogged) {
    // The copy's name holds the local date and time, so the zone is pinned to make t0 read
    // 20260314-080000.
    const testsupport::ScopedTimeZone utc("UTC");
    Folder folder;
    folder.write(folder.file(), fixture("null-value.json"));
    LogCapture log;
    auto history = folder.make();
    EXPECT_TRUE(history->state().day.averages.empty());
    EXPECT_EQ(log.count(QStringLiteral("Kestrevane: history load failed: ")), 1);
    const QString aside = QStringLiteral("history.json.unreadable-20260314-080000"); // t0, in UTC
    EXPECT_EQ(asideNames(folder.paths().currentFolder()), QStringList{aside});
    EXPECT_EQ(log.count(QStringLiteral("Kestrevane: kept the unreadable history file at ") + aside), 1);
    EXPECT_EQ(folder.read(folder.paths().currentFolder() + QLatin1Char('/') + aside), fixture("null-value.json"));
    // Saving goes on: a copy exists.
    recordAndSave(*history);
    flush(*history);
    EXPECT_TRUE(decodeHistoryFile(folder.read(folder.file())).value);
}

TEST(HistoryFileLoad, PointsOutOfRangeAreDroppedAndTheFileKeptAsideAsDamage) {
    // Values past their metric's range (1e308 per cent, -300 °C, 2 GB/s down), a peak of -1e308,
    // dates two days ahead, in 1990 and at 1e300 s.
    const testsupport::ScopedTimeZone utc("UTC");
    Folder folder;
    folder.write(folder.file(), fixture("points-out-of-range.json"));
    // The file's own save time counts when dates are judged. Left at the moment of writing, it
    // would move the limit with the day the test runs, and a point two days after t0 could pass.
    setSavedAt(folder.file(), t0);
    LogCapture log;
    auto history = folder.make();
    const HistoryState& s = history->state();
    EXPECT_EQ(s.day.averages.at(cpu), (std::vector<double>{10, 30, 70}));
    EXPECT_EQ(s.day.times.at(cpu), (std::vector<Date>{Date{t0 - 3600}, Date{t0 - 2400}, Date{t0}}));
    EXPECT_EQ(s.day.peaks.at(cpu), (std::vector<std::optional<double>>{std::nullopt, std::nullopt, 75}));
    EXPECT_EQ(s.day.breaks.at(cpu), (std::vector<bool>{false, true, true})) << "a break where points went";
    EXPECT_EQ(s.week.averages.at(HistoryMetric::cpuTemp), (std::vector<double>{50}));
    EXPECT_TRUE(s.week.averages.at(HistoryMetric::download).empty());
    EXPECT_TRUE(s.week.averages.at(HistoryMetric::battery).empty());
    EXPECT_EQ(log.count(QStringLiteral("Kestrevane: history load dropped 7 points out of range")), 1);
    EXPECT_EQ(asideNames(folder.paths().currentFolder()), QStringList{QStringLiteral("history.json.out-of-range-20260314-080000")});
    EXPECT_EQ(folder.read(folder.paths().currentFolder() + QStringLiteral("/history.json.out-of-range-20260314-080000")),
              fixture("points-out-of-range.json"));
    recordAndSave(*history);
    flush(*history);
    // Not const, because dropOutOfRangeHistoryPoints() edits the series it is given and returns
    // how many points it took out. A sum of 0 over day and week shows that no bad point reached
    // the save.
    HistoryDecoded saved = decodeHistoryFile(folder.read(folder.file()));
    ASSERT_TRUE(saved.value);
    EXPECT_EQ(saved.value->week.averages.at(HistoryMetric::cpuTemp).front(), 50);
    EXPECT_EQ(dropOutOfRangeHistoryPoints(saved.value->day, Date{t0}) +
                  dropOutOfRangeHistoryPoints(saved.value->week, Date{t0}),
              0u)
        << "the save holds only what was kept";

    // The edges themselves are in range: 2000-01-01 and a day ahead, 0 and 100 per cent.
    HistorySeries edges;
    // Dates count from 2001-01-01 UTC and 2000 was a leap year, so -366 days is exactly
    // 2000-01-01. Both limits are inclusive.
    edges.averages[cpu] = {0, 100};
    edges.times[cpu] = {Date{-366.0 * 86400}, Date{t0 + 86400}};
    edges.peaks[cpu] = {100, std::nullopt};
    edges.breaks[cpu] = {false, false};
    EXPECT_EQ(dropOutOfRangeHistoryPoints(edges, Date{t0}), 0u);
    EXPECT_EQ(edges.averages.at(cpu).size(), 2u);
}

TEST(HistoryFileLoad, PointsAheadOfAClockThatIsBehindAreNoDamage) {
    // Points are judged against the later of the clock and the file's own last save; a file whose
    // every point is more than a day ahead of both is set aside whole (kept, the next save would
    // put a point behind all of them), and the history starts again.
    constexpr double day = 86400;
    // The fields now and savedAt are the clock given to the load and the file's modification time;
    // the later of the two plus one day is the limit. The dates in kept survive, setAside says
    // whether a copy is expected, and allAhead whether the log must report that every point was
    // too far ahead.
    struct Case {
        const char* name;
        double now;
        double savedAt;
        std::vector<double> times;
        std::vector<double> kept;
        bool setAside;
        bool allAhead;
    };
    // In the second case the clock reads t0 - 10 days but the save time is t0, so the limit is t0
    // + 1 day and both points stay. The third has a point at t0 + 2 days, past that limit, and
    // loses it. In the last the limit is t0 - 399 days, which leaves nothing.
    const Case cases[] = {
        {"right clock, a point two days ahead", t0, t0, {t0 - 600, t0, t0 + 2 * day}, {t0 - 600, t0}, true, false},
        {"clock ten days behind the save", t0 - 10 * day, t0, {t0 - 600, t0}, {t0 - 600, t0}, false, false},
        {"clock behind, a point two days past the save", t0 - 10 * day, t0, {t0 - 600, t0 + 2 * day}, {t0 - 600},
         true, false},
        {"every point ahead of the clock and of the save", t0 - 400 * day, t0 - 400 * day, {t0 - 600, t0}, {}, true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testsupport::ScopedTimeZone utc("UTC");
        HistoryPersisted record;
        for (const double at : c.times) {
            record.day.averages[cpu].push_back(10);
            record.day.times[cpu].push_back(Date{at});
            record.day.peaks[cpu].push_back(std::nullopt);
            record.day.breaks[cpu].push_back(false);
        }
        record.closedCleanly = true;
        const std::optional<QByteArray> bytes = encodeHistoryFile(record).bytes;
        ASSERT_TRUE(bytes);
        Folder folder;
        folder.write(folder.file(), *bytes);
        // This has to follow the write, which sets the modification time anew.
        setSavedAt(folder.file(), c.savedAt);
        LogCapture log;
        auto history = folder.make(c.now);
        std::vector<Date> kept;
        for (const double at : c.kept) {
            kept.push_back(Date{at});
        }
        // When nothing is kept the metric may have no entry at all, and at() would throw, so a
        // missing entry counts as an empty list.
        EXPECT_EQ(history->state().day.times.count(cpu) ? history->state().day.times.at(cpu) : std::vector<Date>{}, kept);
        EXPECT_EQ(asideNames(folder.paths().currentFolder()).size(), c.setAside ? 1 : 0);
        EXPECT_EQ(log.count(QStringLiteral("Kestrevane: kept the history file with points out of range at history.json.out-of-range-")),
                  c.setAside ? 1 : 0);
        EXPECT_EQ(log.count(QStringLiteral("unreadable")), 0);
        EXPECT_EQ(log.count(QStringLiteral("Kestrevane: history load: every point is more than a day ahead of the clock; "
                                           "the file is set aside")),
                  c.allAhead ? 1 : 0);
        // Setting aside is a copy here and not a move: the file must still hold its first bytes,
        // even when all its points were refused.
        EXPECT_EQ(folder.read(folder.file()), *bytes);
    }
}

TEST(HistoryFileLoad, WithoutACopyAsideTheUnreadableFileIsNeverOverwritten) {
    const testsupport::ScopedTimeZone utc("UTC");
    Folder folder;
    folder.write(folder.file(), fixture("string-value.json"));
    // Something already has the copy's name (a failure earlier in the same second).
    const QString aside = folder.paths().currentFolder() + QStringLiteral("/history.json.unreadable-20260314-080000");
    // A folder under that exact name blocks the copy; the pinned zone and t0 make the name
    // predictable.
    ASSERT_TRUE(QDir().mkpath(aside));
    LogCapture log;
    auto history = folder.make();
    // Two occasions to save follow, the pause and the clean close. Neither may touch the file,
    // since its content exists nowhere else, and the skip is logged once, not per save.
    recordAndSave(*history);
    history->closeCleanly();
    flush(*history);
    EXPECT_EQ(folder.read(folder.file()), fixture("string-value.json"));
    EXPECT_EQ(log.count(QStringLiteral("history save skipped")), 1);
}

// Only a plain file is loaded under this name. A link, fifo or folder gives an empty history and a
// logged failure, is not copied aside, and still stands there after a save.
TEST(HistoryFileLoad, LinksFifosAndFoldersAreLeftAloneAndNeverWrittenThrough) {
    for (const char* kind : {"link", "fifo", "folder"}) {
        Folder folder;
        QTemporaryDir outside;
        const QString target = outside.filePath(QStringLiteral("precious.json"));
        // The target holds a valid history, so the averages would not be empty if the link were
        // followed.
        folder.write(target, fixture("valid.json"));
        ASSERT_TRUE(QDir().mkpath(folder.paths().currentFolder()));
        const QByteArray path = QFile::encodeName(folder.file());
        if (QByteArray(kind) == "link") {
            ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), path.constData()), 0);
        } else if (QByteArray(kind) == "fifo") {
            // Opening a fifo to read normally blocks until someone opens it to write, so a load
            // that did a plain open would hang the test here.
            ASSERT_EQ(::mkfifo(path.constData(), 0600), 0);
        } else {
            ASSERT_TRUE(QDir().mkpath(folder.file()));
        }
        const mode_t before = modeOf(folder.file());
        LogCapture log;
        auto history = folder.make();
        EXPECT_TRUE(history->state().day.averages.empty()) << kind;
        EXPECT_EQ(log.count(QStringLiteral("history load failed")), 1) << kind;
        recordAndSave(*history);
        flush(*history);
        EXPECT_EQ(modeOf(folder.file()), before) << kind;
        EXPECT_EQ(folder.read(target), fixture("valid.json")) << kind;
        EXPECT_TRUE(asideNames(folder.paths().currentFolder()).isEmpty()) << kind;
    }
}

TEST(HistoryFileLoad, AnOversizedFileIsRenamedAsideUnreadAndSavingGoesOn) {
    const testsupport::ScopedTimeZone utc("UTC");
    Folder folder;
    const QByteArray big(historyFileMaxBytes + 1, ' ');
    folder.write(folder.file(), big);
    LogCapture log;
    auto history = folder.make();
    EXPECT_EQ(log.count(QStringLiteral("history load failed")), 1);
    const QStringList aside = asideNames(folder.paths().currentFolder());
    ASSERT_EQ(aside, QStringList{QStringLiteral("history.json.oversized-20260314-080000")});
    EXPECT_EQ(QFileInfo(folder.paths().currentFolder() + QLatin1Char('/') + aside[0]).size(), big.size());
    // Renaming frees the name, unlike the copy made of an unreadable file, so the next save
    // creates the file afresh.
    EXPECT_FALSE(QFile::exists(folder.file()));
    recordAndSave(*history);
    flush(*history);
    EXPECT_TRUE(decodeHistoryFile(folder.read(folder.file())).value);
    EXPECT_EQ(modeOf(folder.file()) & 0777, 0600u);
}

TEST(HistoryFileLoad, TheLegacyFileIsImportedOnceAndKept) {
    Folder folder;
    const QString legacy = *folder.locations().legacyFile;
    folder.write(legacy, fixture("valid.json"));
    LogCapture log;
    auto history = folder.make();
    EXPECT_EQ(history->state().day.averages.at(cpu).size(), 3u);
    EXPECT_EQ(log.count(QStringLiteral("Kestrevane: imported history from the previous Brenso data location")), 1);
    EXPECT_EQ(folder.read(folder.file()), fixture("valid.json"));
    history.reset();
    LogCapture again;
    // This content cannot be decoded. Had the second load read it, the three points could not be
    // there, so they come from the file the import wrote.
    folder.write(legacy, fixture("null-value.json")); // no longer read
    auto next = folder.make();
    EXPECT_EQ(next->state().day.averages.at(cpu).size(), 3u);
    EXPECT_EQ(again.count(QStringLiteral("imported")), 0);
    EXPECT_TRUE(QFile::exists(legacy));
}

// The old file is valid, so an empty history shows that it was not used. A damaged current file
// still counts as present, and that rules the import out.
TEST(HistoryFileLoad, AnUnreadableCurrentFileNeverFallsBackToTheLegacyOne) {
    Folder folder;
    folder.write(*folder.locations().legacyFile, fixture("valid.json"));
    folder.write(folder.file(), fixture("truncated.json"));
    auto history = folder.make();
    EXPECT_TRUE(history->state().day.averages.empty());
    EXPECT_EQ(asideNames(folder.paths().currentFolder()).size(), 1);
}

TEST(HistoryFileSave, SavesLandInOrderWithTheStateOfTheirCall) {
    Folder folder;
    auto history = folder.make();
    MetricStore store{Date{t0}, nullptr};
    tick(*history, store, t0, 10);
    // Both saves are asked for before flush(), so the file must hold the state of the second: the
    // flag set and a single average of 10.
    history->save(false);
    tick(*history, store, t0 + 1, 10);
    history->closeCleanly(); // the later call wins
    flush(*history);
    const HistoryDecoded decoded = decodeHistoryFile(folder.read(folder.file()));
    ASSERT_TRUE(decoded.value);
    EXPECT_EQ(decoded.value->closedCleanly, true);
    EXPECT_EQ(decoded.value->day.averages.at(cpu), std::vector<double>{10});
}

TEST(HistoryFileSave, ABurstOfSavesLeavesTheNewestCopyInTheFile) {
    const Folder folder;
    HistoryFileWriter writer(folder.file());
    HistoryPersisted record;
    record.day.averages[cpu] = std::vector<double>(576, 1.0);
    record.day.times[cpu] = std::vector<Date>(576, Date{t0});
    // Written while the next are asked for: those waiting give way to the newest.
    for (int i = 0; i < 40; ++i) {
        // The last value numbers the copy, 0 to 39, so the file must end with 39 and an older copy
        // would fail the comparison.
        record.day.averages[cpu].back() = i;
        writer.save(record);
    }
    ASSERT_TRUE(writer.waitFor(60000));
    QFile file(folder.file());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const HistoryDecoded decoded = decodeHistoryFile(file.readAll());
    ASSERT_TRUE(decoded.value) << decoded.error.toStdString();
    EXPECT_EQ(decoded.value->day.averages.at(cpu), record.day.averages.at(cpu));
}
