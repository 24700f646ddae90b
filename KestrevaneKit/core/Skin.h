#pragma once
// The user's skin: the system's own look or the product's expressive look.
#include <QString>
#include <QStringView>
#include <array>
#include <optional>
#include <string_view>

namespace kestrevane {

enum class Skin { native, expressive };

inline constexpr std::array<Skin, 2> allSkins{Skin::native, Skin::expressive};

// The stored form: the case name ("native", "expressive").
QString rawValue(Skin skin);
// The case of a stored name; nothing for any other text.
std::optional<Skin> skinFromRaw(std::string_view raw);
std::optional<Skin> skinFromRaw(QStringView raw);

} // namespace kestrevane
