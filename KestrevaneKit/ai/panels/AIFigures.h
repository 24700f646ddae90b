#pragma once
// The figures the AI panels draw, each through the shared safe rounding: a value that is not a
// number shows "—", never "nan", "inf" or "-0".
#include "core/Date.h"

#include <QString>
#include <QStringList>

namespace kestrevane {

// The value rounded half away from zero, followed by "%".
QString aiPercentText(double pct);
// A dollar amount with `digits` fraction digits; an amount that rounds to zero reads as zero.
QString aiMoneyText(int digits, double amount);
// One fraction digit after a full stop whatever the locale ("12.5"), for the burn rate.
QString aiOneDecimalText(double value);
// A reset moment as the reset texts name it, in `locale` and `timeZone`: on the day of `now` the
// time alone in the locale's short style ("4:35 PM"); on another day the abbreviated date before
// it ("Feb 17, 4:35 PM"), with the year when it is not the year of `now` ("Dec 3, 2025, 4:35 PM"),
// so a reset weeks ago never reads as today's.
QString aiResetMomentText(Date reset, Date now, const QString& locale, const QString& timeZone);
// The same in the current clock locale and zone.
QString aiResetMomentText(Date reset, Date now);
// Names joined the way the user's locale lists them ("a, b, and c" in English).
QString aiListText(const QStringList& names);

} // namespace kestrevane
