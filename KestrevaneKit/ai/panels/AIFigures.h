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
// The time of `date` alone, in the user's short time style and current zone ("4:35 PM").
QString aiShortTimeText(Date date);
// Names joined the way the user's locale lists them ("a, b, and c" in English).
QString aiListText(const QStringList& names);

} // namespace kestrevane
