/*
 * Prepares the readings of an investigation for display and export. Readings are split into runs
 * wherever the recording was interrupted, and hasGaps builds on the same split with the threshold
 * from maxGap. csvText walks the series in order and writes one row for each reading, with helpers
 * for quoting, numbers and local times that do not depend on the locale. Labels shown to the user
 * go through the shared clock formatters instead.
 */
#include "history/HistoryInvestigation.h"

#include "core/ClockFormatters.h"
#include "history/HistoryTexts.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kestrevane {

namespace {

// "%.6f" as the C locale prints it.
QString sixDecimals(double value)
{
    // The largest double has 309 digits before the point; with a sign, the point and six decimals
    // that makes 317 characters, so every finite value fits.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    if (result.ec != std::errc())
        return QString();
    return QString::fromLatin1(buffer, static_cast<qsizetype>(result.ptr - buffer));
}

// Quotes a field only when it holds a comma, a quote or a line break, and doubles the quotes
// inside: a "b" becomes "a ""b""".
QString csvField(const QString& field)
{
    if (!field.contains(QLatin1Char(',')) && !field.contains(QLatin1Char('"')) && !field.contains(QLatin1Char('\n')) &&
        !field.contains(QLatin1Char('\r')))
        return field;
    QString quoted = field;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}


// The time in `zone` (the system's local time when it is not valid); empty for a time that is not
// finite or lies beyond the years QDateTime counts (about 292 million years either way).
QString iso8601In(const Date& date, const QTimeZone& zone)
{
    // Rounds towards the past on both sides of 1970: -0.0005 s is -0.5 ms and becomes -1, where a
    // plain cast would give 0.
    const double milliseconds = std::floor(date.toUnix() * 1000.0);
    constexpr double msLimit = 9.2e18; // below 2^63, where the conversion would be undefined
    // Written as a negated comparison so that NaN, which compares false with everything, also
    // returns the empty text.
    if (!(std::abs(milliseconds) < msLimit))
        return QString();
    const auto ms = static_cast<qint64>(milliseconds);
    const QDateTime local = zone.isValid() ? QDateTime::fromMSecsSinceEpoch(ms, zone) : QDateTime::fromMSecsSinceEpoch(ms);
    const QDate day = local.date();
    const QTime time = local.time();
    const int offset = local.offsetFromUtc();
    if (!day.isValid() || day.year() < 0 || day.year() > 9999) {
        // Outside four-digit years: Qt's own formatting, as rare as it is.
        QString text = local.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
        const int minutes = std::abs(offset) / 60;
        return offset == 0 ? text + QLatin1Char('Z')
                           : text + (offset < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
                                 QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
    }
    // Written digit by digit: a CSV of a week holds thousands of these.
    char text[32];
    // The longest result is 23 characters of date and time plus 6 of offset, 29 in all, which fits
    // the buffer.
    char* out = text;
    // Fills the places from the right and pads with zeros: digits(7, 2) writes "07" and moves out
    // by 2. Digits beyond count are lost, hence the check of the year above.
    const auto digits = [&out](int value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            out[i] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
        out += count;
    };
    digits(day.year(), 4);
    *out++ = '-';
    digits(day.month(), 2);
    *out++ = '-';
    digits(day.day(), 2);
    *out++ = 'T';
    digits(time.hour(), 2);
    *out++ = ':';
    digits(time.minute(), 2);
    *out++ = ':';
    digits(time.second(), 2);
    *out++ = '.';
    digits(time.msec(), 3);
    if (offset == 0) {
        *out++ = 'Z';
    } else {
        // The sign is written separately, so the division works on a positive number: -12600 s is
        // 210 minutes and gives "-03:30".
        const int minutes = std::abs(offset) / 60;
        *out++ = offset < 0 ? '-' : '+';
        digits(minutes / 60 % 100, 2);
        *out++ = ':';
        digits(minutes % 60, 2);
    }
    return QString::fromLatin1(text, static_cast<qsizetype>(out - text));
}

} // namespace

// The zone's own rules, read once, rather than the C library's local time, which checks the
// system's zone file again on every call.
QString iso8601Local(const Date& date) { return iso8601In(date, QTimeZone::systemTimeZone()); }

std::vector<std::vector<HistoryReading>> HistoryInvestigation::runs(std::span<const HistoryReading> readings,
                                                                     double maxGap)
{
    std::vector<std::vector<HistoryReading>> result;
    for (const HistoryReading& reading : readings) {
        // The empty test must come first, as back() needs a run to look at. A gap of exactly
        // maxGap does not split: with 2.5, readings at 0, 1, 2 and 6 s give the runs 0, 1, 2 and
        // 6. The readings are expected in time order, since a step backwards is negative and never
        // exceeds the limit.
        if (result.empty() || reading.discontinuityBefore ||
            reading.date.secondsSince(result.back().back().date) > maxGap)
            result.emplace_back();
        result.back().push_back(reading);
    }
    return result;
}

// Two and a half times the cadence, but at least 2.5 s: a cadence of 60 gives 150, while 0.5 would
// give 1.25 and is raised to 2.5.
double HistoryInvestigation::maxGap() const { return std::max(2.5 * expectedCadence, 2.5); }

bool HistoryInvestigation::hasGaps() const
{
    const double gap = maxGap();
    return std::any_of(series.begin(), series.end(),
                       [gap](const Series& one) { return runs(one.readings, gap).size() >= 2; });
}

DateInterval HistoryInvestigation::defaultInterval(const Date& date, HistoryRange range)
{
    const double half = defaultHalfWidth(range);
    return DateInterval{date.adding(-half), date.adding(half)};
}

std::optional<double> HistoryInvestigation::peak(std::span<const HistoryReading> readings)
{
    if (readings.empty())
        return std::nullopt;
    std::optional<double> best;
    for (const HistoryReading& reading : readings) {
        // One reading without a peak voids the result, because a maximum over the rest could be
        // too low: 40 and 90 give 90, but 40, none and 90 give none.
        if (!reading.peak)
            return std::nullopt;
        best = best ? std::max(*best, *reading.peak) : *reading.peak;
    }
    return best;
}

long long HistoryInvestigation::rowCount() const
{
    long long count = 0;
    for (const Series& one : series)
        count += static_cast<long long>(one.readings.size());
    return count;
}

QString HistoryInvestigation::csvText(std::optional<long long> limit) const
{
    QString text = historytexts::csvHeader() + QLatin1Char('\n');
    // The cadence is written as a whole number, with halves rounded up: 2.5 becomes 3.
    const QString bucket = QString::number(static_cast<long long>(std::round(expectedCadence)));
    const QTimeZone zone = QTimeZone::systemTimeZone();
    long long written = 0;
    if (limit && *limit <= 0)
        return text;
    // Reserves about 80 characters a row. The smaller of limit and row count is used, so a huge
    // limit does not reserve memory for rows that do not exist.
    text.reserve(text.size() + 80 * static_cast<qsizetype>(limit ? std::min(*limit, rowCount()) : rowCount()));
    for (const Series& one : series) {
        const QString title = csvField(historytexts::title(one.metric));
        const QString unit = csvField(historytexts::csvUnit(one.metric));
        for (const HistoryReading& reading : one.readings) {
            // The limit counts rows across all series together, not for each one.
            if (limit && written >= *limit)
                return text;
            text += iso8601In(reading.date, zone);
            text += QLatin1Char(',');
            text += title;
            text += QLatin1Char(',');
            text += sixDecimals(reading.average);
            text += QLatin1Char(',');
            // Without a peak the field stays empty but its comma is still written, so the columns
            // keep their places.
            if (reading.peak)
                text += sixDecimals(*reading.peak);
            text += QLatin1Char(',');
            text += unit;
            text += QLatin1Char(',');
            text += bucket;
            text += QLatin1Char('\n');
            ++written;
        }
    }
    return text;
}

QString formatHistoryTime(const Date& date, bool withDay, bool withSeconds)
{
    // The pattern is a template for the locale, not a fixed layout; with day and seconds it
    // becomes "dMMMjms".
    QString pattern = withDay ? QStringLiteral("dMMMjm") : QStringLiteral("jm");
    if (withSeconds)
        pattern += QLatin1Char('s');
    return ClockFormatters::shared()
        .formatter(ClockFormatters::Style::localized(pattern), currentClockLocale(), currentClockTimeZone())
        .format(date);
}

QString HistoryInvestigation::timeLabel(const Date& date) const
{
    // Seconds are shown only when readings come a second apart or closer; at a slower cadence they
    // are left out.
    return formatHistoryTime(date, true, expectedCadence <= 1);
}

} // namespace kestrevane
