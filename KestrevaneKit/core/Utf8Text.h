#pragma once
// Texts held in the sources are UTF-8; this is how they become a QString.
#include <QString>

namespace kestrevane {

inline QString text(const char* utf8) { return QString::fromUtf8(utf8); }

} // namespace kestrevane
