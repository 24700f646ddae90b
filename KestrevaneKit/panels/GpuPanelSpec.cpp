/*
 * Turns a GPU snapshot into the panel's texts, rows and tiles, borrowing the temperature from the
 * sensors when the GPU has none. The temperature and utilisation texts are worked out once and
 * reused, so the rows and tiles agree. Rows for memory and power come and go with their readings,
 * whereas the four tiles are present in any case and fall back to placeholder texts.
 */
#include "panels/GpuPanelSpec.h"

#include "core/Formatters.h"
#include "core/SafeRounding.h"
#include "core/Utf8Text.h"
#include "panels/ChartValueFormatters.h"
#include "panels/HardwarePanelTexts.h"
#include "panels/JoinNonEmpty.h"
#include "panels/PanelTexts.h"
#include "samplers/GPUSampler.h"

#include <cmath>

namespace kestrevane {

namespace {

using namespace hardwaretexts;

std::optional<double> finiteMeter(double pct) {
    // NaN or infinity becomes an absent meter, so no such value reaches a bar.
    return std::isfinite(pct) ? std::optional<double>(pct) : std::nullopt;
}

} // namespace

MetricSpec gpuPanelSpec(const GPUSnapshot& gpu, const SensorsSnapshot& sensors, TemperatureUnit unit,
                        const Theme& theme) {
    // Zero, a negative value or NaN from the GPU fails the comparison and selects the sensors'
    // reading: 0 and 54 give 54. The next line then rejects a fallback that is itself unusable.
    const double celsius = gpu.tempC > 0 ? gpu.tempC : sensors.gpuTempC;
    const bool hasTemperature = celsius > 0 && std::isfinite(celsius);
    const QString temperatureText = hasTemperature ? formatTemperature(true, unit, celsius) : noValueText();
    const QString utilisationText = gpu.utilAvailable ? percentText(gpu.util) : noValueText();

    MetricSpec spec;
    // The bare number goes here because the unit below adds the percent sign; utilisationText
    // already contains it.
    spec.big = gpu.utilAvailable ? safeRoundText(gpu.util) : noValueText();
    spec.unit = text(paneltexts::percent);
    spec.sub = hasTemperature ? temperatureText : QString();
    spec.status = gpu.coreDesc.isEmpty() ? text(gpuStatus) : gpu.coreDesc;
    spec.footnote = joinNonEmpty({gpu.renderer, gpu.memoryAvailable ? text(gpuMemoryNote) : QString()});
    spec.fmt = &percentText;
    spec.fmt2 = &percentText;

    spec.rows.push_back({text(utilisation), utilisationText,
                         gpu.utilAvailable ? finiteMeter(gpu.util) : std::nullopt, theme.accent});
    if (gpu.memoryAvailable) {
        // Without a budget the share is undefined: no meter rather than a division by zero.
        const std::optional<double> share =
            gpu.vramTotalGB > 0 ? finiteMeter(gpu.vramUsedGB / gpu.vramTotalGB * 100) : std::nullopt;
        // With 6 GB in use out of 24 GB the meter stands at 25.
        spec.rows.push_back({text(gpuMemoryInUse), formatGPUMemory(gpu.vramUsedGB), share, theme.acc2});
        spec.rows.push_back({text(gpuMemoryBudget), formatGPUMemory(gpu.vramTotalGB), std::nullopt, std::nullopt});
    }
    spec.rows.push_back({text(temperature), temperatureText, std::nullopt, std::nullopt});
    // Power has no placeholder: the row is left out when there is no positive, finite reading.
    if (gpu.watts > 0 && std::isfinite(gpu.watts)) {
        spec.rows.push_back({text(power), wattsText(gpu.watts), std::nullopt, std::nullopt});
    }

    spec.tiles.push_back({text(usage), utilisationText, text(now)});
    if (gpu.memoryAvailable) {
        spec.tiles.push_back({text(memory), formatGPUMemory(gpu.vramUsedGB), text(inUse)});
    } else {
        // A placeholder tile holds the second position, so temperature and budget do not shift.
        spec.tiles.push_back({text(memory), noValueText(), text(unavailable)});
    }
    spec.tiles.push_back({text(temp), temperatureText, text(average)});
    spec.tiles.push_back(
        {text(budget), gpu.vramTotalGB > 0 ? formatGPUMemory(gpu.vramTotalGB) : noValueText(), text(videoMemory)});
    return spec;
}

} // namespace kestrevane
