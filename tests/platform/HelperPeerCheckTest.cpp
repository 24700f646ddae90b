/*
 * Judges whether the process at the other end of a socket runs as the expected user and from the
 * expected executable. The first test gives judgeHelperPeer ready-made credentials and a made-up
 * proc tree, which allows any pid and user; the second lets checkHelperPeer take the credentials
 * from a real socket.
 */
#include "platform/HelperPeerCheck.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sys/socket.h>
#include <unistd.h>

using namespace kestrevane::platform;

TEST(HelperPeerCheck, JudgesUserAndExecutable) {
    QTemporaryDir root;
    const auto addProcess = [&](int pid, const QString& exe) {
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("proc/%1").arg(pid)));
        // A symbolic link may point to a path that does not exist, so none of these programs has
        // to be installed.
        ASSERT_TRUE(QFile::link(exe, root.filePath(QStringLiteral("proc/%1/exe").arg(pid))));
    };
    const QString app = QStringLiteral("/usr/bin/kestrevane");
    addProcess(10, app);
    addProcess(11, QStringLiteral("/usr/bin/python3"));
    // Linux adds this suffix to the exe link once the running file has been unlinked, as happens
    // when a package is replaced; such a peer counts as another executable.
    addProcess(12, app + QStringLiteral(" (deleted)"));
    addProcess(13, QStringLiteral("/usr/bin/kestrevane-other"));

    const HelperPeerPolicy policy{1000, app, root.path()};
    struct Case {
        PeerCredentials peer;
        HelperPeerPolicy policy;
        HelperPeerVerdict verdict;
    };
    // The user must match exactly, so even uid 0 is refused under a policy for 1000. The path is
    // compared whole: pid 13 only begins with the allowed path. Pid 99 has no proc entry, which
    // gives a verdict of its own.
    const Case cases[] = {
        {{10, 1000, 1000}, policy, HelperPeerVerdict::accepted},
        {{10, 1001, 1000}, policy, HelperPeerVerdict::otherUser},
        {{10, 0, 0}, policy, HelperPeerVerdict::otherUser},
        {{11, 1000, 1000}, policy, HelperPeerVerdict::otherExecutable},
        {{12, 1000, 1000}, policy, HelperPeerVerdict::otherExecutable},
        {{13, 1000, 1000}, policy, HelperPeerVerdict::otherExecutable},
        {{99, 1000, 1000}, policy, HelperPeerVerdict::unknownExecutable},
        {{10, 1000, 1000}, HelperPeerPolicy{1000, QString(), root.path()}, HelperPeerVerdict::otherExecutable},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(judgeHelperPeer(c.peer, c.policy), c.verdict) << c.peer.pid << " uid " << c.peer.uid;
    }
}

TEST(HelperPeerCheck, ChecksTheSocketsPeer) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    // This process made both ends of the pair, so the peer's user and executable are the test's
    // own.
    const QString self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    EXPECT_EQ(checkHelperPeer(pair[0], HelperPeerPolicy{::getuid(), self, QString()}), HelperPeerVerdict::accepted);
    EXPECT_EQ(checkHelperPeer(pair[0], HelperPeerPolicy{::getuid(), QStringLiteral("/usr/bin/true"), QString()}),
              HelperPeerVerdict::otherExecutable);
    EXPECT_EQ(checkHelperPeer(pair[0], HelperPeerPolicy{::getuid() + 1, self, QString()}), HelperPeerVerdict::otherUser);
    ::close(pair[0]);
    ::close(pair[1]);
    EXPECT_EQ(checkHelperPeer(-1, HelperPeerPolicy{::getuid(), self, QString()}), HelperPeerVerdict::noCredentials);
}
