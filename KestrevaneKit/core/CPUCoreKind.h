/*
 * Converts core kinds to text and back, with rawValue as the one source of the texts so that both
 * directions agree.
 */
#pragma once
// The kind of one logical CPU: performance, efficiency or unknown.
#include <QString>
#include <QStringView>
#include <optional>

namespace kestrevane {

enum class CPUCoreKind { performance, efficiency, unknown };

inline QString rawValue(CPUCoreKind kind)
{
    switch (kind) {
    case CPUCoreKind::performance: return QStringLiteral("performance");
    case CPUCoreKind::efficiency: return QStringLiteral("efficiency");
    case CPUCoreKind::unknown: break;
    }
    return QStringLiteral("unknown");
}

inline std::optional<CPUCoreKind> cpuCoreKindFromRawValue(QStringView text)
{
    // A new kind must be added to this list too, or its text would not convert back. The
    // comparison is case-sensitive.
    for (CPUCoreKind kind : {CPUCoreKind::performance, CPUCoreKind::efficiency, CPUCoreKind::unknown})
        if (rawValue(kind) == text)
            return kind;
    return std::nullopt;
}

} // namespace kestrevane
