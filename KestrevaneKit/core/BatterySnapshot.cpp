#include "core/BatterySnapshot.h"

#include <QLocale>
#include <cmath>

namespace kestrevane {

namespace {

const QString kPartSeparator = QStringLiteral(" · ");

// Fixed decimals, the locale's decimal separator, no grouping.
QString fixed(double value, int decimals)
{
    QString text = QString::asprintf("%.*f", decimals, value);
    const QString separator = QLocale().decimalPoint();
    if (!separator.isEmpty() && separator != QLatin1String("."))
        text.replace(QLatin1Char('.'), separator);
    return text;
}

} // namespace

QString BatterySnapshot::adapterLabel() const
{
    if (adapterWatts < 1)
        return {};
    QString label = QString::number(adapterWatts) + QStringLiteral(" W");
    if (adapterVolts > 0 && adapterAmps > 0) {
        const int voltDecimals = adapterVolts == std::floor(adapterVolts) ? 0 : 1;
        label += kPartSeparator + fixed(adapterVolts, voltDecimals) + QStringLiteral(" V ")
            + fixed(adapterAmps, 1) + QStringLiteral(" A");
    }
    return label;
}

} // namespace kestrevane
