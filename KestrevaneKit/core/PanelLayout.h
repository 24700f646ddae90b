/*
 * Names the panel layouts and declares their conversion to and from raw text.
 */
#pragma once
// Layout of the dropdown panels.
#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace kestrevane {

enum class PanelLayout { classic, tiles, hero };

// Kept by hand beside the enum: a new layout needs an entry here and a larger array size.
inline constexpr std::array<PanelLayout, 3> allPanelLayouts{PanelLayout::classic, PanelLayout::tiles,
                                                            PanelLayout::hero};

QString rawValue(PanelLayout layout);
std::optional<PanelLayout> panelLayoutFromRaw(QStringView raw);

} // namespace kestrevane
