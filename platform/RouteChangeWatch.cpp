#include "platform/RouteChangeWatch.h"

#include <cerrno>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kestrevane::platform {

RouteChangeWatch::RouteChangeWatch() {
    fd_ = ::socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd_ < 0) return;
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV4_ROUTE;
    socklen_t length = sizeof address;
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    port_ = address.nl_pid;
}

RouteChangeWatch::~RouteChangeWatch() {
    if (fd_ >= 0) ::close(fd_);
}

bool RouteChangeWatch::changed() {
    bool changed = !asked_ || fd_ < 0;
    asked_ = true;
    if (fd_ < 0) return true;
    // The messages themselves don't matter, only that the kernel sent one.
    alignas(nlmsghdr) char buffer[8192];
    for (int received = 0; received < 256; ++received) {
        sockaddr_nl sender{};
        socklen_t length = sizeof sender;
        const ssize_t n = ::recvfrom(fd_, buffer, sizeof buffer, MSG_DONTWAIT | MSG_TRUNC,
                                     reinterpret_cast<sockaddr*>(&sender), &length);
        if (n >= 0) {
            if (length >= sizeof sender && sender.nl_family == AF_NETLINK && sender.nl_pid == 0) changed = true;
            continue;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return changed;
        return true; // ENOBUFS (changes were lost) or a failed read: read everything again
    }
    return true; // still more waiting: the rest is drained at the next question
}

} // namespace kestrevane::platform
