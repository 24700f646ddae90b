// The inotify watch that tells whether a folder's entries may have changed.
#include "ai/FolderWatch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace kestrevane;

namespace {

void append(const QString& path, const char* text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(text);
}

} // namespace

TEST(FolderWatch, EntriesAndTimesOfAWatchedFolderChangeButWritesIntoItsFilesDoNot) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("f"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString log = folder + QStringLiteral("/a.jsonl");
    append(log, "{}\n");
    struct Case {
        const char* what;
        std::function<void()> change;
        bool changes;
    };
    const std::vector<Case> cases{
        {"nothing", [] {}, false},
        {"a file written", [&] { append(log, "{}\n"); }, false},
        {"a file created", [&] { append(folder + QStringLiteral("/b.jsonl"), "{}\n"); }, true},
        {"a file removed", [&] { QFile::remove(folder + QStringLiteral("/b.jsonl")); }, true},
        {"a file renamed", [&] { QFile::rename(log, log + QStringLiteral(".old")); QFile::rename(log + QStringLiteral(".old"), log); }, true},
        {"a folder created", [&] { QDir().mkpath(folder + QStringLiteral("/sub")); }, true},
        {"the folder's time set", [&] { ::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), nullptr, 0); }, true},
        {"the folder removed", [&] { QDir(folder).removeRecursively(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir().mkpath(folder);
        append(log, "");
        FolderWatch watch;
        watch.restart();
        ASSERT_TRUE(watch.watch(folder));
        EXPECT_FALSE(watch.changed());
        c.change();
        EXPECT_EQ(watch.changed(), c.changes);
        // A change stays reported until the next restart.
        EXPECT_EQ(watch.changed(), c.changes);
        watch.restart();
        EXPECT_FALSE(watch.changed()) << "nothing watched after a restart, and nothing changed";
    }
}

TEST(FolderWatch, WhatItCannotWatchCountsAsAChange) {
    QTemporaryDir dir;
    FolderWatch never;
    EXPECT_TRUE(never.changed()) << "never started";

    FolderWatch watch;
    watch.restart();
    // A file or a link is not a folder: refused, and the watch can still tell about the rest.
    append(dir.filePath(QStringLiteral("file")), "x");
    ASSERT_TRUE(QFile::link(dir.path(), dir.filePath(QStringLiteral("link"))));
    EXPECT_FALSE(watch.watch(dir.filePath(QStringLiteral("file"))));
    EXPECT_FALSE(watch.watch(dir.filePath(QStringLiteral("link"))));
    EXPECT_FALSE(watch.changed());
    // A folder that is not there cannot be watched: every poll counts as a change.
    EXPECT_FALSE(watch.watch(dir.filePath(QStringLiteral("missing"))));
    EXPECT_TRUE(watch.changed());
}
