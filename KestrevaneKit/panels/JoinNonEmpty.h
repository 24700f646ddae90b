#pragma once
// The panels' way of putting several optional facts on one line.
#include <QStringList>

namespace kestrevane {

// The non-empty texts of `parts`, in order, joined with " · "; empty when every part is empty.
QString joinNonEmpty(const QStringList& parts);

} // namespace kestrevane
