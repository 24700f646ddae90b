#pragma once
// Usage and cost of one model. Its identity in lists is `id`.
#include "core/AICostProvenance.h"
#include "core/AITokenBreakdown.h"
#include <QString>
#include <optional>

namespace kestrevane {

struct AIModelCost {
    QString id;                          // model key
    QString name;                        // display name
    AITokenBreakdown tokens;
    std::optional<double> recordedTokens; // total as the tool recorded it, when known
    std::optional<double> cost;           // USD; absent when the model could not be priced
    AICostProvenance provenance = AICostProvenance::unavailable;

    friend bool operator==(const AIModelCost&, const AIModelCost&) = default;
};

} // namespace kestrevane
