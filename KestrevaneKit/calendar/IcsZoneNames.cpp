#include "calendar/IcsZoneNames.h"

#include "calendar/IcuText.h"

#include <unicode/timezone.h>

namespace kestrevane {

namespace {

using icutext::fromIcu;
using icutext::toIcu;

// Whether ICU knows `id` as the identifier of a zone (not a Windows name, not "Etc/Unknown").
bool isZoneId(const QString& id) {
    icu::UnicodeString canonical;
    UBool system = false;
    UErrorCode status = U_ZERO_ERROR;
    icu::TimeZone::getCanonicalID(toIcu(id), canonical, system, status);
    return U_SUCCESS(status) && system;
}

} // namespace

std::optional<QString> ianaZoneForName(const QString& tzid) {
    if (tzid.isEmpty() || isZoneId(tzid)) {
        return std::nullopt;
    }
    icu::UnicodeString iana;
    UErrorCode status = U_ZERO_ERROR;
    icu::TimeZone::getIDForWindowsID(toIcu(tzid), nullptr, iana, status);
    if (U_SUCCESS(status) && !iana.isEmpty()) {
        return fromIcu(iana);
    }
    // A globally unique name ("/" and a vendor's path): the longest tail of it that is a zone of
    // the form Area/Place.
    if (!tzid.startsWith(QLatin1Char('/'))) {
        return std::nullopt;
    }
    for (qsizetype slash = 0; slash >= 0 && slash + 1 < tzid.size(); slash = tzid.indexOf(QLatin1Char('/'), slash + 1)) {
        const QString tail = tzid.mid(slash + 1);
        if (tail.contains(QLatin1Char('/')) && isZoneId(tail)) {
            return tail;
        }
    }
    return std::nullopt;
}

} // namespace kestrevane
