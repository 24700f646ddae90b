// Outside addresses are accepted only as https; the channel and version come from the build.
#include "core/BuildConfig.h"
#include "core/BundleInfo.h"
#include "core/DistributionChannel.h"

#include <gtest/gtest.h>

using namespace kestrevane;

TEST(BundleInfo, OnlyHttpsAddressesAreReturned) {
    // Two https addresses, then one entry for each way to fail: another scheme, no scheme at all,
    // a value that is not text, and an empty one.
    const BundleInfo info(BundleInfo::Values{
        {QStringLiteral("secure"), QStringLiteral("https://example.org/help")},
        {QStringLiteral("capitals"), QStringLiteral("HTTPS://example.org/Help")},
        {QStringLiteral("plain"), QStringLiteral("http://example.org")},
        {QStringLiteral("mail"), QStringLiteral("mailto:help@example.org")},
        {QStringLiteral("file"), QStringLiteral("file:///etc/passwd")},
        {QStringLiteral("bare"), QStringLiteral("example.org/help")},
        {QStringLiteral("number"), QVariant(42)},
        {QStringLiteral("empty"), QString()},
    });
    auto secure = infoPlistHTTPSURL(QStringLiteral("secure"), info);
    ASSERT_TRUE(secure.has_value());
    EXPECT_EQ(secure->toString(), QStringLiteral("https://example.org/help"));
    // The scheme is matched without regard to case, while the path keeps its capital letter.
    auto capitals = infoPlistHTTPSURL(QStringLiteral("capitals"), info);
    ASSERT_TRUE(capitals.has_value());
    EXPECT_EQ(capitals->path(), QStringLiteral("/Help"));
    // missing is not in the table at all; an absent key gives the same empty result as an address
    // that is refused.
    for (const char* key : {"plain", "mail", "file", "bare", "number", "empty", "missing"}) {
        EXPECT_FALSE(infoPlistHTTPSURL(QString::fromLatin1(key), info).has_value()) << key;
    }
}

TEST(BundleInfo, ThisBuildIsDirectWithTheProjectVersion) {
    EXPECT_EQ(currentDistributionChannel, DistributionChannel::direct);
    EXPECT_EQ(rawValue(DistributionChannel::store), QStringLiteral("store"));
    // Raw names are matched exactly, so the capital D is enough to be refused.
    EXPECT_FALSE(distributionChannelFromRaw(u"Direct").has_value());
    // The version is compared with the build's own constant, so a new release needs no change
    // here. The check below keeps two empty strings from passing as equal.
    EXPECT_EQ(BundleInfo::main().shortVersion(), QString::fromUtf8(build::version));
    EXPECT_FALSE(BundleInfo::main().shortVersion().isEmpty());
}
