/*
 * Shortens the boot time as it recedes, choosing among three forms by local calendar date first
 * and elapsed seconds second.
 */
#include "panels/DashboardTimeText.h"

#include "strip/StripClockText.h"

#include <QLocale>

namespace kestrevane {

namespace {
constexpr double sixDays = 518400;
}

QString dashboardBootTimeText(Date boot, Date now) {
    const QDateTime bootLocal = boot.toQDateTime().toLocalTime();
    const QLocale locale;
    if (bootLocal.date() == now.toQDateTime().toLocalTime().date()) {
        return stripShortTime(boot);
    }
    // Under six days the dates differ by at most six, so the weekday cannot be today's name again.
    if (now.secondsSince(boot) < sixDays) {
        return locale.toString(bootLocal, QStringLiteral("ddd ")) + stripShortTime(boot);
    }
    return locale.toString(bootLocal.date(), QStringLiteral("d MMM"));
}

} // namespace kestrevane
