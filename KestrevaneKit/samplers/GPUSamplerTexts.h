#pragma once
// Texts of the GPU reading.
#include <QString>

namespace kestrevane::gputexts {

// The renderer line names the kernel's DRM driver that runs the GPU.
inline QString renderer(const QString& driver) { return QStringLiteral("DRM · ") + driver; }
inline const QString gigabytes = QStringLiteral(" GB");
inline const QString megabytes = QStringLiteral(" MB");
inline const QString missing = QStringLiteral("—");
inline const QString coreSuffix = QStringLiteral("-core");

} // namespace kestrevane::gputexts
