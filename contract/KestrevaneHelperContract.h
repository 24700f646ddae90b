#pragma once
// The names and the version that the helper and its clients must agree on.
#include <cstdint>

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

} // namespace kestrevane
