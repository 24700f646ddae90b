#pragma once
// The values a packaged build carries about itself (version, team, outside addresses), looked up
// by the keys an application bundle's information list would use.
#include <QString>
#include <QUrl>
#include <QVariant>
#include <map>
#include <optional>

namespace kestrevane {

namespace bundlekeys {
inline constexpr const char* shortVersion = "CFBundleShortVersionString";
inline constexpr const char* buildVersion = "CFBundleVersion";
inline constexpr const char* teamIdentifier = "KestrevaneTeamIdentifier";
inline constexpr const char* supportURL = "KestrevaneSupportURL";
inline constexpr const char* privacyPolicyURL = "KestrevanePrivacyPolicyURL";
inline constexpr const char* helperDownloadURL = "KestrevaneHelperDownloadURL";
} // namespace bundlekeys

class BundleInfo {
public:
    using Values = std::map<QString, QVariant>;

    explicit BundleInfo(Values values) : values_(std::move(values)) {}

    // This build's table: the project version, the build number (the commit count when the
    // project was configured, absent without one), the configured team identifier, and the
    // addresses compiled in (empty entries give no address).
    static const BundleInfo& main();

    std::optional<QVariant> value(const QString& key) const;
    // The version text, empty when the table has none.
    QString shortVersion() const;

private:
    Values values_;
};

// The address under `key` when it is a text that parses as a URL whose scheme, in any case, is
// https; nothing for a missing key, another type, another scheme or no scheme.
std::optional<QUrl> infoPlistHTTPSURL(const QString& key, const BundleInfo& info = BundleInfo::main());

// The maker's product page (an https address), formed once; none when it cannot be formed.
std::optional<QUrl> productPageAddress();

} // namespace kestrevane
