// The autostart entry: its path, the quoting of Exec=, what counts as enabled, and writing it
// without ever following a link.
#include "platform/AutostartEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrevane;

TEST(AutostartEntry, PathFollowsAnAbsoluteConfigHomeOnly) {
    EXPECT_EQ(autostart::entryPath("/cfg", "/home/u"), QStringLiteral("/cfg/autostart/kestrevane.desktop"));
    EXPECT_EQ(autostart::entryPath("relative/cfg", "/home/u"),
              QStringLiteral("/home/u/.config/autostart/kestrevane.desktop"));
    EXPECT_EQ(autostart::entryPath("", "/home/u"), QStringLiteral("/home/u/.config/autostart/kestrevane.desktop"));
    EXPECT_EQ(autostart::entryPath("", "home"), std::nullopt);
}

TEST(AutostartEntry, ExecQuotingTable) {
    struct Case {
        QString path;
        QString expected;  // as it stands in the file after "Exec="
    };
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
    EXPECT_TRUE(autostart::entryText("/opt/My Apps/kestrevane")
                    .contains(QStringLiteral("\nExec=\"/opt/My Apps/kestrevane\"\n")));
}

TEST(AutostartEntry, EnabledUnlessHiddenOrTurnedOff) {
    QTemporaryDir dir;
    const QString path = dir.filePath("kestrevane.desktop");
    EXPECT_FALSE(autostart::isEnabled(path));
    const std::vector<std::pair<QString, bool>> cases = {
        {autostart::entryText("/usr/bin/kestrevane"), true},
        {"[Desktop Entry]\nExec=k\nHidden=true\n", false},
        {"[Desktop Entry]\nExec=k\nHidden=false\n", true},
        {"[Desktop Entry]\nExec=k\nX-GNOME-Autostart-enabled=false\n", false},
        {"[Desktop Entry]\nExec=k\n[Desktop Action x]\nHidden=true\n", true},
    };
    for (const auto& [text, enabled] : cases) {
        SCOPED_TRACE(text.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
        file.close();
        EXPECT_EQ(autostart::isEnabled(path), enabled);
    }
}

TEST(AutostartEntry, WriteReplacesALinkInsteadOfFollowingIt) {
    QTemporaryDir dir;
    const QString target = dir.filePath("elsewhere.txt");
    {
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
    EXPECT_EQ(precious.readAll(), QByteArray("precious"));
    EXPECT_TRUE(autostart::isEnabled(path));

    // Removing a dangling link removes the link only.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::link(dir.filePath("missing"), path));
    EXPECT_EQ(autostart::remove(path), std::nullopt);
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_EQ(QDir(dir.filePath("autostart")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                                         QDir::System),
              QStringList());
}
