#pragma once
// Usage and cost of one project. Its identity in lists is `name`.
#include "core/AICostProvenance.h"
#include "core/AIModelCost.h"
#include <QString>
#include <optional>
#include <vector>

namespace kestrevane {

struct AIProjectUsage {
    QString name;
    double tokens = 0;
    std::vector<AIModelCost> models;
    std::optional<double> cost; // USD; absent when not priced
    AICostProvenance provenance = AICostProvenance::unavailable;

    friend bool operator==(const AIProjectUsage&, const AIProjectUsage&) = default;
};

} // namespace kestrevane
