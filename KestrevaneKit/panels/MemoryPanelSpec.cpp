/*
 * Turns one memory snapshot into the texts, rows and tiles of the panel, keeping no state between
 * calls. The total, the pressure text and the swapping flag are worked out once and reused, so
 * status, rows and tiles agree with each other. Row and tile sizes that are not finite become the
 * no-value text, and meters are left out when there is no usable total.
 */
#include "panels/MemoryPanelSpec.h"

#include "core/Formatters.h"
#include "core/SafeRounding.h"
#include "core/Utf8Text.h"
#include "panels/ChartValueFormatters.h"
#include "panels/HardwarePanelTexts.h"
#include "panels/PanelTexts.h"

#include <cmath>

namespace kestrevane {

namespace {

using namespace hardwaretexts;

QString gigabytes(double value) {
    return std::isfinite(value) ? formatDecimal(1, value) + text(paneltexts::gigabytesSuffix) : noValueText();
}

// Under the swap in use: how much swap there is, or that there is none.
QString swapSub(const MemSnapshot& mem, bool swapping) {
    // Current traffic outranks the swap size. A zero or non-finite total reads as "no swap" only
    // while the pressure reading is available; otherwise it counts as unknown.
    if (swapping) return text(swappingNow);
    if (mem.swapTotalGB > 0 && std::isfinite(mem.swapTotalGB)) return text(ofPrefix) + gigabytes(mem.swapTotalGB);
    return mem.pressureAvailable ? text(noSwap) : noValueText();
}

QString levelText(const MemSnapshot& mem) {
    return mem.pressureAvailable ? memoryPressureLevelText(mem.pressureLevel) : text(unavailable);
}

} // namespace

QString memoryPressureLevelText(MemoryPressureLevel level) {
    switch (level) {
    case MemoryPressureLevel::warning: return text(levelWarning);
    case MemoryPressureLevel::critical: return text(levelCritical);
    // Normal leaves the switch and shares the final return, which also covers a value outside the
    // enumerators.
    case MemoryPressureLevel::normal: break;
    }
    return text(levelNormal);
}

// Each direction is tested alone, not summed: 600 in and 600 out is not swapping, 1000 in alone
// is. A missing rate counts as no traffic.
bool isSwappingNow(const MemSnapshot& mem) {
    return (mem.swapInRate && *mem.swapInRate >= 1000) || (mem.swapOutRate && *mem.swapOutRate >= 1000);
}

MetricSpec memoryPanelSpec(const MemSnapshot& mem, const Theme& theme) {
    const bool hasTotal = mem.totalGB > 0 && std::isfinite(mem.totalGB);
    // Share of the total in percent, e.g. 4 of 16 GB gives 25. The division may run with a zero
    // total, but hasTotal then discards the result. Nothing clamps a share above 100.
    const auto meter = [&](double size) -> std::optional<double> {
        const double share = size / mem.totalGB * 100;
        return hasTotal && std::isfinite(share) ? std::optional<double>(share) : std::nullopt;
    };
    const QString totalText = safeRoundText(mem.totalGB);
    const QString pressureText = mem.pressureAvailable ? percentText(mem.pressurePct) : noValueText();
    const bool swapping = isSwappingNow(mem);

    MetricSpec spec;
    spec.big = formatDecimal(1, mem.usedGB);
    spec.unit = text(gbUsed);
    spec.sub = text(paneltexts::pressurePrefix) + pressureText;
    spec.status = hasTotal ? totalText + text(memoryTotalSuffix) : text(memoryStatus);
    spec.footnote = text(pressureFootnotePrefix) + levelText(mem) + text(pressureFootnoteSuffix) +
                    (swapping ? text(swappingFootnote) : QString());
    spec.fmt = &percentText;
    spec.fmt2 = &percentText;

    spec.rows = {
        {text(appMemory), gigabytes(mem.appGB), meter(mem.appGB), theme.accent},
        {text(wired), gigabytes(mem.wiredGB), meter(mem.wiredGB), theme.acc2},
    };
    // Linux compresses memory only in the zswap pool: the row shows while the pool holds some.
    if (mem.compressedGB > 0) {
        spec.rows.push_back({text(compressed), gigabytes(mem.compressedGB), meter(mem.compressedGB), theme.warn});
    }
    spec.rows.insert(spec.rows.end(), {
        {text(cachedFiles), gigabytes(mem.cachedGB), std::nullopt, std::nullopt},
        {text(swapUsed), gigabytes(mem.swapUsedGB), std::nullopt, std::nullopt},
        {text(swapActivity), formatInOutRates(mem.swapInRate, mem.swapOutRate), std::nullopt, std::nullopt},
        {text(paging), formatInOutRates(mem.pageInRate, mem.pageOutRate), std::nullopt, std::nullopt},
    });
    // Must be taken after the optional compressed row and before the apps are added: it is 6
    // without that row and 7 with it, and marks where the section break goes.
    const int firstApp = static_cast<int>(spec.rows.size());
    for (const NamedValue& app : mem.perApp) {
        spec.rows.push_back({app.name, gigabytes(app.value), meter(app.value), theme.accent});
    }
    if (!mem.perApp.empty()) {
        spec.sectionBreak = SectionBreak{firstApp, text(topApps)};
    }

    spec.tiles = {
        {text(used), gigabytes(mem.usedGB),
         hasTotal ? text(ofPrefix) + totalText + text(paneltexts::gigabytesSuffix) : text(usedWord)},
        {text(pressure), pressureText, levelText(mem)},
        {text(swap), gigabytes(mem.swapUsedGB), swapSub(mem, swapping)},
        {text(cached), gigabytes(mem.cachedGB), text(files)},
    };
    return spec;
}

} // namespace kestrevane
