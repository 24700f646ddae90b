// The autostart entry: its path, the quoting of Exec=, what counts as enabled, and writing it
// without ever following a link.
#include "platform/AutostartEntry.h"

#include "core/BuildConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

using namespace kestrevane;

// Checks where the login entry lives, how its text is written and read back, and how it is put on
// disk and removed. entryText builds the file's content with the path quoted by quoteExecArgument,
// and execProgram and isTurnedOn read such text again, so several tests run one against the other.
// The file tests work in a temporary folder, where write and remove report success as an empty
// optional.
TEST(AutostartEntry, PathFollowsAnAbsoluteConfigHomeOnly) {
    EXPECT_EQ(autostart::entryPath("/cfg", "/home/u"), QStringLiteral("/cfg/autostart/kestrevane.desktop"));
    // A relative config home is treated like an empty one: the path falls back to .config under
    // the home folder.
    EXPECT_EQ(autostart::entryPath("relative/cfg", "/home/u"),
              QStringLiteral("/home/u/.config/autostart/kestrevane.desktop"));
    EXPECT_EQ(autostart::entryPath("", "/home/u"), QStringLiteral("/home/u/.config/autostart/kestrevane.desktop"));
    // With neither folder absolute there is no path to offer, so the result is empty and not a
    // relative path.
    EXPECT_EQ(autostart::entryPath("", "home"), std::nullopt);
}

TEST(AutostartEntry, ExecQuotingTable) {
    struct Case {
        QString path;
        QString expected;  // as it stands in the file after "Exec="
    };
    // Two layers of escaping add up. Inside quotes a backslash goes before ", `, $ and \, and then
    // the file's own string escaping doubles each backslash: a quote becomes \\" and one backslash
    // becomes four. A percent sign is doubled because a single one starts a field code, yet it
    // does not call for quotes by itself. A real tab is written as the two characters \t, and an
    // empty argument needs a pair of quotes to exist at all.
    const std::vector<Case> cases = {
        {"/usr/bin/kestrevane", "/usr/bin/kestrevane"},
        {"/opt/My Apps/kestrevane", R"("/opt/My Apps/kestrevane")"},
        {R"(/opt/say "hi"/kestrevane)", R"("/opt/say \\"hi\\"/kestrevane")"},
        {"/opt/$HOME/kestrevane", R"("/opt/\\$HOME/kestrevane")"},
        {R"(/opt/back\slash/kestrevane)", R"("/opt/back\\\\slash/kestrevane")"},
        {"/opt/100%/kestrevane", "/opt/100%%/kestrevane"},
        {"/opt/100% sure/k", R"("/opt/100%% sure/k")"},
        {"/opt/it's/k", R"("/opt/it's/k")"},
        {"/opt/`cmd`/k", R"("/opt/\\`cmd\\`/k")"},
        {"/opt/a;b&c|d/k", R"("/opt/a;b&c|d/k")"},
        {"/opt/tab\there", R"("/opt/tab\there")"},
        {"", R"("")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(autostart::quoteExecArgument(c.path), c.expected);
    }
    // The newlines on both sides make this a check of the whole Exec line, including the env
    // prefix that sets the Qt platform.
    EXPECT_TRUE(autostart::entryText("/opt/My Apps/kestrevane")
                    .contains(QStringLiteral("\nExec=env QT_QPA_PLATFORM=xcb \"/opt/My Apps/kestrevane\"\n")));
}

TEST(AutostartEntry, TurnedOnUnlessHiddenOrTurnedOff) {
    // Hidden=true and the GNOME key set to false each turn the entry off. The last case puts
    // Hidden=true in another group, where it must not count.
    const std::vector<std::pair<QString, bool>> cases = {
        {autostart::entryText("/usr/bin/kestrevane"), true},
        {"[Desktop Entry]\nExec=k\nHidden=true\n", false},
        {"[Desktop Entry]\nExec=k\nHidden=false\n", true},
        {"[Desktop Entry]\nExec=k\nX-GNOME-Autostart-enabled=false\n", false},
        {"[Desktop Entry]\nExec=k\n[Desktop Action x]\nHidden=true\n", true},
    };
    for (const auto& [text, on] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(autostart::isTurnedOn(text), on);
    }
}

// The program an entry starts, as a desktop reads Exec=: the written entry's own path back,
// whatever its quoting, past `env` and its assignments.
TEST(AutostartEntry, ExecProgramTable) {
    // `env` is skipped by bare name or full path, along with its assignments, and the program is
    // returned as written, without its arguments. For a shell command that is "sh", not the path
    // it runs. A missing Exec gives no value, while an empty one gives an empty string.
    const std::vector<std::pair<QString, std::optional<QString>>> cases = {
        {"[Desktop Entry]\nExec=/usr/bin/kestrevane\n", "/usr/bin/kestrevane"},
        {"[Desktop Entry]\nExec=env QT_QPA_PLATFORM=xcb kestrevane --x\n", "kestrevane"},
        {"[Desktop Entry]\nExec=/usr/bin/env A=1 B=2 /opt/k\n", "/opt/k"},
        {"[Desktop Entry]\nExec=/usr/bin/other-monitor\n", "/usr/bin/other-monitor"},
        {"[Desktop Entry]\nExec=sh -c /usr/bin/kestrevane\n", "sh"},
        {"[Desktop Entry]\nName=k\n", std::nullopt},
        {"[Desktop Action x]\nExec=/usr/bin/kestrevane\n", std::nullopt},
        {"[Desktop Entry]\nExec=\n", QString()},
    };
    for (const auto& [text, program] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(autostart::execProgram(text), program);
    }
    // Each path goes through entryText and back, so both escaping layers must be undone exactly.
    // The paths ending in a vertical tab, form feed, no-break space or paragraph separator must
    // come back whole, so neither trimming nor line splitting may eat those characters.
    for (const QString path : {"/opt/My Apps/kestrevane", R"(/opt/say "hi"/k)", "/opt/$HOME/k", R"(/opt/back\slash/k)",
                               "/opt/100% sure/k", "/opt/`cmd`/k", "/opt/tab\there", "/opt/k\v\v", "/opt/k\f",
                               "/opt/k\u00a0", "/opt/k\u2029"}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(autostart::execProgram(autostart::entryText(path)), path);
    }
}

TEST(AutostartEntry, WriteReplacesALinkInsteadOfFollowingIt) {
    QTemporaryDir dir;
    const QString target = dir.filePath("elsewhere.txt");
    {
        // The block closes the file, so its content is on disk before the link is used.
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("precious");
    }
    const QString path = dir.filePath("autostart/kestrevane.desktop");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("autostart")));
    ASSERT_TRUE(QFile::link(target, path));

    EXPECT_EQ(autostart::write(path, autostart::entryText("/usr/bin/kestrevane")), std::nullopt);
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    QFile precious(target);
    ASSERT_TRUE(precious.open(QIODevice::ReadOnly));
    // The link's target keeps its content, which shows that the link was replaced and not written
    // through.
    EXPECT_EQ(precious.readAll(), QByteArray("precious"));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), autostart::entryText("/usr/bin/kestrevane").toUtf8());

    // Removing a dangling link removes the link only.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::link(dir.filePath("missing"), path));
    EXPECT_EQ(autostart::remove(path), std::nullopt);
    // An existence check would follow the link and report false for a dangling one even if it were
    // still there, so the link itself is asked about.
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    // QDir lists a dangling link only with the System flag, and dot files only with Hidden. An
    // empty list therefore means that neither the link nor any helper file stayed behind.
    EXPECT_EQ(QDir(dir.filePath("autostart")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                                         QDir::System),
              QStringList());
}

// The entry written for login and the installed desktop entry start the same thing the same way.
TEST(AutostartEntry, AgreesWithTheInstalledDesktopEntry) {
    QFile templateFile(QString::fromUtf8(build::sourceDir) + QStringLiteral("/packaging/kestrevane.desktop.in"));
    ASSERT_TRUE(templateFile.open(QIODevice::ReadOnly)) << templateFile.fileName().toStdString();
    // The placeholder gets the same path that entryText is given below, so the Exec values can be
    // compared as they stand.
    const QString installed = QString::fromUtf8(templateFile.readAll())
                                  .replace(QStringLiteral("@KESTREVANE_INSTALLED_APP@"), QStringLiteral("/usr/bin/kestrevane"));
    // Splits at the first equals sign, so "Exec=env QT_QPA_PLATFORM=xcb ..." keeps the later one
    // in its value. Group headers have no equals sign and drop out. Groups are not told apart: a
    // key repeated further down would overwrite the earlier value.
    const auto keys = [](const QString& entry) {
        std::map<QString, QString> values;
        for (const QString& line : entry.split(QLatin1Char('\n'))) {
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            if (equals > 0) {
                values[line.left(equals)] = line.mid(equals + 1);
            }
        }
        return values;
    };
    const std::map<QString, QString> desktop = keys(installed);
    const std::map<QString, QString> login = keys(autostart::entryText("/usr/bin/kestrevane"));
    // These keys must agree; others may differ between the two entries.
    for (const QString key : {"Type", "Name", "Comment", "Icon", "Exec", "Terminal"}) {
        SCOPED_TRACE(key.toStdString());
        // Stops here if a key is absent, since at() would throw on it.
        ASSERT_TRUE(login.count(key) == 1 && desktop.count(key) == 1);
        EXPECT_EQ(login.at(key), desktop.at(key));
    }
    EXPECT_EQ(autostart::execProgram(installed), QStringLiteral("/usr/bin/kestrevane"));
}
