#pragma once
// Whether the kernel reported a change of the network links, IPv4 addresses or IPv4 routes since
// the last question: a route netlink socket subscribed to those three groups, drained without
// waiting. The default route and the interface's address need reading again only after such a
// change. When it can't tell (no socket could be made, the socket's queue overflowed, a read
// failed) the answer is yes. Messages not sent by the kernel are ignored.
// One thread at a time.
#include <cstdint>

namespace kestrevane::platform {

class RouteChangeWatch {
public:
    RouteChangeWatch();
    ~RouteChangeWatch();
    RouteChangeWatch(const RouteChangeWatch&) = delete;
    RouteChangeWatch& operator=(const RouteChangeWatch&) = delete;

    // True on the first question, and whenever the kernel reported a change since the last one.
    bool changed();
    bool watching() const { return fd_ >= 0; }
    // The socket's netlink port (0 when not watching).
    std::uint32_t port() const { return port_; }

private:
    int fd_ = -1;
    std::uint32_t port_ = 0;
    bool asked_ = false;
};

} // namespace kestrevane::platform
