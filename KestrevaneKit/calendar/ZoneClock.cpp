/*
 * Turns wall-clock fields into instants and back through an ICU time zone. The constructor settles
 * the zone once, and both conversions then take their offset from offsetAt. A clock without a zone
 * still answers, with offset 0, so callers need isValid() to tell it from real UTC.
 */
#include "calendar/ZoneClock.h"

#include "calendar/IcuText.h"

#include <QDate>

#include <unicode/unistr.h>

#include <cmath>

namespace kestrevane {

namespace {

using icutext::toIcu;

std::unique_ptr<icu::TimeZone> knownZone(const icu::UnicodeString& id) {
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(id));
    // For an id it doesn't know, ICU returns its "unknown" zone rather than null. Turning that
    // into null lets the constructor go on to try the Windows name.
    if (!zone || *zone == icu::TimeZone::getUnknown()) {
        return nullptr;
    }
    return zone;
}

constexpr double secondsPerDay = 86400.0;
// Days from 1970-01-01 to 2001-01-01.
const qint64 referenceJulianDay = QDate(2001, 1, 1).toJulianDay();

} // namespace

ZoneClock::ZoneClock(const QString& zoneId) {
    if (zoneId.isEmpty()) {
        return;
    }
    zone_ = knownZone(toIcu(zoneId));
    if (!zone_) {
        icu::UnicodeString iana;
        UErrorCode status = U_ZERO_ERROR;
        icu::TimeZone::getIDForWindowsID(toIcu(zoneId), nullptr, iana, status);
        // An unmapped Windows name leaves the id empty without an error status, so both are
        // checked.
        if (U_SUCCESS(status) && !iana.isEmpty()) {
            zone_ = knownZone(iana);
        }
    }
}

ZoneClock ZoneClock::utc() {
    ZoneClock clock;
    clock.zone_.reset(icu::TimeZone::getGMT()->clone());
    // ICU keeps ownership of the GMT zone, hence the clone. A set zone also makes isValid() true.
    clock.utc_ = true;
    return clock;
}

ZoneClock::ZoneClock(ZoneClock&&) noexcept = default;
ZoneClock& ZoneClock::operator=(ZoneClock&&) noexcept = default;
ZoneClock::~ZoneClock() = default;

int ZoneClock::offsetAt(Date instant) const {
    if (!zone_ || utc_) {
        return 0;
    }
    int32_t raw = 0;
    int32_t dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    zone_->getOffset(instant.toUnix() * 1000.0, false, raw, dst, status);
    return U_FAILURE(status) ? 0 : (raw + dst) / 1000;
}

Date ZoneClock::instant(const WallTime& wall) const {
    const QDate date(wall.year, wall.month, wall.day);
    // A date that doesn't exist, such as 30 February, counts as 1 January 2001 with the time of
    // day kept.
    const double days = date.isValid() ? static_cast<double>(date.toJulianDay() - referenceJulianDay) : 0.0;
    const double asUtc = days * secondsPerDay + wall.hour * 3600.0 + wall.minute * 60.0 + wall.second;
    // The offset at the guess, then at the instant it gives: one correction settles every change.
    const int first = offsetAt(Date{asUtc - offsetAt(Date{asUtc})});
    const double guess = asUtc - first;
    const int second = offsetAt(Date{guess});
    if (second == first) {
        return Date{guess};
    }
    const double other = asUtc - second;
    // In an overlap both readings fit: take the earlier. In a gap neither fits: take the later.
    const bool otherFits = offsetAt(Date{other}) == second;
    // Gap example: offset −5 h becomes −4 h at 07:00 UTC, wall time 02:30. The guess is 06:30 UTC,
    // the other 07:30; neither fits, so 07:30 wins, which reads 03:30.
    return otherFits ? Date{std::min(guess, other)} : Date{std::max(guess, other)};
}

WallTime ZoneClock::wallTime(Date instant) const {
    const double local = instant.secondsSinceReference + offsetAt(instant);
    // Rounding down, not towards zero, keeps times before 2001 right: −1 s gives day −1 and 86399
    // s, so 23:59:59 on 31 December 2000.
    const double dayIndex = std::floor(local / secondsPerDay);
    const QDate date = QDate::fromJulianDay(referenceJulianDay + static_cast<qint64>(dayIndex));
    const auto within = static_cast<int>(local - dayIndex * secondsPerDay);
    return WallTime{date.year(), date.month(), date.day(), within / 3600, within / 60 % 60, within % 60};
}

} // namespace kestrevane
