// A read may hand back fewer bytes than asked before a file's end (network and FUSE file systems
// do). This program's `read` stands in for the C library's: while a test on its own thread sets a
// limit, each call hands back at most that many bytes.
#include "core/DataFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

thread_local std::size_t shortReadLimit = 0;

// Short reads on this thread while alive.
struct ShortReads {
    explicit ShortReads(std::size_t limit) { shortReadLimit = limit; }
    ~ShortReads() { shortReadLimit = 0; }
    ShortReads(const ShortReads&) = delete;
    ShortReads& operator=(const ShortReads&) = delete;
};

} // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
    using Read = ssize_t (*)(int, void*, size_t);
    static const Read next = reinterpret_cast<Read>(::dlsym(RTLD_NEXT, "read"));
    return next(fd, buffer, shortReadLimit > 0 ? std::min(count, shortReadLimit) : count);
}

using namespace kestrevane;

TEST(DataFileShortReads, AFileIsReadWholeWhateverEachReadHandsBack) {
    QTemporaryDir folder;
    for (const qsizetype size : {0, 1, 4097, 200000}) {
        QByteArray bytes(size, '\0');
        for (qsizetype i = 0; i < size; ++i) {
            bytes[i] = char('a' + i % 26);
        }
        const QString path = folder.filePath(QStringLiteral("file-%1.json").arg(size));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), size);
        file.close();
        for (const std::size_t limit : {std::size_t(1), std::size_t(7), std::size_t(4096)}) {
            SCOPED_TRACE(testing::Message() << size << " bytes, at most " << limit << " a read");
            DataFileRead read;
            {
                const ShortReads shortReads(limit);
                read = readDataFile(path, 1 << 20);
            }
            ASSERT_TRUE(read.ok()) << read.error.toStdString();
            EXPECT_EQ(read.bytes.size(), size);
            EXPECT_TRUE(read.bytes == bytes);
        }
    }
}
