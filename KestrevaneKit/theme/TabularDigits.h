#pragma once
// Whether a font's digits line up in columns.
#include <QFont>

namespace kestrevane {

// Whether the font's ten digits all have one advance width (tabular figures).
bool hasTabularDigits(const QFont& font);

} // namespace kestrevane
