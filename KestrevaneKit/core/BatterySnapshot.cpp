/*
 * Builds the adapter line from the rated watts, adding volts and amps only when both are positive.
 */
#include "core/BatterySnapshot.h"

#include "core/Formatters.h"

#include <cmath>

namespace kestrevane {

QString BatterySnapshot::adapterLabel() const
{
    if (adapterWatts < 1)
        return {};
    QString label = QString::number(adapterWatts) + QStringLiteral(" W");
    if (adapterVolts > 0 && adapterAmps > 0) {
        // A whole voltage such as 20 gets no decimals, while 19.5 keeps one.
        const int voltDecimals = adapterVolts == std::floor(adapterVolts) ? 0 : 1;
        label += QStringLiteral(" · ") + formatDecimal(voltDecimals, adapterVolts) + QStringLiteral(" V ")
            + formatDecimal(1, adapterAmps) + QStringLiteral(" A");
    }
    return label;
}

} // namespace kestrevane
