/*
 * Converts the pressure level to and from text, and from the kernel's number; reading text
 * compares against what rawValue writes, so the two directions stay in step.
 */
#pragma once
// The kernel's memory-pressure level.
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <optional>

namespace kestrevane {

enum class MemoryPressureLevel { normal, warning, critical };

inline QString rawValue(MemoryPressureLevel level)
{
    switch (level) {
    case MemoryPressureLevel::warning: return QStringLiteral("warning");
    case MemoryPressureLevel::critical: return QStringLiteral("critical");
    case MemoryPressureLevel::normal: break;
    }
    return QStringLiteral("normal");
}

inline std::optional<MemoryPressureLevel> memoryPressureLevelFromRawValue(QStringView text)
{
    for (MemoryPressureLevel level :
         {MemoryPressureLevel::normal, MemoryPressureLevel::warning, MemoryPressureLevel::critical})
        if (rawValue(level) == text)
            return level;
    // The match is exact: "Warning" or an empty text gives nothing, not normal.
    return std::nullopt;
}

// From the kernel's numeric level: 4 is critical, 2 is warning, anything else (or none) normal.
inline MemoryPressureLevel memoryPressureLevelFromKernel(std::optional<qint32> kernelLevel)
{
    // An empty optional equals no number, so a missing level fails both tests and ends as normal.
    if (kernelLevel == 4)
        return MemoryPressureLevel::critical;
    if (kernelLevel == 2)
        return MemoryPressureLevel::warning;
    return MemoryPressureLevel::normal;
}

} // namespace kestrevane
