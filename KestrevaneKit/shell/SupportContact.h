#pragma once
// The maker's contact points as the About window and the privacy statement show them.
#include "core/BundleInfo.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace kestrevane {

// The support e-mail address this build names.
QString supportEmailAddress();
// A mailto address for `address`, formed by QUrl; none when it cannot be formed.
std::optional<QUrl> mailtoURL(const QString& address);
// The About window's Support link: the build's https support page, else a mail to support.
std::optional<QUrl> supportDestination(const BundleInfo& info = BundleInfo::main());
// The full privacy policy: only an https address.
std::optional<QUrl> privacyPolicyDestination(const BundleInfo& info = BundleInfo::main());
// The version and build of `info`, "2.0" and "48" where a value is missing or not a text.
QString bundleVersion(const BundleInfo& info = BundleInfo::main());
QString bundleBuild(const BundleInfo& info = BundleInfo::main());
// "Version <short version> (<build>)", each part falling back on its own to 2.0 and 48.
QString versionText(const BundleInfo& info = BundleInfo::main());

}  // namespace kestrevane
