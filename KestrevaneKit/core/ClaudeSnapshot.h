#pragma once
// The latest Claude Code usage. Tokens are whole numbers held as doubles; costs in USD.
#include "core/AICostProvenance.h"
#include "core/AIModelCost.h"
#include "core/AIPeriodComparison.h"
#include "core/AIProjectUsage.h"
#include "core/ModelUsage.h"
#include "core/NamedValue.h"
#include <QString>
#include <QStringList>
#include <vector>

namespace kestrevane {

struct ClaudeSnapshot {
    double tokensToday = 0;
    double costToday = 0;
    double costMTD = 0;
    bool costTodayAvailable = false;
    bool costMTDAvailable = false;
    double cacheHitPct = 0;
    std::vector<ModelUsage> models;
    std::vector<NamedValue> projects;
    std::vector<double> sessionActivity;  // last 5 hours in 38 buckets, oldest first
    std::vector<double> dailySpend;       // last 14 days, oldest first
    bool dailySpendComplete = false;
    std::vector<AIModelCost> modelCosts;
    std::vector<AIProjectUsage> projectUsage;
    std::vector<AIPeriodComparison> comparisons;
    AICostProvenance costProvenance = AICostProvenance::unavailable;
    bool hasUnpricedUsage = false;
    QStringList unpricedModels;
    double unpricedTokens = 0;
    bool unpricedToday = false;
    bool dailySpendLeavesOut = false;
    bool scanComplete = false;
    bool readingOlderSessions = false;
    QString planLabel = QStringLiteral("LOCAL USAGE");
    int elapsedDaysThisMonth = 1;

    friend bool operator==(const ClaudeSnapshot&, const ClaudeSnapshot&) = default;
};

} // namespace kestrevane
