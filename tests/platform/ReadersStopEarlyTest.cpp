// The kernel files read every tick are read only until their lines are in. Cut at the shortest
// head a reader takes as enough, each recorded and live file still gives what the whole file gives.
#include "platform/LoadAverageReader.h"
#include "platform/MemInfoReader.h"
#include "platform/MemoryPressureReader.h"
#include "platform/ProcStatReader.h"
#include "platform/ProcText.h"
#include "platform/VmStatReader.h"
#include "support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace kestrevane::platform;

namespace {

// The shortest head of `text` the reader takes as enough; the whole text when none is.
QByteArray shortestEnoughHead(const QByteArray& text, bool (*hasEnough)(QByteArrayView)) {
    // The cut grows a byte at a time from the empty head to the whole text, so the first one
    // accepted is the shortest, and it may end in the middle of a line.
    for (qsizetype cut = 0; cut <= text.size(); ++cut) {
        if (hasEnough(QByteArrayView(text).first(cut))) return text.first(cut);
    }
    return text;
}

// Recorded copies of `relative` in every fixture machine, and this machine's own.
std::vector<std::pair<QString, QByteArray>> texts(const QString& relative) {
    std::vector<std::pair<QString, QByteArray>> found;
    const QDir fixtures(testsupport::fixturePath(QString()));
    // Each folder directly under the fixtures is taken as a machine. One that has no copy of the
    // file is passed over and adds no case.
    for (const QString& machine : fixtures.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (auto bytes = readFileBytes(fixtures.filePath(machine + QLatin1Char('/') + relative))) {
            found.emplace_back(machine, *bytes);
        }
    }
    // The leading slash is added here, so `relative` has to come without one: proc/meminfo is read
    // from /proc/meminfo. The file is read once and the head is cut from those same bytes, because
    // its numbers may change between two reads.
    if (auto live = readFileBytes(QLatin1Char('/') + relative)) found.emplace_back(QStringLiteral("live"), *live);
    return found;
}

// `same` gets the head's reading first and the whole file's second, and is called only when both
// parses gave a value.
template <typename Reading, typename Same>
void expectHeadReadsAsWhole(const QString& relative, std::optional<Reading> (*parse)(const QByteArray&),
                            bool (*hasEnough)(QByteArrayView), Same same) {
    const auto all = texts(relative);
    // With no text found the loop below would compare nothing and the test would still pass.
    EXPECT_FALSE(all.empty()) << relative.toStdString();
    for (const auto& [machine, text] : all) {
        SCOPED_TRACE((machine + QLatin1Char(' ') + relative).toStdString());
        const auto whole = parse(text);
        const auto head = parse(shortestEnoughHead(text, hasEnough));
        // Two empty results count as agreement. If only one side parsed, the assertion returns
        // from this function before an empty optional is dereferenced, and the remaining machines
        // are not compared.
        ASSERT_EQ(head.has_value(), whole.has_value());
        if (whole) same(*head, *whole);
    }
}

} // namespace

TEST(ReadersStopEarly, TheShortestEnoughHeadReadsAsTheWholeFile) {
    expectHeadReadsAsWhole<MemInfo>(QStringLiteral("proc/meminfo"), &MemInfoReader::parse, &MemInfoReader::hasEnough,
                                    [](const MemInfo& head, const MemInfo& whole) {
        // Pointers to members let one loop compare the fields and must all have the same type. A
        // field missing from this list is not compared, so one added to the reader belongs here
        // too.
        for (auto field : {&MemInfo::total, &MemInfo::free, &MemInfo::available, &MemInfo::buffers, &MemInfo::cached,
                           &MemInfo::activeAnon, &MemInfo::inactiveAnon, &MemInfo::anonPages, &MemInfo::shmem,
                           &MemInfo::sReclaimable, &MemInfo::sUnreclaim, &MemInfo::kernelStack, &MemInfo::pageTables,
                           &MemInfo::swapTotal, &MemInfo::swapFree, &MemInfo::zswap}) {
            EXPECT_EQ(head.*field, whole.*field);
        }
    });
    expectHeadReadsAsWhole<ProcStat>(QStringLiteral("proc/stat"), &ProcStatReader::parse, &ProcStatReader::hasEnough,
                                     [](const ProcStat& head, const ProcStat& whole) {
        EXPECT_EQ(head.cpus, whole.cpus);
        // In /proc/stat the boot time stands after the processor lines, so a head that stopped at
        // the last processor would lose it.
        EXPECT_EQ(head.bootTime, whole.bootTime);
    });
    expectHeadReadsAsWhole<VmStat>(QStringLiteral("proc/vmstat"), &VmStatReader::parse, &VmStatReader::hasEnough,
                                   [](const VmStat& head, const VmStat& whole) {
        EXPECT_EQ(head.pageIns, whole.pageIns);
        EXPECT_EQ(head.pageOuts, whole.pageOuts);
        EXPECT_EQ(head.swapInPages, whole.swapInPages);
        EXPECT_EQ(head.swapOutPages, whole.swapOutPages);
    });
    // Exact equality of doubles holds because both sides parse the same digits. A head cut after
    // "0.5" of a last average "0.59" would give another number and fail.
    expectHeadReadsAsWhole<std::array<double, 3>>(QStringLiteral("proc/loadavg"), &LoadAverageReader::parse,
                                                  &LoadAverageReader::hasEnough,
                                                  [](const auto& head, const auto& whole) { EXPECT_EQ(head, whole); });
    expectHeadReadsAsWhole<MemoryPressure>(QStringLiteral("proc/pressure/memory"), &MemoryPressureReader::parse,
                                           &MemoryPressureReader::hasEnough,
                                           [](const MemoryPressure& head, const MemoryPressure& whole) {
        EXPECT_EQ(head.someAvg10, whole.someAvg10);
        // The "full" line follows the "some" line, so a head that ended with the first line would
        // fail here.
        EXPECT_EQ(head.fullAvg10, whole.fullAvg10);
    });
}
