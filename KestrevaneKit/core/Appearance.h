#pragma once
// The user's appearance choice: dark, light or following the system.
#include <QString>
#include <QStringView>
#include <array>
#include <optional>
#include <string_view>

namespace kestrevane {

enum class Appearance { dark, light, system };

inline constexpr std::array<Appearance, 3> allAppearances{Appearance::dark, Appearance::light, Appearance::system};

// The stored form: the case name ("dark", "light", "system").
QString rawValue(Appearance appearance);
// The case of a stored name; nothing for any other text (callers then use their default).
std::optional<Appearance> appearanceFromRaw(std::string_view raw);
std::optional<Appearance> appearanceFromRaw(QStringView raw);

} // namespace kestrevane
