/*
 * Derives two summaries from a peripheral's optional battery levels: the lowest known one, and a
 * text that shows either the single main level or the known parts.
 */
#include "core/PeripheralBattery.h"

#include "core/CoreTexts.h"

#include <QStringList>

namespace kestrevane {

namespace {

const QString kPartSeparator = QString::fromUtf8(coretexts::peripheralPartSeparator);
const QString kNothingKnown = QString::fromUtf8(coretexts::missingValue);

QString percentText(int level) { return QString::number(level) + QString::fromUtf8(coretexts::percentSuffix); }

} // namespace

std::optional<int> PeripheralBattery::lowestLevel() const
{
    std::optional<int> lowest;
    for (const std::optional<int>& level : {percent, left, right}) {
        // Unknown levels are skipped, and the has_value test guards the read of *lowest. With
        // percent unknown, left 90 and right 85, the result is 85.
        if (level.has_value() && (!lowest.has_value() || *level < *lowest))
            lowest = level;
    }
    return lowest;
}

QString PeripheralBattery::detailText() const
{
    // The main level counts only while neither earpiece is known, and then the case is left out:
    // percent 80 with case 40 reads "80%". With left 90 known, percent 80 is not shown.
    if (percent.has_value() && !left.has_value() && !right.has_value())
        return percentText(*percent);

    QStringList parts;
    if (left.has_value())
        parts << QString::fromUtf8(coretexts::peripheralLeftPrefix) + percentText(*left);
    if (right.has_value())
        parts << QString::fromUtf8(coretexts::peripheralRightPrefix) + percentText(*right);
    if (caseLevel.has_value())
        parts << QString::fromUtf8(coretexts::peripheralCasePrefix) + percentText(*caseLevel);
    return parts.isEmpty() ? kNothingKnown : parts.join(kPartSeparator);
}

} // namespace kestrevane
