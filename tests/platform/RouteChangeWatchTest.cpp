// The route watch on this machine's own netlink socket: the first question is always answered
// yes, a quiet network no, and a message that does not come from the kernel is not a change.
#include "platform/RouteChangeWatch.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kestrevane::platform;

TEST(RouteChangeWatch, OnlyTheKernelsReportsCountAsChanges) {
    RouteChangeWatch watch;
    if (!watch.watching()) GTEST_SKIP() << "no route netlink socket here";
    EXPECT_TRUE(watch.changed());
    EXPECT_FALSE(watch.changed());

    // Another process's socket addresses this one directly (only a privileged one may).
    const int peer = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    ASSERT_GE(peer, 0);
    sockaddr_nl to{};
    to.nl_family = AF_NETLINK;
    to.nl_pid = watch.port();
    struct {
        nlmsghdr header;
        ifaddrmsg body;
    } forged{};
    forged.header.nlmsg_len = sizeof forged;
    forged.header.nlmsg_type = RTM_NEWADDR;
    const ssize_t sent = ::sendto(peer, &forged, sizeof forged, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    const int sendError = errno;
    ::close(peer);
    if (sent < 0) GTEST_SKIP() << "this process may not address another netlink socket: " << std::strerror(sendError);
    EXPECT_FALSE(watch.changed());
}

// In a network namespace of its own, bringing the loopback link up (which adds its address and
// routes) is reported.
TEST(RouteChangeWatch, ALinkComingUpIsAChange) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::unshare(CLONE_NEWNET) != 0) ::_exit(77);
        RouteChangeWatch watch;
        if (!watch.watching()) ::_exit(77);
        watch.changed();
        if (watch.changed()) ::_exit(2);
        const int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ifreq request{};
        std::strcpy(request.ifr_name, "lo");
        if (probe < 0 || ::ioctl(probe, SIOCGIFFLAGS, &request) != 0) ::_exit(77);
        request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
        if (::ioctl(probe, SIOCSIFFLAGS, &request) != 0) ::_exit(77);
        ::_exit(watch.changed() ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no network namespace of our own here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: a change before any; 3: the link coming up was not reported";
}
