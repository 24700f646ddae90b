/*
 * Turns a disk snapshot into the texts, rows and tiles the panel shows. Two conditions steer it: a
 * positive total size enables the capacity figures, and ioAvailable enables the rates and IOPS;
 * whatever is missing gets the no-value text, so the fixed rows and tiles keep their places. Other
 * volumes follow the fixed rows under their own heading.
 */
#include "panels/DiskPanelSpec.h"

#include "core/Formatters.h"
#include "core/SafeRounding.h"
#include "core/Utf8Text.h"
#include "panels/ByteCountText.h"
#include "panels/ChartValueFormatters.h"
#include "panels/HardwarePanelTexts.h"
#include "panels/JoinNonEmpty.h"
#include "panels/PanelTexts.h"

#include <algorithm>
#include <cmath>

namespace kestrevane {

namespace {

using namespace hardwaretexts;

// bad from 95% used, warn from 85%, `base` below.
QColor usedColor(double usedPct, const Theme& theme, const QColor& base) {
    // A NaN percentage fails both comparisons and ends up with `base`.
    if (usedPct >= 95) {
        return theme.bad;
    }
    return usedPct >= 85 ? theme.warn : base;
}

RowSpec volumeRow(const VolumeInfo& volume, const Theme& theme) {
    const double total = volume.totalGB;
    const double share = (total - volume.availableGB) / total * 100;
    // A zero total makes the division infinite or NaN, so both tests guard the share before it is
    // used. With 500 GB in total and 50 GB available the share is 90, which draws in the warn
    // colour.
    const bool measurable = total > 0 && std::isfinite(share);
    const QColor color = measurable ? usedColor(share, theme, theme.accentSoft) : theme.accentSoft;
    return {volume.name, gigabytesText(volume.availableGB) + text(freeSuffix),
            measurable ? std::clamp(share, 0.0, 100.0) : 0.0, color};
}

QString footnote(const DiskSnapshot& disk) {
    QString note = text(smartPrefix);
    // smartOK has three states: absent reads as unavailable, true as verified, false as a call to
    // check.
    note += !disk.smartOK ? text(smartUnavailable) : text(*disk.smartOK ? smartVerified : smartCheck);
    if (disk.writtenLifetimeTB > 0 && std::isfinite(disk.writtenLifetimeTB)) {
        note += text(paneltexts::partSeparator) + formatDecimal(1, disk.writtenLifetimeTB) +
                text(writtenLifetimeSuffix);
    }
    if (disk.ioAvailable) {
        // This text brings its own leading separator, unlike the lifetime figure above.
        note += text(physicalDisksNote);
    }
    return note;
}

} // namespace

MetricSpec diskPanelSpec(const DiskSnapshot& disk, const Theme& theme) {
    const bool hasCapacity = disk.totalGB > 0;
    const bool io = disk.ioAvailable;
    const RateText read = diskRate(disk.readMBs);
    const RateText write = diskRate(disk.writeMBs);
    const QString usedPercent = safeRoundText(disk.usedPct);

    MetricSpec spec;
    spec.big = hasCapacity ? usedPercent : noValueText();
    spec.unit = text(percentUsed);
    spec.sub = hasCapacity ? gigabytesText(disk.freeGB) + text(availableSuffix) : QString();
    spec.status = joinNonEmpty({disk.volume, hasCapacity ? gigabytesText(disk.totalGB) : QString()});
    spec.legend = {text(hardwaretexts::read), text(hardwaretexts::write)};
    spec.fmt = [](double v) { return diskRateText(QString::fromUtf8(paneltexts::readPrefix), v); };
    spec.fmt2 = [](double v) { return diskRateText(QString::fromUtf8(paneltexts::writePrefix), v); };
    spec.footnote = footnote(disk);

    // A non-finite percentage drops the meter, while the row itself stays.
    const std::optional<double> usedMeter =
        hasCapacity && std::isfinite(disk.usedPct) ? std::optional<double>(disk.usedPct) : std::nullopt;
    spec.rows = {
        {text(hardwaretexts::read), io ? read.joined() : noValueText(), std::nullopt, std::nullopt},
        {text(hardwaretexts::write), io ? write.joined() : noValueText(), std::nullopt, std::nullopt},
        {text(used), hasCapacity ? gigabytesText(disk.usedGB) : noValueText(), usedMeter,
         usedColor(disk.usedPct, theme, theme.accent)},
        {text(available), hasCapacity ? gigabytesText(disk.freeGB) : noValueText(), std::nullopt, std::nullopt},
        {text(iops), io ? safeRoundText(disk.iops) : noValueText(), std::nullopt, std::nullopt},
    };
    for (const VolumeInfo& volume : disk.volumes) {
        // The startup volume is already described by the rows above.
        if (!volume.isStartup) {
            spec.rows.push_back(volumeRow(volume, theme));
        }
    }
    // Five is the number of fixed rows, and also the index of the first other volume. Adding or
    // removing a fixed row means changing both fives; without other volumes there is no heading.
    if (spec.rows.size() > 5) {
        spec.sectionBreak = SectionBreak{5, text(otherVolumes)};
    }

    spec.tiles = {
        {text(hardwaretexts::read), io ? read.number : noValueText(), read.unit},
        {text(hardwaretexts::write), io ? write.number : noValueText(), write.unit},
        {text(used), hasCapacity ? usedPercent + text(paneltexts::percent) : noValueText(),
         hasCapacity ? gigabytesText(disk.usedGB) : QString()},
        {text(available), hasCapacity ? gigabytesText(disk.freeGB) : noValueText(),
         hasCapacity ? text(ofPrefix) + gigabytesText(disk.totalGB) : text(freeWord)},
    };
    return spec;
}

} // namespace kestrevane
