/*
 * Turns the strip's estimated width into the number, verdict and texts of the space row, and the
 * item spacing into a value to show or to store, keeping nothing between calls.
 */
#include "editor/SpaceRow.h"

#include "core/AppState.h"
#include "core/MetricStore.h"
#include "core/SafeRounding.h"
#include "editor/EditorTexts.h"
#include "strip/StripMetrics.h"
#include "strip/StripWidth.h"

#include <cmath>

namespace kestrevane::space {

double estimatedWidth(const MetricStore& store, const AppState& state) {
    const StripWidthInputs inputs = stripWidthInputs(store, state);
    return estimatedStripWidth(state.visibleModules(), state.menuBarDisplayModes(), inputs.compact, inputs.clock,
                               inputs.batteryRunningDown, inputs.spacing);
}

SpaceReading spaceReading(double estimate, bool statusItemHidden) {
    SpaceReading reading;
    reading.rounded = safeRound(estimate).value_or(0);
    // Compared before rounding: 620.3 is crowded although the row shows 620.
    reading.crowded = estimate > crowdedAbove;
    // Hidden outranks crowded here, while the crowded flag stays set for the estimate's colour.
    reading.verdict = statusItemHidden ? Verdict::hidden : reading.crowded ? Verdict::crowded : Verdict::fits;
    return reading;
}

QString estimateText(const SpaceReading& reading) {
    return QString::fromUtf8(editortexts::estimatePrefix) + QString::number(reading.rounded) +
           QString::fromUtf8(editortexts::pixelSuffix);
}

QString verdictText(Verdict verdict) {
    switch (verdict) {
    case Verdict::fits: return QString::fromUtf8(editortexts::fitsComfortably);
    case Verdict::crowded: return QString::fromUtf8(editortexts::mayBeCrowded);
    case Verdict::hidden: return QString::fromUtf8(editortexts::hiddenByDesktop);
    }
    return {};
}

int shownSpacing(const Prefs& prefs) {
    const std::optional<double> stored = stripSpacing(prefs);
    return stored ? static_cast<int>(*stored) : (prefs.compactMenuBar ? 3 : 5);
}

std::optional<double> spacingToStore(double value) {
    // clamp would let NaN through and turn an infinity into 1 or 10, so both are turned away
    // first.
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    // 4.6 is stored as 5, 0.2 as 1 and 14 as 10.
    return std::clamp(std::round(value), minimumSpacing, maximumSpacing);
}

} // namespace kestrevane::space
