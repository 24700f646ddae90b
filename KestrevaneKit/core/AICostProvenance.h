#pragma once
// Where a cost figure comes from.
#include <QString>
#include <QStringView>
#include <optional>

namespace kestrevane {

enum class AICostProvenance {
    apiEquivalentEstimate, // estimated from token counts at API list prices
    providerReported,      // reported by the provider
    unavailable,           // no cost could be given
};

inline QString rawValue(AICostProvenance provenance)
{
    switch (provenance) {
    case AICostProvenance::apiEquivalentEstimate: return QStringLiteral("apiEquivalentEstimate");
    case AICostProvenance::providerReported: return QStringLiteral("providerReported");
    case AICostProvenance::unavailable: break;
    }
    return QStringLiteral("unavailable");
}

inline std::optional<AICostProvenance> aiCostProvenanceFromRawValue(QStringView text)
{
    for (AICostProvenance provenance : {AICostProvenance::apiEquivalentEstimate,
                                        AICostProvenance::providerReported, AICostProvenance::unavailable})
        if (rawValue(provenance) == text)
            return provenance;
    return std::nullopt;
}

} // namespace kestrevane
