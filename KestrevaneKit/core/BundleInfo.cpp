/*
 * Builds the table of build values once and answers lookups from it. Readers check the stored type
 * before using a value, so a wrong type counts as missing. Addresses pass through further checks
 * before they are returned as URLs.
 */
#include "core/BundleInfo.h"

#include "core/BuildConfig.h"

namespace kestrevane {

namespace {
// Addresses a packaged build shows; left empty here, so no such link is offered.
constexpr const char* supportAddress = "";
constexpr const char* privacyPolicyAddress = "";
constexpr const char* helperDownloadAddress = "";
} // namespace

const BundleInfo& BundleInfo::main() {
    // A function-local static is initialized once even when several threads make the first call,
    // and the returned reference stays valid until the program exits.
    static const BundleInfo info = [] {
        Values values{
        {QString::fromUtf8(bundlekeys::shortVersion), QString::fromUtf8(build::version)},
        {QString::fromUtf8(bundlekeys::teamIdentifier), QString::fromUtf8(build::teamIdentifier)},
        {QString::fromUtf8(bundlekeys::supportURL), QString::fromUtf8(supportAddress)},
        {QString::fromUtf8(bundlekeys::privacyPolicyURL), QString::fromUtf8(privacyPolicyAddress)},
        {QString::fromUtf8(bundlekeys::helperDownloadURL), QString::fromUtf8(helperDownloadAddress)},
        };
        // A build made outside a git checkout has no build number.
        if (const QString number = QString::fromUtf8(build::buildNumber); !number.isEmpty()) {
            // Leaving the key out makes value() return nothing for it, which callers can tell
            // apart from a stored empty text.
            values.emplace(QString::fromUtf8(bundlekeys::buildVersion), number);
        }
        return BundleInfo(std::move(values));
    }();
    return info;
}

std::optional<QVariant> BundleInfo::value(const QString& key) const {
    auto found = values_.find(key);
    if (found == values_.end()) {
        return std::nullopt;
    }
    return found->second;
}

QString BundleInfo::shortVersion() const {
    auto version = value(QString::fromUtf8(bundlekeys::shortVersion));
    // toString would also convert numbers and other types, so the type is tested first.
    if (!version || version->typeId() != QMetaType::QString) {
        return {};
    }
    return version->toString();
}

std::optional<QUrl> infoPlistHTTPSURL(const QString& key, const BundleInfo& info) {
    auto stored = info.value(key);
    if (!stored || stored->typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    const QString text = stored->toString();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    // Strict mode rejects malformed text, where the default tolerant mode would try to repair it.
    QUrl url(text, QUrl::StrictMode);
    // A relative reference such as "help/index" counts as valid for QUrl, so the scheme has to be
    // tested separately.
    if (!url.isValid() || url.scheme().isEmpty()) {
        return std::nullopt;
    }
    if (url.scheme().toLower() != QLatin1String("https")) {
        return std::nullopt;
    }
    return url;
}

std::optional<QUrl> productPageAddress() {
    static const std::optional<QUrl> address = [] {
        const QUrl url(QStringLiteral("https://kestrevane.app"), QUrl::StrictMode);
        return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty()
                   ? std::optional<QUrl>(url)
                   : std::nullopt;
    }();
    return address;
}

} // namespace kestrevane
