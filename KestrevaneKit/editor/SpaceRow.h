#pragma once
// The rules of the editor's space row and options row: the strip's estimated width with its
// verdict, and the item spacing the controls show and store.
#include <QString>

#include <cstdint>
#include <optional>

namespace kestrevane {

class AppState;
class MetricStore;
struct Prefs;

namespace space {

// The strip counts as crowded above this width.
inline constexpr double crowdedAbove = 620;
inline constexpr double minimumSpacing = 1;
inline constexpr double maximumSpacing = 10;

// The width the strip will have with the current modules and settings (the strip's own estimate).
double estimatedWidth(const MetricStore& store, const AppState& state);

enum class Verdict { fits, crowded, hidden };

struct SpaceReading {
    std::int64_t rounded = 0; // halves away from zero
    bool crowded = false;     // the unrounded estimate above 620
    Verdict verdict = Verdict::fits;

    friend bool operator==(const SpaceReading&, const SpaceReading&) = default;
};

// The estimate as the row shows it; a hidden status item decides the message, not the colour.
SpaceReading spaceReading(double estimate, bool statusItemHidden);
// "≈ 512 pt".
QString estimateText(const SpaceReading& reading);
QString verdictText(Verdict verdict);

// The spacing the controls show: the stored one rounded and clamped to 1…10, or the standard
// (3 with compact charts, else 5) while none is stored or it is not finite.
int shownSpacing(const Prefs& prefs);
// What storing `value` stores: rounded, at least 1, at most 10 (none for a value that is not finite).
std::optional<double> spacingToStore(double value);

} // namespace space

} // namespace kestrevane
