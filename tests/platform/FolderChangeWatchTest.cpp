#include "platform/FolderChangeWatch.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using kestrevane::platform::FolderChangeWatch;

namespace {

int openFolder(const QString& path) {
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

void touch(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
}

} // namespace

// One folder listed twice (under its old and its new name) keeps its watch until both listings end.
TEST(FolderChangeWatch, TwoListingsOfOneFolderShareItsWatch) {
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/cal");
    ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0700), 0);
    const int first = openFolder(folder);
    ASSERT_TRUE(::rename(QFile::encodeName(folder).constData(), QFile::encodeName(folder + "2").constData()) == 0);
    const int second = openFolder(folder + "2");
    FolderChangeWatch watch;
    const int id = watch.add(first);
    ASSERT_GE(id, 0);
    EXPECT_EQ(watch.add(second), id);
    watch.remove(id);  // the old name's listing ends
    touch(folder + QStringLiteral("2/a.ics"));
    const FolderChangeWatch::Changes changes = watch.take();
    ASSERT_TRUE(changes.folders.contains(id));
    EXPECT_EQ(changes.folders.at(id).front(), QByteArray("a.ics"));
    EXPECT_EQ(watch.watchCount(), 1);
    watch.remove(id);
    EXPECT_EQ(watch.watchCount(), 0);
    touch(folder + QStringLiteral("2/b.ics"));
    EXPECT_FALSE(watch.take().folders.contains(id));
    ::close(first);
    ::close(second);
}

// A folder removed loses its watch: it is told as gone (and changed), and its id is spent.
TEST(FolderChangeWatch, AWatchTheKernelDropsIsToldAsGone) {
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/cal");
    ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0700), 0);
    const int fd = openFolder(folder);
    FolderChangeWatch watch;
    const int id = watch.add(fd);
    ASSERT_GE(id, 0);
    ::close(fd);
    ASSERT_EQ(::rmdir(QFile::encodeName(folder).constData()), 0);
    const FolderChangeWatch::Changes changes = watch.take();
    EXPECT_TRUE(changes.gone.contains(id));
    ASSERT_TRUE(changes.folders.contains(id));
    EXPECT_TRUE(changes.folders.at(id).back().isEmpty());
    EXPECT_EQ(watch.watchCount(), 0);
    watch.remove(id);  // the listing that held it ends: nothing left to remove
    EXPECT_TRUE(watch.take().gone.empty());
}

// What cannot be watched gets no id: a file, a folder of a pseudo file system.
TEST(FolderChangeWatch, WhatCannotBeWatchedGetsNoId) {
    QTemporaryDir dir;
    touch(dir.path() + QStringLiteral("/a.ics"));
    const int file = ::open(QFile::encodeName(dir.path() + QStringLiteral("/a.ics")).constData(), O_RDONLY | O_CLOEXEC);
    const int proc = openFolder(QStringLiteral("/proc/self"));
    FolderChangeWatch watch;
    EXPECT_EQ(watch.add(file), -1);
    EXPECT_EQ(watch.add(proc), -1);
    EXPECT_EQ(watch.watchCount(), 0);
    ::close(file);
    ::close(proc);
}

// Changes the kernel's queue could not hold make every folder count as changed.
TEST(FolderChangeWatch, AnOverflowingQueueMakesEverythingChanged) {
    QFile limitFile(QStringLiteral("/proc/sys/fs/inotify/max_queued_events"));
    ASSERT_TRUE(limitFile.open(QIODevice::ReadOnly));
    const int limit = limitFile.readAll().trimmed().toInt();
    if (limit <= 0 || limit > 100000) {
        GTEST_SKIP() << "the queue holds " << limit << " events";
    }
    QTemporaryDir dir;
    const int fd = openFolder(dir.path());
    FolderChangeWatch watch;
    ASSERT_GE(watch.add(fd), 0);
    // Each file made and closed is two events.
    for (int i = 0; i < limit / 2 + 16; ++i) {
        touch(dir.path() + QStringLiteral("/%1.ics").arg(i));
    }
    EXPECT_TRUE(watch.take().all);
    touch(dir.path() + QStringLiteral("/after.ics"));
    EXPECT_FALSE(watch.take().all);
    ::close(fd);
}
