#pragma once
// The names and the version that the helper and its clients must agree on.
#include <cstdint>
#include <string_view>

namespace kestrevane {

struct KestrevaneHelperContract {
    static constexpr std::int64_t protocolVersion = 1;
    static constexpr const char* appGroupIdentifier = "group.com.harrowmintvale.kestrevane";
    // The service the helper listens on: the group identifier followed by ".helper".
    static constexpr const char* machServiceName = "group.com.harrowmintvale.kestrevane.helper";
    static constexpr const char* helperBundleIdentifier = "com.harrowmintvale.kestrevane.helper";
    static constexpr const char* storeAppBundleIdentifier = "com.harrowmintvale.kestrevane";
    // Name of the helper's socket file in the per-user runtime folder: the service name plus ".sock".
    static constexpr const char* socketFileName = "group.com.harrowmintvale.kestrevane.helper.sock";
    // Name of the per-user runtime folder that holds the socket.
    static constexpr const char* runtimeFolderName = "kestrevane";
};

namespace helpercontract_detail {
constexpr bool isJoin(std::string_view whole, std::string_view head, std::string_view tail) {
    return whole.size() == head.size() + tail.size() && whole.substr(0, head.size()) == head
           && whole.substr(head.size()) == tail;
}
} // namespace helpercontract_detail

static_assert(helpercontract_detail::isJoin(KestrevaneHelperContract::machServiceName, KestrevaneHelperContract::appGroupIdentifier,
                             ".helper"));
static_assert(helpercontract_detail::isJoin(KestrevaneHelperContract::socketFileName, KestrevaneHelperContract::machServiceName,
                             ".sock"));

} // namespace kestrevane
