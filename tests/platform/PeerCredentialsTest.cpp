/*
 * Checks how the process at the other end of a Unix socket is identified, and how a process id
 * leads to the path of its executable. The second step is run on a temporary tree and on this live
 * process.
 */
#include "platform/PeerCredentials.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sys/socket.h>
#include <unistd.h>

using namespace kestrevane::platform;

TEST(PeerCredentials, ReportsTheConnectedProcess) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    // Both ends were made by this process, so the peer the kernel names must be the test itself.
    const auto peer = peerCredentials(pair[0]);
    ::close(pair[0]);
    ::close(pair[1]);
    ASSERT_TRUE(peer.has_value());
    EXPECT_EQ(peer->pid, ::getpid());
    EXPECT_EQ(peer->uid, ::getuid());
    EXPECT_EQ(peer->gid, ::getgid());
}

TEST(PeerCredentials, NothingForDescriptorsThatAreNoSockets) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    EXPECT_FALSE(peerCredentials(pipeEnds[0]).has_value());
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    EXPECT_FALSE(peerCredentials(-1).has_value());
}

TEST(PeerCredentials, ExecutableFromTheProcLink) {
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("proc/42")));
    // The link's target need not exist: the path is taken from the link's own text.
    ASSERT_TRUE(QFile::link(QStringLiteral("/opt/kestrevane/bin/kestrevane"), root.filePath(QStringLiteral("proc/42/exe"))));
    EXPECT_EQ(processExecutable(42, root.path()), QStringLiteral("/opt/kestrevane/bin/kestrevane"));
    EXPECT_FALSE(processExecutable(43, root.path()).has_value());
    // Zero and negative ids name no single process and give nothing, like the unlisted 43.
    EXPECT_FALSE(processExecutable(0, root.path()).has_value());
    EXPECT_FALSE(processExecutable(-1, root.path()).has_value());
}

TEST(PeerCredentials, LiveExecutableOfThisProcess) {
    const auto executable = processExecutable(::getpid());
    ASSERT_TRUE(executable.has_value());
    EXPECT_EQ(*executable, QFile::symLinkTarget(QStringLiteral("/proc/self/exe")));
}
