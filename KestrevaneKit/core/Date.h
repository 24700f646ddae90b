#pragma once
// A point in time as stored in the application's files: seconds since 2001-01-01 00:00:00 UTC.
#include <QDateTime>
#include <compare>

namespace kestrevane {

struct Date {
    // Seconds between the Unix epoch and 2001-01-01 00:00:00 UTC.
    static constexpr double referenceOffsetFromUnix = 978307200.0;

    double secondsSinceReference = 0;

    static Date fromSecondsSinceReference(double seconds) { return Date{seconds}; }
    static Date fromUnix(double unixSeconds) { return Date{unixSeconds - referenceOffsetFromUnix}; }
    static Date fromQDateTime(const QDateTime& dateTime);
    // The wall clock, for timestamps that are stored or shown (never for cadences).
    static Date now();

    double toUnix() const { return secondsSinceReference + referenceOffsetFromUnix; }
    QDateTime toQDateTime() const;

    Date adding(double seconds) const { return Date{secondsSinceReference + seconds}; }
    // Seconds from `other` to this date (positive when this date is later).
    double secondsSince(const Date& other) const { return secondsSinceReference - other.secondsSinceReference; }

    friend auto operator<=>(const Date&, const Date&) = default;
    friend bool operator==(const Date&, const Date&) = default;
};

} // namespace kestrevane
