// Launch at login against a temporary configuration folder.
#include "shell/LaunchAtLogin.h"

#include "core/LogCapture.h"
#include "platform/AutostartEntry.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

using namespace kestrevane;

namespace {

// Gives an empty array both for an empty file and for one that can't be opened, so a comparison
// proves something only against text that isn't empty.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Hidden and System widen the listing to dot files, FIFOs and dangling links, so a temporary file
// left behind by a write shows up too. A folder that doesn't exist lists as empty, like one with
// nothing in it.
QStringList folderEntries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

}  // namespace

TEST(LaunchAtLogin, EnablingTwiceLeavesOneUnchangedFileAndDisablingRemovesIt) {
    QTemporaryDir config;
    testsupport::ScopedEnv env("XDG_CONFIG_HOME", config.path());
    // The entry path is worked out from the environment, so XDG_CONFIG_HOME has to be set before
    // this line. The executable is an invented path with a space in it, which makes the quoting in
    // the Exec line visible.
    const loginitem::Target target{loginitem::Target::current().entryPath, "/opt/Kestrevane Apps/kestrevane"};
    // Stops the test before anything is written if the path doesn't lie in the temporary folder;
    // going on could change the autostart entry of whoever runs the tests.
    ASSERT_EQ(target.entryPath, config.filePath("autostart/kestrevane.desktop"));
    EXPECT_EQ(loginitem::status(target), loginitem::Status::disabled);

    EXPECT_EQ(loginitem::setEnabled(true, target), std::nullopt);
    EXPECT_EQ(loginitem::status(target), loginitem::Status::enabled);
    const QByteArray first = readAll(*target.entryPath);
    const QDateTime written = QFileInfo(*target.entryPath).lastModified();
    // The newlines at both ends make this match a whole line: the platform setting comes first,
    // then the path in double quotes, because an unquoted space would split it into two arguments.
    EXPECT_TRUE(first.contains("\nExec=env QT_QPA_PLATFORM=xcb \"/opt/Kestrevane Apps/kestrevane\"\n"));

    // Enabling again must find the entry right and leave it. Equal bytes alone would not show a
    // rewrite with the same text, so the modification time is compared as well, and the listing
    // shows that no second file appeared.
    EXPECT_EQ(loginitem::setEnabled(true, target), std::nullopt);
    EXPECT_EQ(readAll(*target.entryPath), first);
    EXPECT_EQ(QFileInfo(*target.entryPath).lastModified(), written);
    EXPECT_EQ(folderEntries(config.filePath("autostart")), QStringList{"kestrevane.desktop"});

    EXPECT_EQ(loginitem::setEnabled(false, target), std::nullopt);
    EXPECT_EQ(loginitem::status(target), loginitem::Status::disabled);
    EXPECT_EQ(folderEntries(config.filePath("autostart")), QStringList());
}

// Whatever holds the entry's name, reading it neither blocks nor follows a link, and only an
// entry that starts this executable counts as enabled; enabling replaces anything else with the
// entry of this executable and leaves what a link pointed to alone.
TEST(LaunchAtLogin, OnlyAnEntryOfThisExecutableIsEnabledAndEnablingReplacesAnyOther) {
    QTemporaryDir config;
    testsupport::ScopedEnv env("XDG_CONFIG_HOME", config.path());
    const QString folder = config.filePath("autostart");
    const QString path = config.filePath("autostart/kestrevane.desktop");
    // A real executable found through PATH, for entries that name it bare.
    QTemporaryDir bin;
    const QString executable = bin.filePath("kestrevane");
    {
        QFile file(executable);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
    }
    // The lookup of a bare name through PATH accepts only files that may be executed, so the
    // owner's execute permission is needed for the case that names the program without its folder.
    ASSERT_TRUE(QFile::setPermissions(executable, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // The temporary folder comes first, so a bare "kestrevane" resolves to the file made above
    // even on a machine that has the program installed.
    testsupport::ScopedEnv pathVariable("PATH", bin.path() + ":/usr/bin:/bin");
    const loginitem::Target target{path, executable};
    const QByteArray ours = autostart::entryText(executable).toUtf8();
    const QString elsewhere = config.filePath("elsewhere.desktop");
    {
        QFile file(elsewhere);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ours);
    }

    enum class Kind { file, fifo, link };
    struct Case {
        const char* name;
        Kind kind;
        QByteArray text;   // the file's text, or where the link points
        bool enabled;
    };
    // Two cases look right at first sight and still count as disabled. "sh -c" names the
    // executable, but only as an argument of another program. The large file begins with the exact
    // text of a good entry, followed by 2 MiB of '#', so its size is what rules it out.
    const std::vector<Case> cases = {
        {"this executable", Kind::file, ours, true},
        {"this executable named bare", Kind::file, "[Desktop Entry]\nExec=env QT_QPA_PLATFORM=xcb kestrevane\n", true},
        {"an older copy elsewhere", Kind::file, autostart::entryText("/opt/old/kestrevane").toUtf8(), false},
        {"another program", Kind::file, "[Desktop Entry]\nExec=/usr/bin/true\n", false},
        {"another program through sh", Kind::file, "[Desktop Entry]\nExec=sh -c " + executable.toUtf8() + "\n", false},
        {"no Exec", Kind::file, "[Desktop Entry]\nName=Kestrevane\n", false},
        {"too large", Kind::file, ours + QByteArray(2 * 1024 * 1024, '#'), false},
        {"a FIFO", Kind::fifo, {}, false},
        {"a link to /dev/zero", Kind::link, "/dev/zero", false},
        {"a link to an entry of this executable", Kind::link, elsewhere.toUtf8(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir().mkpath(folder));
        // Each round leaves an entry under this name, and neither mkfifo nor a new link can be
        // made over an existing one. Removing a link removes the link itself, not the file it
        // points to. In the first round there is nothing to remove, so the result isn't checked.
        QFile::remove(path);
        switch (c.kind) {
        case Kind::file: {
            // The braces of this case matter: the file is closed, and its buffered text written
            // out, when the block ends, before status reads the path.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.text);
            break;
        }
        case Kind::fifo: ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); break;
        case Kind::link: ASSERT_TRUE(QFile::link(QString::fromUtf8(c.text), path)); break;
        }
        // A read that blocks fails the case instead of hanging the run: a writer that comes and
        // goes frees it (the reader then sees the end of the file).
        auto status = std::async(std::launch::async, [&] { return loginitem::status(target); });
        if (status.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            ADD_FAILURE() << "reading the entry blocked";
            ::close(::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK));
            // The reading thread uses the path and refers to locals of this test, so it has to end
            // before the next round replaces the entry.
            status.wait();
            continue;
        }
        EXPECT_EQ(status.get(), c.enabled ? loginitem::Status::enabled : loginitem::Status::disabled);

        // Only a regular file is read here. Opening the FIFO would wait for a writer, and reading
        // through the link to /dev/zero would never reach an end.
        const QByteArray before = c.kind == Kind::file ? readAll(path) : QByteArray();
        EXPECT_EQ(loginitem::setEnabled(true, target), std::nullopt);
        EXPECT_EQ(loginitem::status(target), loginitem::Status::enabled);
        // isFile follows links and would be true for a link to a regular file, so the link has to
        // be ruled out separately.
        EXPECT_FALSE(QFileInfo(path).isSymLink());
        EXPECT_TRUE(QFileInfo(path).isFile());
        // An entry that already counts as enabled keeps its own bytes: the one with the bare name
        // is not rewritten with the full path. In the other cases the entry ends up as exactly the
        // text in `ours`.
        EXPECT_EQ(readAll(path), c.enabled ? before : ours);
        EXPECT_EQ(folderEntries(folder), QStringList{"kestrevane.desktop"});
    }
    EXPECT_EQ(readAll(elsewhere), ours);
}

TEST(LaunchAtLogin, DisablingWhenAbsentDoesNothing) {
    QTemporaryDir config;
    testsupport::ScopedEnv env("XDG_CONFIG_HOME", config.path());
    testsupport::LogCapture log;
    EXPECT_EQ(loginitem::setEnabled(false), std::nullopt);
    // The listing is of the configuration folder itself, so this also fails if disabling creates
    // an empty autostart folder.
    EXPECT_EQ(folderEntries(config.path()), QStringList());
    EXPECT_EQ(log.count("launch-at-login"), 0);
}

TEST(LaunchAtLogin, AHiddenEntryIsOffAndEnablingReplacesIt) {
    QTemporaryDir config;
    testsupport::ScopedEnv env("XDG_CONFIG_HOME", config.path());
    const QString path = config.filePath("autostart/kestrevane.desktop");
    ASSERT_TRUE(QDir().mkpath(config.filePath("autostart")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nExec=/usr/bin/kestrevane\nHidden=true\n");
    // Closing writes out the buffered text; without it, status could read an empty file.
    file.close();
    EXPECT_EQ(loginitem::status(), loginitem::Status::disabled);
    EXPECT_EQ(loginitem::setEnabled(true), std::nullopt);
    EXPECT_EQ(loginitem::status(), loginitem::Status::enabled);
    EXPECT_EQ(loginitem::setEnabled(false), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(path));
}

// The tests run as root, so permissions cannot deny a write: a file where the autostart folder
// should be makes the folder impossible to create instead.
TEST(LaunchAtLogin, AnUnwritableFolderReachesTheCallerAndTheLog) {
    QTemporaryDir config;
    testsupport::ScopedEnv env("XDG_CONFIG_HOME", config.path());
    QFile blocker(config.filePath("autostart"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    testsupport::LogCapture log;
    const auto error = loginitem::setEnabled(true);
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->description.contains(config.filePath("autostart"))) << error->description.toStdString();
    EXPECT_TRUE(error->description.contains("Not a directory")) << error->description.toStdString();
    ASSERT_EQ(log.count("Kestrevane: launch-at-login update failed: "), 1);
    // The caller and the log get the same description, so what the user is shown can be found
    // again in the log.
    EXPECT_TRUE(log.lines().last().endsWith(error->description));
    EXPECT_EQ(loginitem::status(), loginitem::Status::disabled);
}

TEST(LaunchAtLogin, NoConfigFolderIsAnError) {
    testsupport::ScopedEnv config("XDG_CONFIG_HOME", "");
    // A relative HOME is no usable base: enabling has to fail with an error instead of creating
    // folders below the current directory. Asking for the status in the same situation is no error
    // and simply says disabled.
    testsupport::ScopedEnv home("HOME", "not/absolute");
    testsupport::LogCapture log;
    const auto error = loginitem::setEnabled(true);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(log.count("Kestrevane: launch-at-login update failed: No configuration folder"), 1);
    EXPECT_EQ(loginitem::status(), loginitem::Status::disabled);
}
