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
// The version of `info`, "2.0" where it is missing or not a text.
QString bundleVersion(const BundleInfo& info = BundleInfo::main());
// The build number of `info`; none where it is missing or not a text (no number is made up).
std::optional<QString> bundleBuild(const BundleInfo& info = BundleInfo::main());
// "Version <short version> (<build>)", or "Version <short version>" without a build number.
QString versionText(const BundleInfo& info = BundleInfo::main());

}  // namespace kestrevane
