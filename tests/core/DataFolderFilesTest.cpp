// Hostile things under the name state.json in a temporary data folder: a symbolic link, a FIFO, a
// folder, a huge file; and the permissions of what the app writes and sets aside.
#include "FakeClock.h"
#include "LogCapture.h"
#include "StateFolder.h"
#include "core/AppState.h"
#include "core/DataFile.h"
#include "core/Persistence.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kestrevane;
using testsupport::FakeClock;
using testsupport::LogCapture;
using testsupport::readFile;
using testsupport::stamp;
using testsupport::stampSeconds;
using testsupport::writeFile;

namespace {

// Turns a Qt path into the bytes that the POSIX calls below expect.
QByteArray native(const QString& path) { return QFile::encodeName(path); }

// lstat describes a link itself and not what it points to, which lets the tests see that a link is
// still a link. If nothing is there the result is 0, which matches no file type.
mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::lstat(native(path).constData(), &st) == 0 ? st.st_mode : 0;
}

// Names in the data folder other than state.json itself.
QStringList otherNames(const QString& folder) {
    // System is needed to list FIFOs and dangling links, and Hidden to list dot files; without
    // them a leftover of that kind would go unnoticed.
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden);
    names.removeAll(QStringLiteral("state.json"));
    return names;
}

// Gives each test a data folder of its own, already created, and a second folder outside it for
// link targets. state.json itself is left for the test to make.
class DataFolderFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(base.isValid());
        ASSERT_TRUE(outside.isValid());
        ASSERT_TRUE(QDir().mkpath(paths().currentFolder()));
    }
    PersistencePaths paths() const { return PersistencePaths{base.path()}; }
    // The clock stands still at stampSeconds, so the names of files set aside end in a stamp known
    // beforehand. Each call gives a new Persistence, which stands for a new start of the program.
    Persistence make() const { return Persistence(paths(), std::make_shared<FakeClock>(stampSeconds)); }
    QString stateFile() const { return paths().currentFile(); }

    QTemporaryDir base;
    QTemporaryDir outside;  // where a link points: must never change
};

} // namespace

TEST_F(DataFolderFiles, ALinkIsNeitherReadNorWrittenThroughNorReplaced) {
    const QString target = outside.filePath(QStringLiteral("precious.json"));
    const QString dangling = outside.filePath(QStringLiteral("not-there.json"));
    // Runs once with a target that exists and once with one that does not. The first shows that
    // nothing is read or changed through the link, the second that nothing is created through it.
    for (const QString& pointee : {target, dangling}) {
        // Takes away the link left by the first round, since symlink fails if the name is in use.
        // Removing a link leaves its target alone.
        QFile::remove(stateFile());
        if (pointee == target) {
            writeFile(target, R"({"appearance": "dark"})", 0644);
        }
        ASSERT_EQ(::symlink(native(pointee).constData(), native(stateFile()).constData()), 0);
        LogCapture log;
        Persistence persistence = make();
        EXPECT_FALSE(persistence.load().has_value()) << "the target's settings are not taken";
        EXPECT_EQ(log.count(QStringLiteral("Kestrevane: settings load failed: state.json is a symbolic link, "
                                           "which is left alone")),
                  1);
        EXPECT_FALSE(persistence.savingAllowed());
        // Saving twice shows that the refusal is logged once and not at every save.
        persistence.save(StateSnapshot{});
        persistence.save(StateSnapshot{});
        EXPECT_EQ(log.count(QStringLiteral("settings save skipped — state.json is a symbolic link")), 1);

        EXPECT_TRUE(S_ISLNK(modeOf(stateFile())));
        EXPECT_EQ(QFileInfo(stateFile()).symLinkTarget(), pointee);
        EXPECT_TRUE(otherNames(paths().currentFolder()).isEmpty()) << "nothing copied aside";
        if (pointee == target) {
            // The bytes and the permissions are both checked, because a save through the link
            // could change either.
            EXPECT_EQ(readFile(target), QByteArray(R"({"appearance": "dark"})"));
            EXPECT_EQ(modeOf(target) & 07777, 0644u);
        } else {
            EXPECT_FALSE(QFileInfo::exists(dangling)) << "a dangling link is not followed to create its target";
        }
    }
}

TEST_F(DataFolderFiles, AFifoNeverBlocksAndIsLeftAlone) {
    // Nobody opens the other end of this FIFO, so the test finishes only if loading does not wait
    // for a writer.
    ASSERT_EQ(::mkfifo(native(stateFile()).constData(), 0600), 0);
    LogCapture log;
    Persistence persistence = make();
    // A blocking open would hang here (no writer ever comes).
    EXPECT_FALSE(persistence.load().has_value());
    EXPECT_EQ(log.count(QStringLiteral("Kestrevane: settings load failed: state.json is not a regular file")), 1);
    persistence.save(StateSnapshot{});
    EXPECT_EQ(log.count(QStringLiteral("settings save skipped — state.json is not a regular file")), 1);
    EXPECT_TRUE(S_ISFIFO(modeOf(stateFile())));
}

TEST_F(DataFolderFiles, AFolderNamedStateJsonIsReportedAsAFolder) {
    // The folder inside makes state.json a folder that is not empty, and its survival at the end
    // shows that the contents were left alone too.
    ASSERT_TRUE(QDir().mkpath(stateFile() + QStringLiteral("/inside")));
    LogCapture log;
    Persistence persistence = make();
    EXPECT_FALSE(persistence.load().has_value());
    EXPECT_EQ(log.count(QStringLiteral("Kestrevane: settings load failed: state.json is a directory, which is left alone")),
              1);
    persistence.save(StateSnapshot{});
    EXPECT_EQ(log.count(QStringLiteral("settings save skipped — state.json is a directory, which is left alone")), 1);
    // That message belongs to a state.json that cannot be read and has no copy. A folder must be
    // reported for what it is.
    EXPECT_EQ(log.count(QStringLiteral("no backup yet")), 0);
    EXPECT_TRUE(QFileInfo(stateFile() + QStringLiteral("/inside")).isDir());
}

TEST_F(DataFolderFiles, AnOversizedFileIsRenamedAsideUnreadAndSavingGoesOn) {
    // One byte is written for the permissions, and truncate then extends the file to 5 MiB, above
    // the limit of 4 MiB.
    writeFile(stateFile(), "{", 0640);
    // Sparse: 5 MiB that take no space and would take a whole read to copy.
    ASSERT_EQ(::truncate(native(stateFile()).constData(), 5 * 1024 * 1024), 0);
    struct stat before {};
    ASSERT_EQ(::stat(native(stateFile()).constData(), &before), 0);

    LogCapture log;
    Persistence persistence = make();
    EXPECT_FALSE(persistence.load().has_value());
    EXPECT_EQ(log.count(QStringLiteral("Kestrevane: settings load failed: state.json is larger than 4 MiB")), 1);
    const QString aside = paths().currentFolder() + QStringLiteral("/state.json.oversized-") + stamp;
    EXPECT_EQ(log.count(QStringLiteral("settings kept as state.json.oversized-") + stamp), 1);
    struct stat after {};
    ASSERT_EQ(::stat(native(aside).constData(), &after), 0);
    // A rename keeps the inode, while a copy would get a new one. It also keeps the mode 0640,
    // unlike the copies in the next test, which are cut down to the owner's rights.
    EXPECT_EQ(after.st_ino, before.st_ino) << "renamed, not copied";
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_size, 5 * 1024 * 1024);

    EXPECT_TRUE(persistence.savingAllowed());
    // With the large file out of the way the name is free, so this save makes a new private file
    // that parses as JSON.
    persistence.save(StateSnapshot{});
    EXPECT_EQ(modeOf(stateFile()) & 07777, 0600u);
    EXPECT_TRUE(json::parse(readFile(stateFile())).has_value());
}

TEST_F(DataFolderFiles, CopiesAsideKeepTheOriginalsPermissionsAtMostPrivate) {
    struct Case {
        mode_t original;
        mode_t copy;
    };
    // A copy gets the original's mode limited to 0600: 0644 and 0640 lose the rights of group and
    // others, while 0400 stays read-only instead of gaining the right to write.
    for (const Case c : {Case{0644, 0600}, Case{0600, 0600}, Case{0400, 0400}, Case{0640, 0600}}) {
        // The clock stands still, so every round sets its copy aside under the same name. The
        // folder is emptied so that a copy from the round before cannot be mistaken for the new
        // one.
        QDir(paths().currentFolder()).removeRecursively();
        writeFile(stateFile(), "not json", c.original);
        Persistence persistence = make();
        EXPECT_FALSE(persistence.load().has_value());
        const QString copy = paths().currentFolder() + QStringLiteral("/state.json.unreadable-") + stamp;
        EXPECT_EQ(readFile(copy), QByteArray("not json"));
        EXPECT_EQ(modeOf(copy) & 07777, c.copy) << std::oct << c.original;
        EXPECT_TRUE(persistence.savingAllowed());
    }
}

TEST_F(DataFolderFiles, TheFolderIsCreatedPrivateAndFilesAreWrittenPrivate) {
    QDir(paths().currentFolder()).removeRecursively();
    // Under this mask, folders and files made with the usual modes would come out as 0755 and
    // 0644, so 0700 and 0600 prove that the modes are set on purpose. The mask belongs to the
    // whole process and is put back at the end.
    const mode_t previous = ::umask(022);
    Persistence persistence = make();
    persistence.save(StateSnapshot{});
    EXPECT_EQ(modeOf(paths().currentFolder()) & 07777, 0700u);
    EXPECT_EQ(modeOf(stateFile()) & 07777, 0600u);
    // A file an earlier version left readable by others becomes private when next saved.
    ASSERT_EQ(::chmod(native(stateFile()).constData(), 0644), 0);
    persistence.save(StateSnapshot{});
    EXPECT_EQ(modeOf(stateFile()) & 07777, 0600u);
    EXPECT_TRUE(otherNames(paths().currentFolder()).isEmpty()) << "no temporary file left behind";
    ::umask(previous);
}

TEST_F(DataFolderFiles, TheWriterRefusesEveryNameThatIsNotARegularFile) {
    const QString target = outside.filePath(QStringLiteral("target"));
    writeFile(target, "target bytes");
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        const char* refusal;
    };
    // Each case makes one kind of thing under its name and gives the words of the log line
    // expected for it. The lambdas return nothing because ASSERT macros need a void function.
    const Case cases[] = {
        {"link", [&](const QString& p) { ASSERT_EQ(::symlink(native(target).constData(), native(p).constData()), 0); },
         "is a symbolic link, which is left alone; nothing is written there"},
        {"fifo", [](const QString& p) { ASSERT_EQ(::mkfifo(native(p).constData(), 0600), 0); },
         "is not a regular file (a FIFO, socket or device), which is left alone; nothing is written there"},
        {"folder", [](const QString& p) { ASSERT_TRUE(QDir().mkpath(p)); },
         "is a directory, which is left alone; nothing is written there"},
    };
    for (const Case& c : cases) {
        const QString path = paths().currentFolder() + QLatin1Char('/') + QLatin1String(c.name);
        c.make(path);
        // The type is noted before the writes and compared afterwards, so replacing the link, FIFO
        // or folder with a regular file would show.
        const mode_t kind = modeOf(path) & S_IFMT;
        LogCapture log;
        // Both writes are refused, but the log holds a single line for the two.
        for (int i = 0; i < 2; ++i) {
            const DataFileWrite written = writeDataFile(path, "new bytes");
            EXPECT_FALSE(written.ok) << c.name;
            EXPECT_TRUE(written.refused) << c.name;
        }
        EXPECT_EQ(log.count(path + QLatin1Char(' ') + QLatin1String(c.refusal)), 1) << c.name;
        EXPECT_EQ(log.lines().size(), 1) << c.name;
        EXPECT_EQ(modeOf(path) & S_IFMT, kind) << c.name;
        // Reading tells the same three kinds apart, each with its own status.
        EXPECT_EQ(readDataFile(path, 1024).status, c.name == QLatin1String("link")     ? DataFileRead::Status::symlink
                                                   : c.name == QLatin1String("fifo") ? DataFileRead::Status::notRegular
                                                                                     : DataFileRead::Status::directory);
    }
    EXPECT_EQ(readFile(target), QByteArray("target bytes"));
    // Only the three names made here: no temporary file was left behind.
    EXPECT_EQ(otherNames(paths().currentFolder()).size(), 3);
}

TEST_F(DataFolderFiles, AFileThatCannotBeOpenedIsReportedWithTheSystemsReason) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "running as root: permissions do not stop a read, so no unreadable file can be made";
    }
    // Mode 0000 denies reading even to the owner, so opening fails although the name and type of
    // the file are in order.
    writeFile(stateFile(), "{}", 0000);
    LogCapture log;
    Persistence persistence = make();
    EXPECT_FALSE(persistence.load().has_value());
    EXPECT_EQ(log.count(QStringLiteral("Kestrevane: settings load failed: state.json: Permission denied")), 1);
    // Content that is not JSON can be copied aside, and saving then goes on. Here no copy can be
    // made, so saving stays off and the file is not overwritten.
    EXPECT_FALSE(persistence.savingAllowed());
    persistence.save(StateSnapshot{});
    EXPECT_EQ(log.count(QStringLiteral("settings save skipped — the unreadable state.json has no backup yet")), 1);
}

TEST_F(DataFolderFiles, WhatInterruptedSavesLeftIsRemovedAtStartAndNothingElse) {
    const QString folder = paths().currentFolder();
    // Two name patterns are cleaned up, both starting with a data file's name: .tmp- and six
    // characters, or a dot and six characters.
    const QStringList stale = {"state.json.tmp-a1B2c3", "claude-usage-cache.json.tmp-zzzzzz",
                               "state.json.Xk3a9Q", "history.json.0aB1cD"};
    // Near misses that have to survive. backup has six letters after the dot, just as Xk3a9Q has
    // six characters, so length alone must not decide; a1B2c3d is one character too long.
    const QStringList kept = {"state.json",                          // the file itself
                              "state.json.backup",                   // someone's own copy
                              "state.json.unreadable-" + stamp,      // a copy set aside
                              "notes.txt.tmp-a1B2c3",                // not beside a data file
                              "state.json.tmp-a1B2c3d"};             // not our pattern
    for (const QString& name : stale + kept) {
        writeFile(folder + "/" + name, "{}");
    }
    // A link and a folder with a temporary's name are not ours either.
    ASSERT_EQ(::symlink("/dev/null", QFile::encodeName(folder + "/state.json.tmp-L1nk00").constData()), 0);
    ASSERT_TRUE(QDir(folder).mkdir("state.json.tmp-D1r000"));

    LogCapture log;
    AppState state(false);
    Persistence persistence = make();
    persistence.restore(state);
    for (const QString& name : stale) {
        EXPECT_FALSE(QFileInfo::exists(folder + "/" + name)) << name.toStdString();
    }
    for (const QString& name : kept + QStringList{"state.json.tmp-D1r000"}) {
        EXPECT_TRUE(QFileInfo::exists(folder + "/" + name)) << name.toStdString();
    }
    // Asks about the link itself, because an existence check would follow it to /dev/null.
    EXPECT_TRUE(QFileInfo(folder + "/state.json.tmp-L1nk00").isSymLink());
    // The count equals the four stale names; the link and the folder are not part of it.
    EXPECT_EQ(log.count(QStringLiteral("Kestrevane: removed 4 unfinished save(s) left in ")), 1);
}
