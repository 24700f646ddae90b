// state.json: tolerant reading, copy-aside of an unreadable file, the save gate, legacy import.
#include "FakeClock.h"
#include "LogCapture.h"
#include "StateFolder.h"
#include "core/Persistence.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrevane;
using testsupport::FakeClock;
using testsupport::LogCapture;
using testsupport::readFile;
using testsupport::stamp;
using testsupport::stampSeconds;
using testsupport::writeFile;

namespace {

// Gives each test its own temporary folder and a clock fixed at stampSeconds, so the names of
// files set aside end in the known stamp. Calling make() again on the same folder acts like a
// restart: the new object knows just what is on disk.
class StateFile : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test works with an empty base
    // path.
    void SetUp() override { ASSERT_TRUE(base.isValid()); }
    PersistencePaths paths() const { return PersistencePaths{base.path()}; }
    Persistence make() const { return Persistence(paths(), std::make_shared<FakeClock>(stampSeconds)); }

    // GoogleTest builds a new fixture for each test, and the folder is removed with it, so files
    // do not leak from one test into another.
    QTemporaryDir base;
};

} // namespace

TEST_F(StateFile, NoFileGivesNothingAndLogsNothing) {
    // The capture has to exist before load() runs, or lines logged during loading would be missed.
    LogCapture log;
    Persistence persistence = make();
    EXPECT_FALSE(persistence.load().has_value());
    // A missing file is the normal first start, so it is neither reported nor a reason to hold
    // back saving.
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_TRUE(persistence.savingAllowed());
}

TEST_F(StateFile, UnreadableJsonIsCopiedAsideBeforeAnythingOverwritesIt) {
    // The first key is well formed, but the bare word after it breaks the syntax. Nothing is
    // salvaged from such a file; load() returns no value.
    const QByteArray broken("{\"appearance\": \"dark\", oops");
    writeFile(paths().currentFile(), broken);
    LogCapture log;
    Persistence persistence = make();
    EXPECT_FALSE(persistence.load().has_value());
    // Only the fixed prefix is matched, so the parser's own wording may change freely.
    EXPECT_EQ(log.count(QStringLiteral("Kestrevane: settings load failed: ")), 1);
    const QString copy = paths().currentFolder() + QStringLiteral("/state.json.unreadable-") + stamp;
    EXPECT_EQ(readFile(copy), broken);
    EXPECT_EQ(log.count(QStringLiteral("settings kept as state.json.unreadable-") + stamp), 1);

    // The copy exists, so the next save may replace the file.
    EXPECT_TRUE(persistence.savingAllowed());
    persistence.save(StateSnapshot{});
    auto saved = json::parse(readFile(paths().currentFile()));
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ((*saved)["schemaVersion"], 2);
    // Checked again after the save: replacing state.json must leave the copy with the user's
    // original bytes.
    EXPECT_EQ(readFile(copy), broken);
}

TEST_F(StateFile, WhenTheCopyFailsSavingStopsAndTheFileSurvives) {
    // Used again at the end to show that the file came through both saves byte for byte.
    const QByteArray broken("not json at all");
    writeFile(paths().currentFile(), broken);
    // Something already occupies the copy's name, so the copy cannot be written.
    QDir().mkpath(paths().currentFolder() + QStringLiteral("/state.json.unreadable-") + stamp + QStringLiteral("/x"));
    LogCapture log;
    Persistence persistence = make();
    EXPECT_FALSE(persistence.load().has_value());
    EXPECT_EQ(log.count(QStringLiteral("settings could not be copied aside")), 1);
    // The broken file is now the sole record of the user's settings, so saving stays shut and
    // cannot overwrite it.
    EXPECT_FALSE(persistence.savingAllowed());

    // The second call shows that a repeated skip is not logged again.
    persistence.save(StateSnapshot{});
    persistence.save(StateSnapshot{});
    // Said once per run: the reason stays the same.
    EXPECT_EQ(log.count(QStringLiteral("settings save skipped — the unreadable state.json has no backup yet")), 1);
    EXPECT_EQ(readFile(paths().currentFile()), broken);
}

TEST_F(StateFile, AFileThatCannotBeReadClosesTheGate) {
    QDir().mkpath(paths().currentFile()); // a folder where the file should be
    LogCapture log;
    Persistence persistence = make();
    EXPECT_FALSE(persistence.load().has_value());
    EXPECT_EQ(log.count(QStringLiteral("Kestrevane: settings load failed: ")), 1);
    // Saving stays shut here as in the failed-copy case, while the log line is the same one that
    // broken JSON produces.
    EXPECT_FALSE(persistence.savingAllowed());
}

TEST_F(StateFile, NewerVersionIsKeptAsideAndStillApplied) {
    // Version 3 is above the version 2 this program writes, and "future" is a key from that later
    // format. The known key must still take effect.
    writeFile(paths().currentFile(), R"({"schemaVersion": 3, "appearance": "light", "future": {"x": 1}})");
    LogCapture log;
    Persistence persistence = make();
    auto snapshot = persistence.load();
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_EQ(snapshot->appearance, Appearance::light);
    // The reason in the name includes the version found in the file, here v3.
    EXPECT_TRUE(QFileInfo::exists(paths().currentFolder() + QStringLiteral("/state.json.from-newer-v3-") + stamp));
    EXPECT_TRUE(persistence.savingAllowed());
    // Saving stamps version 2 over a file that said 3, which is why the copy has to be made during
    // load() and not later.
    persistence.save(*snapshot);
    EXPECT_EQ((*json::parse(readFile(paths().currentFile())))["schemaVersion"], 2);
}

TEST_F(StateFile, LegacyFileIsImportedOnce) {
    const QByteArray legacy(R"({"schemaVersion": 1, "skin": "expressive", "order": ["cpu"]})");
    // Only the legacy file exists at this point, which is the condition for the import.
    writeFile(paths().legacyFile(), legacy);
    LogCapture log;
    Persistence persistence = make();
    auto snapshot = persistence.load();
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_EQ(snapshot->skin, Skin::expressive);
    EXPECT_EQ(readFile(paths().currentFile()), legacy); // bytes unchanged
    EXPECT_EQ(log.count(QStringLiteral("Kestrevane: imported settings from the previous Brenso data location")), 1);

    // From now on the current file is read; the legacy file is never read again.
    writeFile(paths().legacyFile(), R"({"skin": "native"})");
    // A new object stands for the next start. The two files now name different skins, so getting
    // expressive proves that the current file was the one read.
    auto again = make().load();
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->skin, Skin::expressive);
    // The same capture spans both loads, so a count still at 1 means the second start did not
    // import again.
    EXPECT_EQ(log.count(QStringLiteral("imported settings")), 1);
}

TEST_F(StateFile, UnreadableLegacyFileIsCopiedAsideButLeavesSavingOn) {
    writeFile(paths().legacyFile(), "[1, 2");
    LogCapture log;
    Persistence persistence = make();
    EXPECT_FALSE(persistence.load().has_value());
    EXPECT_EQ(log.count(QStringLiteral("Kestrevane: legacy settings import failed: ")), 1);
    // The copy lands beside the legacy file, in its own folder, not in the current one.
    EXPECT_TRUE(QFileInfo::exists(base.path() + QStringLiteral("/Brenso/state.json.unreadable-") + stamp));
    // There is no current state.json here that a save could destroy, so the failed import does not
    // close the gate.
    EXPECT_TRUE(persistence.savingAllowed());
    EXPECT_FALSE(QFileInfo::exists(paths().currentFile()));
}

TEST_F(StateFile, EveryKeyIsReadOnItsOwn) {
    LogCapture log;
    // Nearly every key holds a value that cannot be used, mixed with good ones. Each must fall
    // back alone: losing the appearance must not lose the accent that follows it.
    auto snapshot = StateSnapshot::fromJson(Json::parse(R"({
        "schemaVersion": "two", "appearance": "sepia", "skin": 4, "accent": "orange",
        "order": ["cpu", "nope", 3, "mem", "app"], "hidden": 7,
        "menuBarDisplayModes": {"cpu": "chart", "mus": "numbers", "xyz": "chart", "net": 5, "gpu": "wide"},
        "prefs": [1], "externalAccess": "x", "settingsPos": {"x": 10}, "historyPos": {"x": 1.5, "y": -2}})"));
    ASSERT_TRUE(snapshot.has_value());
    // Text in place of the version number leaves the version absent instead of guessing one.
    EXPECT_FALSE(snapshot->schemaVersion.has_value());
    EXPECT_EQ(snapshot->appearance, Appearance::system);
    EXPECT_EQ(snapshot->skin, Skin::native);
    EXPECT_EQ(snapshot->accent, AccentChoice::orange);
    // Unknown names and non-text entries drop out, and the rest keep their relative order.
    EXPECT_EQ(snapshot->order, (std::vector<ModuleID>{ModuleID::cpu, ModuleID::mem, ModuleID::app}));
    EXPECT_TRUE(snapshot->hidden.empty());
    ASSERT_TRUE(snapshot->menuBarDisplayModes.has_value());
    EXPECT_EQ(snapshot->menuBarDisplayModes->size(), 2u); // cpu, mus; xyz (no module), net and gpu skipped
    // A display mode of the wrong JSON type is logged with its key, unlike the unknown text
    // checked next.
    EXPECT_EQ(log.count(QStringLiteral("ignoring invalid menu-bar display choice for net")), 1);
    EXPECT_EQ(log.count(QStringLiteral("gpu")), 0); // a text that names no mode is skipped silently
    EXPECT_EQ(snapshot->prefs, Prefs{});
    EXPECT_FALSE(snapshot->externalAccess.has_value());
    // A position needs both coordinates, so x alone gives none. Fractions and negative values, as
    // in the history position, are accepted.
    EXPECT_FALSE(snapshot->settingsPos.has_value());
    EXPECT_EQ(snapshot->historyPos, (WindowOrigin{1.5, -2}));

    auto noModes = StateSnapshot::fromJson(Json::parse(R"({"menuBarDisplayModes": ["cpu"]})"));
    // A list where a map is expected makes the whole field absent, with a log line of its own.
    EXPECT_FALSE(noModes->menuBarDisplayModes.has_value());
    EXPECT_EQ(log.count(QStringLiteral("Kestrevane: menu-bar display choices could not be read: ")), 1);
    // When no entry survives, the field is absent rather than an empty map.
    EXPECT_FALSE(StateSnapshot::fromJson(Json::parse(R"({"menuBarDisplayModes": {"gpu": "wide"}})"))
                     ->menuBarDisplayModes.has_value());
    EXPECT_FALSE(StateSnapshot::fromJson(Json::parse("[]")).has_value());
}

// JSON has no form for NaN or infinity. One such number in memory must not stop the rest of the
// settings from being saved and read back.
TEST_F(StateFile, ANonFiniteThresholdNeverBlocksSaving) {
    Persistence persistence = make();
    StateSnapshot snapshot;
    NotificationSettings settings;
    settings.rules[QStringLiteral("thermal")] =
        NotificationRuleSettings{true, std::numeric_limits<double>::quiet_NaN(), 45};
    settings.rules[QStringLiteral("fan")] = NotificationRuleSettings{true, std::numeric_limits<double>::infinity(),
                                                                     std::numeric_limits<double>::quiet_NaN()};
    snapshot.prefs.notificationSettings = settings;
    snapshot.prefs.claudeMonthlyBudget = std::numeric_limits<double>::quiet_NaN();
    // One infinite coordinate drops the whole position on reload, although y is a valid 3.
    snapshot.settingsPos = WindowOrigin{std::numeric_limits<double>::infinity(), 3};
    persistence.save(snapshot);

    const QByteArray bytes = readFile(paths().currentFile());
    ASSERT_FALSE(bytes.isEmpty());
    // A null would mean that a number without a JSON form had reached the file.
    EXPECT_FALSE(bytes.contains("null")) << bytes.toStdString();
    auto reloaded = make().load();
    ASSERT_TRUE(reloaded.has_value());
    // This reference points into reloaded, which has to stay alive and unchanged while it is used.
    const NotificationSettings& back = *reloaded->prefs.notificationSettings;
    EXPECT_DOUBLE_EQ(back.rules.at(QStringLiteral("thermal")).threshold, 85); // the kind's default
    EXPECT_TRUE(back.rules.at(QStringLiteral("thermal")).enabled);
    // Looked up by kind, the NaN rule in memory and the reloaded rule with 85 are the same, so a
    // restart does not change how the alert behaves.
    EXPECT_EQ(back.rule(NotificationKind::thermal), settings.rule(NotificationKind::thermal));
    EXPECT_TRUE(std::isnan(back.rules.at(QStringLiteral("fan")).threshold)); // no kind: left out, read back as NaN
    // The duration was NaN too, but unlike the threshold it comes back as a number, 30, even
    // without a known kind.
    EXPECT_DOUBLE_EQ(back.rules.at(QStringLiteral("fan")).durationSeconds, 30);
    // A budget that is not a number reads back as 0.
    EXPECT_DOUBLE_EQ(reloaded->prefs.claudeMonthlyBudget, 0);
    EXPECT_FALSE(reloaded->settingsPos.has_value());
}

TEST_F(StateFile, SaveWritesCompactJsonInFieldOrder) {
    Persistence persistence = make();
    StateSnapshot snapshot;
    snapshot.order = {ModuleID::gpuTemp, ModuleID::dash};
    snapshot.hidden = {ModuleID::fan};
    snapshot.menuBarDisplayModes = std::map<QString, MenuBarDisplayMode>{{QStringLiteral("cpu"), MenuBarDisplayMode::chart}};
    snapshot.historyPos = WindowOrigin{10, 20};
    persistence.save(snapshot);
    const QByteArray bytes = readFile(paths().currentFile());
    EXPECT_FALSE(bytes.contains('\n'));
    // The prefix pins the key order, which is part of the file format here, and stops at the
    // opening of prefs so that new preferences do not break this test.
    EXPECT_TRUE(bytes.startsWith(R"({"schemaVersion":2,"appearance":"system","skin":"native","accent":"blue","order":["gpuTemp","dash"],"hidden":["fan"],"menuBarDisplayModes":{"cpu":"chart"},"prefs":{)"))
        << bytes.toStdString();
    // An empty externalAccess is still written as {}, while the unset settings position leaves no
    // key. Whole coordinates keep their decimal part, as in 10.0.
    EXPECT_TRUE(bytes.endsWith(R"("externalAccess":{},"historyPos":{"x":10.0,"y":20.0}})")) << bytes.toStdString();
    auto back = make().load();
    ASSERT_TRUE(back.has_value());
    snapshot.schemaVersion = 2;
    EXPECT_EQ(back->order, snapshot.order);
    EXPECT_EQ(back->menuBarDisplayModes, snapshot.menuBarDisplayModes);
    EXPECT_EQ(back->historyPos, snapshot.historyPos);
}

TEST_F(StateFile, ADeeplyNestedFileIsKeptAsideAndTheAppStartsWithDefaults) {
    // Far deeper than any file the app writes: reading it must not recurse once per level.
    const int depth = 90000;
    // The brackets are balanced and a normal key follows them, so the text is well-formed JSON. It
    // is the depth alone that makes it unacceptable.
    const QByteArray deep = "{\"a\":" + QByteArray(depth, '[') + QByteArray(depth, ']') + ",\"b\":0}";
    writeFile(paths().currentFile(), deep);
    LogCapture log;
    Persistence persistence = make();
    EXPECT_FALSE(persistence.load().has_value());
    EXPECT_EQ(readFile(paths().currentFolder() + QStringLiteral("/state.json.unreadable-") + stamp), deep);
    EXPECT_TRUE(persistence.savingAllowed());
    persistence.save(StateSnapshot{});
    // After the save the deep file has been replaced by defaults, so the next start loads
    // normally.
    EXPECT_TRUE(make().load().has_value());
    // Nesting as deep as real files is read.
    const QByteArray shallow = R"({"prefs":{"notificationSettings":{"rules":{"cpu":{"enabled":true}}}}})";
    // Five objects inside one another, which the depth limit must leave room for.
    EXPECT_TRUE(json::parse(shallow).has_value());
}

TEST_F(StateFile, OnlyModulesKeepEntriesInTheModuleMaps) {
    // Thousands of keys that name no module are read past and not written back, so the file heals.
    QByteArray junk;
    // Every junk entry is a well-formed size such as "k0":[400,300], so the key is the one thing
    // wrong with it. The trailing comma joins it to the cpu entry that follows.
    for (int index = 0; index < 20000; ++index) {
        junk += "\"k" + QByteArray::number(index) + "\":[400,300],";
    }
    const QByteArray bytes = R"({"schemaVersion":2,"prefs":{"panelSizes":{)" + junk +
                             R"("cpu":[400,500]},"menuBarReadouts":{"zz":"compact","net":"compact"}},)"
                             R"("menuBarDisplayModes":{"qq":"chart","cpu":"chart"}})";
    writeFile(paths().currentFile(), bytes);
    Persistence persistence = make();
    auto loaded = persistence.load();
    ASSERT_TRUE(loaded.has_value());
    ASSERT_TRUE(loaded->prefs.panelSizes.has_value());
    EXPECT_EQ(loaded->prefs.panelSizes->size(), 1u);
    // A panel size is stored as a pair with the height second, so [400,500] gives 500.
    EXPECT_EQ(loaded->prefs.panelSizes->at(QStringLiteral("cpu")).height, 500);
    EXPECT_EQ(loaded->prefs.menuBarReadouts->size(), 1u);
    EXPECT_EQ(loaded->menuBarDisplayModes->size(), 1u);
    persistence.save(*loaded);
    const QByteArray saved = readFile(paths().currentFile());
    // The junk alone is over 300,000 bytes, so a file below 2000 shows that it was not written
    // back.
    EXPECT_LT(saved.size(), 2000) << saved.toStdString();
    // The quotes in the search text make it match a whole key and not part of a longer one.
    EXPECT_FALSE(saved.contains("\"k1\"") || saved.contains("\"zz\"") || saved.contains("\"qq\""));
}

// A load that loses information keeps the original file aside, and one that merely fills in
// defaults does not. In both cases the settings still load.
TEST_F(StateFile, ValuesDroppedOrReplacedOnReadingKeepTheOriginalAsideOnce) {
    struct Case {
        const char* name;
        QByteArray file;
        bool keptAside;
    };
    // The last two rows mark the border. Keys absent from an older file are not a loss, and 80.0
    // is the same number as 80. An unknown module name does count, even though its neighbours are
    // read normally.
    const Case cases[] = {
        {"prefs of the wrong type", R"({"schemaVersion":2,"prefs":[1,2,3]})", true},
        {"a malformed panel size", R"({"prefs":{"panelSizes":{"cpu":[400,500],"mem":"big"}}})", true},
        {"an appearance that is a number", R"({"appearance":5,"order":["cpu"]})", true},
        {"a threshold that is text", R"({"prefs":{"aiThreshold":"high"}})", true},
        {"an unknown module in the order", R"({"order":["cpu","gone"]})", true},
        {"a panel size for no module", R"({"prefs":{"panelSizes":{"cpu":[400,500],"gone":[1,2]}}})", true},
        {"a display mode for no module", R"({"menuBarDisplayModes":{"gone":"chart","cpu":"chart"}})", true},
        {"an older file with fewer keys", R"({"schemaVersion":1,"appearance":"dark","order":["cpu","mem"]})", false},
        {"whole numbers written as reals", R"({"prefs":{"aiThreshold":80.0,"panelSizes":{"cpu":[400,500]}}})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a folder of its own, because the fixed clock gives every copy the same
        // name and one left by an earlier row would be mistaken for this one's.
        QTemporaryDir folder;
        const PersistencePaths here{folder.path()};
        writeFile(here.currentFile(), c.file);
        LogCapture log;
        Persistence persistence(here, std::make_shared<FakeClock>(stampSeconds));
        auto loaded = persistence.load();
        ASSERT_TRUE(loaded.has_value());
        const QString aside = here.currentFolder() + QStringLiteral("/state.json.replaced-values-") + stamp;
        EXPECT_EQ(QFileInfo::exists(aside), c.keptAside);
        EXPECT_EQ(log.count(QStringLiteral("Kestrevane: settings held a value that could not be used")),
                  c.keptAside ? 1 : 0);
        if (c.keptAside) {
            // The copy must hold the original bytes, not a rewritten form that has already lost
            // the bad value.
            EXPECT_EQ(readFile(aside), c.file);
        }
        // What the app writes reads back without loss: nothing is kept aside a second time.
        persistence.save(*loaded);
        // The second load uses the same fixed time and would choose the same name. Removing the
        // first copy makes the last check show whether a new one was written.
        QFile::remove(aside);
        Persistence again(here, std::make_shared<FakeClock>(stampSeconds));
        EXPECT_TRUE(again.load().has_value());
        EXPECT_FALSE(QFileInfo::exists(aside));
    }
}
