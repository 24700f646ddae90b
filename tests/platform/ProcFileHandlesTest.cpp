// Open descriptors per process, re-read from offset 0: fresh contents on every read, closed once
// their process is no longer read, open/read/close past the cap, and every cache together within
// one budget under the descriptor limit.
#include "platform/ProcFileHandles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/resource.h>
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
}

TEST(ProcFileHandles, TheBudgetLeavesTheReserveAndHasACeiling) {
    const std::size_t reserve = ProcFileHandles::kReserve;
    const struct {
        std::size_t limit;
        std::size_t budget;
    } cases[] = {
        {64, 0}, {reserve, 0}, {reserve + 1, 1}, {1024, 1024 - reserve},
        {ProcFileHandles::kMaxKept + reserve, ProcFileHandles::kMaxKept}, {1u << 20, ProcFileHandles::kMaxKept},
    };
    for (const auto& c : cases) EXPECT_EQ(ProcFileHandles::budgetFor(c.limit), c.budget) << c.limit;
}

TEST(ProcFileHandles, EveryCacheTogetherKeepsNoMoreThanTheBudget) {
    QTemporaryDir dir;
    constexpr int processes = 40;
    for (int pid = 1; pid <= processes; ++pid) writeStat(dir, pid, QByteArray::number(pid * 11));
    const QByteArray proc = QFile::encodeName(dir.filePath(QStringLiteral("proc")));

    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
    rlimit low = old;
    low.rlim_cur = ProcFileHandles::kReserve + 30; // a budget of 30, a share of 10
    ASSERT_LE(low.rlim_cur, old.rlim_max);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    const std::size_t share = ProcFileHandles::defaultCap();
    {
        // The three caches of the app, and one more with a large cap of its own.
        ProcFileHandles stats(proc, "stat"), statuses(proc, "stat"), statms(proc, "stat");
        ProcFileHandles greedy(proc, "stat", 1000);
        for (int pass = 0; pass < 2; ++pass) {
            for (ProcFileHandles* handles : {&stats, &statuses, &statms, &greedy}) {
                handles->beginPass();
                for (int pid = 1; pid <= processes; ++pid) EXPECT_EQ(readOf(*handles, pid), std::to_string(pid * 11));
                handles->endPass();
            }
            EXPECT_EQ(ProcFileHandles::keptTotal(), 30u);
            EXPECT_EQ(stats.openCount() + statuses.openCount() + statms.openCount() + greedy.openCount(), 30u);
            EXPECT_LE(stats.openCount(), share);
        }
    }
    EXPECT_EQ(ProcFileHandles::keptTotal(), 0u); // given back as the caches close
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &old), 0);
    EXPECT_EQ(share, 10u);
}
