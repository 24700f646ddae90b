/*
 * Checks an address against the permitted schemes before handing it to the desktop.
 */
#include "core/AddressOpener.h"

#include <QDesktopServices>

namespace kestrevane {

bool isOpenableAddress(const QUrl& url) {
    if (!url.isValid()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) {
        return !url.host().isEmpty();
    }
    // The recipient sits in the path, so "mailto:?subject=x" is refused.
    return scheme == QLatin1String("mailto") && !url.path().isEmpty();
}

bool DesktopAddressOpener::open(const QUrl& url) {
    return isOpenableAddress(url) && QDesktopServices::openUrl(url);
}

}  // namespace kestrevane
