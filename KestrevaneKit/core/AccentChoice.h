#pragma once
// The user's accent colour choice with its fixed colours.
#include "core/Appearance.h"
#include "core/OKLCH.h"

#include <QColor>
#include <QString>
#include <QStringView>
#include <array>
#include <optional>
#include <string_view>

namespace kestrevane {

enum class AccentChoice { blue, green, orange, purple };

inline constexpr std::array<AccentChoice, 4> allAccentChoices{AccentChoice::blue, AccentChoice::green,
                                                              AccentChoice::orange, AccentChoice::purple};

// The stored form: the case name ("blue", "green", "orange", "purple").
QString rawValue(AccentChoice accent);
// The case of a stored name; nothing for any other text.
std::optional<AccentChoice> accentChoiceFromRaw(std::string_view raw);
std::optional<AccentChoice> accentChoiceFromRaw(QStringView raw);

// The accent's fixed colour: the light shade for `light`, the dark shade for `dark` and `system`.
QColor accentColor(AccentChoice accent, Appearance appearance);
// The accent's perceptual base colour (palettes and the soft accent).
OKLCH accentOKLCH(AccentChoice accent);

} // namespace kestrevane
