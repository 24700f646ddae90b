// Launch at login against a temporary configuration folder.
#include "shell/LaunchAtLogin.h"

#include "core/LogCapture.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrevane;

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList folderEntries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

}  // namespace

TEST(LaunchAtLogin, EnablingTwiceLeavesOneUnchangedFileAndDisablingRemovesIt) {
    QTemporaryDir config;
    testsupport::ScopedEnv env("XDG_CONFIG_HOME", config.path());
    const loginitem::Target target{loginitem::Target::current().entryPath, "/opt/Kestrevane Apps/kestrevane"};
    ASSERT_EQ(target.entryPath, config.filePath("autostart/kestrevane.desktop"));
    EXPECT_EQ(loginitem::status(target), loginitem::Status::disabled);

    EXPECT_EQ(loginitem::setEnabled(true, target), std::nullopt);
    EXPECT_EQ(loginitem::status(target), loginitem::Status::enabled);
    const QByteArray first = readAll(*target.entryPath);
    const QDateTime written = QFileInfo(*target.entryPath).lastModified();
    EXPECT_TRUE(first.contains("Exec=\"/opt/Kestrevane Apps/kestrevane\"\n"));

    const loginitem::Target moved{target.entryPath, "/elsewhere/kestrevane"};
    EXPECT_EQ(loginitem::setEnabled(true, moved), std::nullopt);
    EXPECT_EQ(readAll(*target.entryPath), first);
    EXPECT_EQ(QFileInfo(*target.entryPath).lastModified(), written);
    EXPECT_EQ(folderEntries(config.filePath("autostart")), QStringList{"kestrevane.desktop"});

    EXPECT_EQ(loginitem::setEnabled(false, target), std::nullopt);
    EXPECT_EQ(loginitem::status(target), loginitem::Status::disabled);
    EXPECT_EQ(folderEntries(config.filePath("autostart")), QStringList());
}

TEST(LaunchAtLogin, DisablingWhenAbsentDoesNothing) {
    QTemporaryDir config;
    testsupport::ScopedEnv env("XDG_CONFIG_HOME", config.path());
    testsupport::LogCapture log;
    EXPECT_EQ(loginitem::setEnabled(false), std::nullopt);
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
    EXPECT_TRUE(log.lines().last().endsWith(error->description));
    EXPECT_EQ(loginitem::status(), loginitem::Status::disabled);
}

TEST(LaunchAtLogin, NoConfigFolderIsAnError) {
    testsupport::ScopedEnv config("XDG_CONFIG_HOME", "");
    testsupport::ScopedEnv home("HOME", "not/absolute");
    testsupport::LogCapture log;
    const auto error = loginitem::setEnabled(true);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(log.count("Kestrevane: launch-at-login update failed: No configuration folder"), 1);
    EXPECT_EQ(loginitem::status(), loginitem::Status::disabled);
}
