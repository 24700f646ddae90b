// A kernel file read again and again through one descriptor: every read is the kernel's text of
// that moment; a file that isn't the kernel's is read by name, so a replaced file is seen; a file
// that fails is opened again at the next read.
#include "platform/KeptFile.h"
#include "platform/ProcText.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace kestrevane::platform;

namespace {

// The last field of /proc/loadavg: the newest process id, which changes with every fork.
QByteArray newestPid(const QByteArray& loadavg) { return loadavg.trimmed().split(' ').value(4); }

void forkAndWait() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

TEST(KeptFile, EachReadOfAKernelFileIsFresh) {
    const KeptFile loadavg(QStringLiteral("/proc/loadavg"));
    const auto first = loadavg.readBytes();
    ASSERT_TRUE(first);
    forkAndWait();
    const auto second = loadavg.readBytes();
    ASSERT_TRUE(second);
    EXPECT_NE(newestPid(*first), newestPid(*second));
    // A copy reads on its own, the same file.
    const KeptFile copy = loadavg;
    forkAndWait();
    const auto third = copy.readBytes();
    ASSERT_TRUE(third);
    EXPECT_NE(newestPid(*second), newestPid(*third));
    // A file longer than one read comes whole, and the cap holds.
    const KeptFile stat(QStringLiteral("/proc/self/smaps"));
    const auto whole = stat.readBytes();
    ASSERT_TRUE(whole);
    EXPECT_GT(whole->size(), 16384);
    EXPECT_EQ(stat.readBytes(100)->size(), 100);
    // A reader that has enough stops early, with the head of the same text.
    int chunks = 0;
    const auto head = stat.readBytes(1 << 20, [&chunks](QByteArrayView) { return ++chunks == 1; });
    ASSERT_TRUE(head);
    EXPECT_EQ(chunks, 1);
    EXPECT_LT(head->size(), whole->size());
    EXPECT_TRUE(whole->startsWith(head->left(64)));
}

TEST(KeptFile, OtherFilesAreReadByNameAndFailuresAreRetried) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stat"));
    const KeptFile file(path);
    EXPECT_EQ(file.read().error, ReadError::missing);
    writeFile(path, "first\n");
    EXPECT_EQ(file.readBytes(), QByteArray("first\n"));
    // Replaced by another file under the same name, as a recorded tree is rewritten.
    const QString next = dir.filePath(QStringLiteral("next"));
    writeFile(next, "second\n");
    ASSERT_EQ(::rename(next.toLocal8Bit().constData(), path.toLocal8Bit().constData()), 0);
    EXPECT_EQ(file.readBytes(), QByteArray("second\n"));
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(file.read().error, ReadError::missing);
}

// A listing whose first read is short is taken whole from it; a longer one is read on to the end.
TEST(KeptFile, AShortFirstReadOfAListingIsTheWholeFile) {
    const auto lines = [](const std::optional<QByteArray>& text) { return text ? text->count('\n') : -1; };
    const KeptFile disks(QStringLiteral("/proc/diskstats"));
    const auto read = disks.readBytes(1 << 20, &wholeAfterAShortFirstRead);
    ASSERT_TRUE(read);
    EXPECT_EQ(lines(read), lines(readFileBytes(QStringLiteral("/proc/diskstats"))));
    // The kernel's symbols do not change between reads and fill several reads.
    const QString symbols = QStringLiteral("/proc/kallsyms");
    const auto whole = readFileBytes(symbols, 256 * 1024);
    if (!whole || whole->size() < 65536) GTEST_SKIP() << "no readable symbol list";
    EXPECT_EQ(KeptFile(symbols).readBytes(256 * 1024, &wholeAfterAShortFirstRead), whole);
}
