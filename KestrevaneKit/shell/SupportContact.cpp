#include "shell/SupportContact.h"

#include "shell/WindowTexts.h"

namespace kestrevane {

namespace {

constexpr const char* productPage = "https://kestrevane.app";

QString textOr(const BundleInfo& info, const char* key, const QString& fallback) {
    const auto value = info.value(QString::fromUtf8(key));
    return value && value->typeId() == QMetaType::QString ? value->toString() : fallback;
}

}  // namespace

QString bundleVersion(const BundleInfo& info) { return textOr(info, bundlekeys::shortVersion, QStringLiteral("2.0")); }

QString bundleBuild(const BundleInfo& info) { return textOr(info, bundlekeys::buildVersion, QStringLiteral("48")); }

std::optional<QUrl> productPageAddress() {
    static const std::optional<QUrl> address = [] {
        const QUrl url(QString::fromUtf8(productPage), QUrl::StrictMode);
        return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty()
                   ? std::optional<QUrl>(url)
                   : std::nullopt;
    }();
    return address;
}

QString supportEmailAddress() { return QStringLiteral("support@kestrevane.app"); }

std::optional<QUrl> mailtoURL(const QString& address) {
    if (address.isEmpty() || !address.contains(QLatin1Char('@'))) {
        return std::nullopt;
    }
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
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
