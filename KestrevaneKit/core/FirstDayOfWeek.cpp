#include "core/FirstDayOfWeek.h"

#include "core/ClockFormatter.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>

#include <memory>
#include <mutex>

namespace kestrevane {

namespace {

Qt::DayOfWeek fromIcu(int day) {
    // ICU counts UCAL_SUNDAY (1) … UCAL_SATURDAY (7), Qt Monday (1) … Sunday (7).
    return day >= UCAL_SUNDAY && day <= UCAL_SATURDAY ? static_cast<Qt::DayOfWeek>((day + 5) % 7 + 1) : Qt::Sunday;
}

Qt::DayOfWeek lookUp(const QString& locale) {
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::Calendar> calendar(
        icu::Calendar::createInstance(icu::Locale(locale.toUtf8().constData()), status));
    if (U_FAILURE(status) || !calendar) return Qt::Sunday;
    const int day = static_cast<int>(calendar->getFirstDayOfWeek(status));
    return U_FAILURE(status) ? Qt::Sunday : fromIcu(day);
}

} // namespace

Qt::DayOfWeek firstDayOfWeek(const QString& locale) {
    // Building an ICU calendar costs more than everything the callers do with the answer; the
    // locale rarely changes, so the last answer is kept.
    static std::mutex lock;
    static QString lastLocale;
    static Qt::DayOfWeek lastDay = Qt::Sunday;
    static bool known = false;
    const std::lock_guard<std::mutex> guard(lock);
    if (!known || locale != lastLocale) {
        lastDay = lookUp(locale);
        lastLocale = locale;
        known = true;
    }
    return lastDay;
}

Qt::DayOfWeek currentFirstDayOfWeek() { return firstDayOfWeek(currentClockLocale()); }

} // namespace kestrevane
