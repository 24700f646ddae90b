#pragma once
// The zone a TZID names when its file gives no VTIMEZONE for it. RFC 5545 wants one for every
// TZID, but writers leave it out: Thunderbird's and Evolution's older names carry a vendor's prefix
// ("/mozilla.org/20050126_1/America/New_York", "/softwarestudio.org/Olson_20011030_5/..."), and
// Outlook writes Windows zone names ("Pacific Standard Time"). Such a name is read as the IANA zone
// it ends in or ICU maps it to.
#include <QString>

#include <optional>

namespace kestrevane {

// The IANA zone a vendor-prefixed or Windows zone name stands for; nothing for a name ICU knows as
// it is (it needs no reading) or one it cannot place.
std::optional<QString> ianaZoneForName(const QString& tzid);

} // namespace kestrevane
