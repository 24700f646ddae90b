// Open descriptors per process, re-read from offset 0: fresh contents on every read, closed once
// their process is no longer read, and open/read/close past the cap.
#include "platform/ProcFileHandles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

using kestrevane::platform::ProcFileHandles;

namespace {

void writeStat(const QTemporaryDir& dir, int pid, const QByteArray& text) {
    QDir().mkpath(dir.filePath(QStringLiteral("proc/%1").arg(pid)));
    QFile file(dir.filePath(QStringLiteral("proc/%1/stat").arg(pid)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

std::string readOf(ProcFileHandles& handles, int pid) {
    char buffer[64];
    const ssize_t n = handles.read(pid, buffer, sizeof buffer);
    return n < 0 ? "error " + std::to_string(-n) : std::string(buffer, static_cast<std::size_t>(n));
}

} // namespace

TEST(ProcFileHandles, KeepsOneDescriptorPerProcessAndClosesThoseNotReadAgain) {
    QTemporaryDir dir;
    writeStat(dir, 1, "one");
    writeStat(dir, 2, "two");
    ProcFileHandles handles(QFile::encodeName(dir.filePath(QStringLiteral("proc"))), "stat", 16);

    handles.beginPass();
    EXPECT_EQ(readOf(handles, 1), "one");
    EXPECT_EQ(readOf(handles, 2), "two");
    EXPECT_EQ(readOf(handles, 3), "error " + std::to_string(ENOENT));
    handles.endPass();
    EXPECT_EQ(handles.openCount(), 2u);

    // The next pass reads what the file holds now, through the same descriptor.
    writeStat(dir, 1, "one, later and longer");
    handles.beginPass();
    EXPECT_EQ(readOf(handles, 1), "one, later and longer");
    handles.endPass(); // 2 was not read: its descriptor is closed
    EXPECT_EQ(handles.openCount(), 1u);
}

TEST(ProcFileHandles, PastTheCapFilesAreOpenedReadAndClosed) {
    QTemporaryDir dir;
    for (int pid = 1; pid <= 4; ++pid) writeStat(dir, pid, QByteArray::number(pid * 11));
    ProcFileHandles handles(QFile::encodeName(dir.filePath(QStringLiteral("proc"))), "stat", 2);
    for (int pass = 0; pass < 2; ++pass) {
        handles.beginPass();
        for (int pid = 1; pid <= 4; ++pid) EXPECT_EQ(readOf(handles, pid), std::to_string(pid * 11));
        handles.endPass();
        EXPECT_EQ(handles.openCount(), 2u);
    }
    EXPECT_GT(ProcFileHandles::defaultCap(), 0u);
    EXPECT_LE(ProcFileHandles::defaultCap(), 4096u);
}
