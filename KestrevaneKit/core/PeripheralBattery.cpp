#include "core/PeripheralBattery.h"

#include "core/CoreTexts.h"

#include <QStringList>

namespace kestrevane {

namespace {

const QString kPartSeparator = QStringLiteral(" · ");
const QString kNothingKnown = QString::fromUtf8(coretexts::missingValue);

QString percentText(int level) { return QString::number(level) + QLatin1Char('%'); }

} // namespace

std::optional<int> PeripheralBattery::lowestLevel() const
{
    std::optional<int> lowest;
    for (const std::optional<int>& level : {percent, left, right}) {
        if (level.has_value() && (!lowest.has_value() || *level < *lowest))
            lowest = level;
    }
    return lowest;
}

QString PeripheralBattery::detailText() const
{
    if (percent.has_value() && !left.has_value() && !right.has_value())
        return percentText(*percent);

    QStringList parts;
    if (left.has_value())
        parts << QStringLiteral("L ") + percentText(*left);
    if (right.has_value())
        parts << QStringLiteral("R ") + percentText(*right);
    if (caseLevel.has_value())
        parts << QStringLiteral("Case ") + percentText(*caseLevel);
    return parts.isEmpty() ? kNothingKnown : parts.join(kPartSeparator);
}

} // namespace kestrevane
