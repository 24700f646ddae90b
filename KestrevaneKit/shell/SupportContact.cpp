/*
 * Turns a BundleInfo's entries into the version text and the contact links. Entries that are
 * missing or of the wrong type give a default or no value.
 */
#include "shell/SupportContact.h"

#include "shell/WindowTexts.h"

namespace kestrevane {

namespace {

// The type is checked, not converted: a number stored under `key` gives the fallback, while an
// empty text is returned as it is.
QString textOr(const BundleInfo& info, const char* key, const QString& fallback) {
    const auto value = info.value(QString::fromUtf8(key));
    return value && value->typeId() == QMetaType::QString ? value->toString() : fallback;
}

}  // namespace

QString bundleVersion(const BundleInfo& info) { return textOr(info, bundlekeys::shortVersion, QStringLiteral("2.0")); }

std::optional<QString> bundleBuild(const BundleInfo& info) {
    const auto value = info.value(QString::fromUtf8(bundlekeys::buildVersion));
    // Unlike in `textOr`, an empty text counts as missing here, so `versionText` passes on no
    // build rather than an empty one.
    if (!value || value->typeId() != QMetaType::QString || value->toString().isEmpty()) {
        return std::nullopt;
    }
    return value->toString();
}

QString supportEmailAddress() { return QStringLiteral("support@kestrevane.app"); }

std::optional<QUrl> mailtoURL(const QString& address) {
    if (address.isEmpty() || !address.contains(QLatin1Char('@'))) {
        return std::nullopt;
    }
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    // DecodedMode takes the address literally: a percent sign in it stays a character instead of
    // starting an escape.
    url.setPath(address, QUrl::DecodedMode);
    if (!url.isValid()) {
        return std::nullopt;
    }
    return url;
}

std::optional<QUrl> supportDestination(const BundleInfo& info) {
    if (auto page = infoPlistHTTPSURL(QString::fromUtf8(bundlekeys::supportURL), info)) {
        return page;
    }
    return mailtoURL(supportEmailAddress());
}

std::optional<QUrl> privacyPolicyDestination(const BundleInfo& info) {
    return infoPlistHTTPSURL(QString::fromUtf8(bundlekeys::privacyPolicyURL), info);
}

QString versionText(const BundleInfo& info) {
    return windowtexts::versionLine(bundleVersion(info), bundleBuild(info));
}

}  // namespace kestrevane
