#pragma once
// One comparison of two periods, e.g. today against yesterday.
#include <QString>
#include <optional>

namespace kestrevane {

struct AIPeriodComparison {
    QString title;
    QString currentLabel;
    QString previousLabel;
    double currentTokens = 0;
    double previousTokens = 0;
    std::optional<double> currentCost;  // USD; absent when not priced
    std::optional<double> previousCost;

    friend bool operator==(const AIPeriodComparison&, const AIPeriodComparison&) = default;
};

} // namespace kestrevane
