/*
 * Translates a CPU snapshot into the texts, rows, tiles and meters of a panel, and into the bars
 * of the cores section. cpuPanelSpec fills one MetricSpec from top to bottom, with processMeter
 * and footnote as helpers; cpuCoreBars, hasCoreKind and cpuCoresTitle work apart from it on the
 * same kind of snapshot. Unavailable usage becomes a dash, and a core load that is not finite an
 * empty bar.
 */
#include "panels/CpuPanelSpec.h"

#include "core/Formatters.h"
#include "core/SafeRounding.h"
#include "core/Utf8Text.h"
#include "panels/ChartValueFormatters.h"
#include "panels/HardwarePanelTexts.h"
#include "panels/JoinNonEmpty.h"
#include "panels/PanelTexts.h"

#include <algorithm>
#include <cmath>

namespace kestrevane {

namespace {

using namespace hardwaretexts;

// A process's share of the meter: one core is 1/n of it (n logical CPUs, 1 with fewer than two).
double processMeter(double value, std::size_t logicalCPUs) {
    // A process at 250% on 8 logical CPUs fills 250 / 8 = 31.25% of the meter. The result stays
    // within 0 to 100, and a value that is not finite gives 0.
    const double cores = logicalCPUs < 2 ? 1.0 : static_cast<double>(logicalCPUs);
    const double share = value / cores;
    return std::isfinite(share) ? std::clamp(share, 0.0, 100.0) : 0.0;
}

QString footnote(const CPUSnapshot& cpu) {
    // Written as a negation so that NaN counts as no uptime. Without an uptime or a process count
    // the footnote is empty, even if threads were counted.
    if (!(cpu.uptimeSeconds > 0) && cpu.processCount <= 0) {
        return {};
    }
    QStringList parts;
    // An uptime that could not be read is left out rather than shown as "0m".
    parts << (cpu.uptimeSeconds > 0 ? text(uptimePrefix) + formatDurationLong(cpu.uptimeSeconds) : QString());
    parts << (cpu.processCount >= 1 ? QString::number(cpu.processCount) + text(processesSuffix) : QString());
    if (cpu.threadCount >= 1) {
        parts << QString::number(cpu.threadCount) + text(threadsSuffix) +
                     (cpu.threadCountPartial ? text(inYourProcesses) : QString());
    }
    return joinNonEmpty(parts);
}

} // namespace

MetricSpec cpuPanelSpec(const CPUSnapshot& cpu, const Theme& theme) {
    MetricSpec spec;
    const bool available = cpu.usageAvailable;
    spec.big = available ? formatDecimal(1, cpu.total) : noValueText();
    spec.unit = text(paneltexts::percent);
    spec.sub = text(paneltexts::loadPrefix) + formatDecimal(2, cpu.load[0]) + QLatin1Char(' ') +
               formatDecimal(2, cpu.load[1]) + QLatin1Char(' ') + formatDecimal(2, cpu.load[2]);
    spec.status = joinNonEmpty({cpu.chip, cpu.coreDesc});
    spec.legend = {text(allCores), text(efficiencyCores)};
    spec.fmt = &percentText;
    spec.fmt2 = &efficiencyPercentText;

    // Idle is what the whole-number total leaves of 100: a total of 37 gives 63%. It turns into a
    // dash if the total has no usable whole value.
    const auto wholeTotal = safeWholePercent(cpu.total);
    const QString idleText =
        available && wholeTotal ? QString::number(100 - *wholeTotal) + text(paneltexts::percent) : noValueText();
    spec.rows.push_back({text(idle), idleText, std::nullopt, std::nullopt});
    const std::size_t shown = std::min<std::size_t>(cpu.topProcesses.size(), 4);
    for (std::size_t i = 0; i < shown; ++i) {
        const NamedValue& process = cpu.topProcesses[i];
        // The text keeps the process's own percentage, which can pass 100 on several cores, while
        // the meter shows its share of the whole machine.
        spec.rows.push_back({process.name, percentText(process.value), processMeter(process.value, cpu.perCore.size()),
                             theme.accent});
    }
    if (!cpu.topProcesses.empty()) {
        // Row 0 is the idle row, so the processes begin at index 1.
        spec.sectionBreak = SectionBreak{1, text(topProcesses)};
    }

    spec.tiles.push_back({text(usage), available ? percentText(cpu.total) : noValueText(), text(now)});
    spec.tiles.push_back({text(load), formatDecimal(2, cpu.load[0]), text(oneMinute)});
    spec.tiles.push_back(
        {text(processes), cpu.processCount >= 1 ? QString::number(cpu.processCount) : noValueText(), text(total)});
    // Both branches add a tile, so the panel has four either way. The top process is the first
    // entry: nothing here sorts the list.
    if (cpu.topProcesses.empty()) {
        spec.tiles.push_back({text(top), noValueText(), noValueText()});
    } else {
        spec.tiles.push_back({text(top), percentText(cpu.topProcesses.front().value), cpu.topProcesses.front().name});
    }
    spec.footnote = footnote(cpu);
    return spec;
}

std::vector<CpuCoreBar> cpuCoreBars(const CPUSnapshot& cpu, const Theme& theme) {
    std::vector<CpuCoreBar> bars;
    bars.reserve(cpu.perCore.size());
    for (std::size_t i = 0; i < cpu.perCore.size(); ++i) {
        // coreKinds may be shorter than perCore; a CPU past its end counts as unknown.
        const CPUCoreKind kind = i < cpu.coreKinds.size() ? cpu.coreKinds[i] : CPUCoreKind::unknown;
        const double load = cpu.perCore[i];
        const QString number = QString::number(i + 1);
        CpuCoreBar bar;
        // The bar is limited to 0 to 100, but the texts below use the raw load: NaN gives an empty
        // bar and a dash.
        bar.pct = std::isfinite(load) ? std::clamp(load, 0.0, 100.0) : 0.0;
        bar.color = kind == CPUCoreKind::performance ? theme.accent
                    : kind == CPUCoreKind::efficiency ? theme.accentSoft
                                                      : theme.sub;
        const QString kindName = text(kind == CPUCoreKind::performance ? performance
                                      : kind == CPUCoreKind::efficiency ? efficiency
                                                                        : unknownKind);
        const QString separator = text(paneltexts::partSeparator);
        bar.toolTip = text(corePrefix) + number + separator + kindName + separator + percentText(load);
        bar.accessibleName = text(corePrefix) + number + QStringLiteral(", ") + kindName.toLower();
        const auto rounded = safeRound(load);
        bar.accessibleValue = rounded ? QString::number(*rounded) + text(percentWord) : noValueText();
        bars.push_back(bar);
    }
    return bars;
}

bool hasCoreKind(const CPUSnapshot& cpu, CPUCoreKind kind) {
    return std::find(cpu.coreKinds.begin(), cpu.coreKinds.end(), kind) != cpu.coreKinds.end();
}

QString cpuCoresTitle(const CPUSnapshot& cpu) {
    // Counts of 8 and 0 give the plain form; 0 and 4 fall through to the split, which then shows
    // both numbers.
    if (cpu.pCores > 0 && cpu.eCores == 0) {
        // One kind of core: a count, not a split with nothing on one side.
        return QString::number(cpu.pCores) + text(cpu.pCores == 1 ? oneCoreSuffix : coresSuffix);
    }
    if (cpu.pCores > 0 || cpu.eCores > 0) {
        return text(coresPrefix) + QString::number(cpu.pCores) + text(performanceLetterPlus) +
               QString::number(cpu.eCores) + text(efficiencyLetter);
    }
    return text(cores);
}

} // namespace kestrevane
