/*
 * Checks that a folder under a given root ends up open to its owner alone, and that an unfit root
 * or name is refused with an error text. Each test works in temporary folders of its own and reads
 * modes back from the disk instead of relying on the returned result. The last test takes the root
 * from XDG_RUNTIME_DIR, set only for the length of a scope.
 */
#include "platform/RuntimeDirectory.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>

using namespace kestrevane::platform;

namespace {

mode_t modeOf(const QString& path) {
    struct stat info {};
    // lstat describes a link itself, not its target. The 0 for a failed call equals none of the
    // modes expected below.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        return 0;
    }
    // The mask drops the file type but keeps the setuid, setgid and sticky bits, so a stray one
    // would show as a difference from 0700.
    return info.st_mode & 07777;
}

} // namespace

TEST(RuntimeDirectory, CreatesAPrivateFolder) {
    QTemporaryDir root;
    const auto folder = RuntimeDirectory::ensurePrivate(root.path(), QStringLiteral("kestrevane"));
    ASSERT_TRUE(folder.ok()) << folder.error.toStdString();
    EXPECT_EQ(folder.path, root.filePath(QStringLiteral("kestrevane")));
    EXPECT_EQ(modeOf(folder.path), 0700u);
    // A second call finds it as it is.
    EXPECT_TRUE(RuntimeDirectory::ensurePrivate(root.path(), QStringLiteral("kestrevane")).ok());
}

TEST(RuntimeDirectory, TightensAFolderOthersCouldEnter) {
    QTemporaryDir root;
    const QString path = root.filePath(QStringLiteral("kestrevane"));
    ASSERT_TRUE(QDir().mkdir(path));
    // The mode mkdir leaves depends on the umask; chmod makes the starting point 0755 on every
    // machine.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0755), 0);
    ASSERT_TRUE(RuntimeDirectory::ensurePrivate(root.path(), QStringLiteral("kestrevane")).ok());
    EXPECT_EQ(modeOf(path), 0700u);
}

TEST(RuntimeDirectory, RefusesLinksFilesAndBadRoots) {
    QTemporaryDir root;
    QTemporaryDir elsewhere;
    // Opened to 0755 so that a call which followed the link and tightened its target would show in
    // the last check.
    ASSERT_EQ(::chmod(QFile::encodeName(elsewhere.path()).constData(), 0755), 0);
    ASSERT_TRUE(QFile::link(elsewhere.path(), root.filePath(QStringLiteral("linked"))));
    QFile file(root.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    struct Case {
        QString root;
        QString name;
    };
    // In order: something else already at the path, a root that is empty or relative, a name that
    // is not one plain component, and a root that does not exist and must not be created on the
    // way.
    const Case cases[] = {
        {root.path(), QStringLiteral("linked")},
        {root.path(), QStringLiteral("plain")},
        {QString(), QStringLiteral("kestrevane")},
        {QStringLiteral("relative/run"), QStringLiteral("kestrevane")},
        {root.path(), QStringLiteral("a/b")},
        {root.path(), QStringLiteral("..")},
        {root.filePath(QStringLiteral("missing")), QStringLiteral("kestrevane")},
    };
    for (const Case& c : cases) {
        const auto folder = RuntimeDirectory::ensurePrivate(c.root, c.name);
        EXPECT_FALSE(folder.ok()) << c.root.toStdString() << " " << c.name.toStdString();
        EXPECT_FALSE(folder.error.isEmpty());
    }
    // The link's target is left as it was.
    EXPECT_EQ(modeOf(elsewhere.path()), 0755u);
}

TEST(RuntimeDirectory, ReadsTheUserRuntimeFolder) {
    QTemporaryDir root;
    {
        testsupport::ScopedEnv runtime("XDG_RUNTIME_DIR", root.path());
        const auto folder = RuntimeDirectory::ensurePrivateInUserRuntime(QStringLiteral("kestrevane"));
        ASSERT_TRUE(folder.ok()) << folder.error.toStdString();
        EXPECT_TRUE(folder.path.startsWith(root.path()));
    }
    // The first override ended with its block, so the two never overlap on the same variable.
    testsupport::ScopedEnv unset("XDG_RUNTIME_DIR", QString());
    EXPECT_FALSE(RuntimeDirectory::ensurePrivateInUserRuntime(QStringLiteral("kestrevane")).ok());
}
