#pragma once
// Snapshots of the Claude Code and Codex readers as the AI panels receive them: a month of
// Claude usage with priced and unpriced models, and Codex limit readings that are fresh, stale or
// reset since. Shared by the panel tests and benchmarks.
#include "core/ClaudeSnapshot.h"
#include "core/CodexSnapshot.h"
#include "core/Date.h"

#include <QString>

#include <cmath>

namespace aifixtures {

using namespace kestrevane;

inline AIModelCost modelCost(const QString& id, const QString& name, double input, double output,
                             std::optional<double> cost) {
    AIModelCost model;
    model.id = id;
    model.name = name;
    model.tokens = AITokenBreakdown{input, output, input / 2, input * 4};
    model.cost = cost;
    model.provenance = cost ? AICostProvenance::apiEquivalentEstimate : AICostProvenance::unavailable;
    return model;
}

// A month of Claude Code usage: `projectCount` projects over `modelCount` models (the last one
// unpriced when `unpriced`), `days` days of daily spend ending today.
inline ClaudeSnapshot claudeMonth(int projectCount = 3, int modelCount = 3, int days = 14, bool unpriced = true) {
    ClaudeSnapshot snapshot;
    snapshot.scanComplete = true;
    snapshot.tokensToday = 1234567;
    snapshot.costToday = 4.2;
    snapshot.costTodayAvailable = true;
    snapshot.costMTD = 123.45;
    snapshot.costMTDAvailable = true;
    snapshot.cacheHitPct = 72.4;
    snapshot.costProvenance = AICostProvenance::apiEquivalentEstimate;
    const QString names[] = {QStringLiteral("Opus 4.1"), QStringLiteral("Sonnet 4.5"), QStringLiteral("Haiku 4.5"),
                             QStringLiteral("Opus 4"), QStringLiteral("Sonnet 4"), QStringLiteral("claude-next")};
    for (int m = 0; m < modelCount; ++m) {
        const QString name = names[m % 6] + (m >= 6 ? QString::number(m) : QString());
        const bool priced = !(unpriced && m == modelCount - 1);
        snapshot.models.push_back({name, 60.0 / (m + 1), 1'000'000.0 / (m + 1), m});
        snapshot.modelCosts.push_back(modelCost(name.toLower().replace(QLatin1Char(' '), QLatin1Char('-')), name,
                                                800'000.0 / (m + 1), 90'000.0 / (m + 1),
                                                priced ? std::optional<double>(80.0 / (m + 1)) : std::nullopt));
        if (!priced) {
            snapshot.unpricedModels << name;
            snapshot.unpricedTokens += 250'000;
            snapshot.hasUnpricedUsage = true;
        }
    }
    for (int p = 0; p < projectCount; ++p) {
        const QString name = QStringLiteral("project-%1").arg(p + 1);
        if (p < 4) {
            snapshot.projects.push_back({name, 400'000.0 / (p + 1), QStringLiteral("%1%").arg(48 / (p + 1))});
        }
        AIProjectUsage usage;
        usage.name = name;
        usage.tokens = 2'000'000.0 / (p + 1);
        for (const AIModelCost& model : snapshot.modelCosts) {
            usage.models.push_back(model);
        }
        usage.cost = 40.0 / (p + 1);
        usage.provenance = AICostProvenance::apiEquivalentEstimate;
        snapshot.projectUsage.push_back(usage);
    }
    for (int i = 0; i < 38; ++i) {
        snapshot.sessionActivity.push_back(std::fabs(std::sin(i / 4.0)) * 9000);
    }
    for (int d = 0; d < days; ++d) {
        snapshot.dailySpend.push_back(d % 5 == 2 ? 0.0 : 3.0 + std::fmod(d * 7.3, 11.0));
    }
    snapshot.dailySpendComplete = true;
    snapshot.comparisons = {
        {QStringLiteral("Daily comparison"), QStringLiteral("Today"), QStringLiteral("Yesterday"), 1234567, 2345678,
         4.2, 6.1},
        {QStringLiteral("Weekly comparison"), QStringLiteral("This week"), QStringLiteral("Previous week"), 9'876'543,
         12'345'678, 38.5, std::nullopt},
    };
    snapshot.elapsedDaysThisMonth = days;
    return snapshot;
}

// A Codex account with a 5-hour session window and a weekly window, read a minute ago.
inline CodexSnapshot codexFresh(Date now) {
    CodexSnapshot snapshot = CodexSnapshot::empty();
    snapshot.scanComplete = true;
    snapshot.usageAvailable = true;
    snapshot.hasWeeklyLimit = true;
    snapshot.sessionPct = 42;
    snapshot.weeklyPct = 71;
    snapshot.sessionResetAt = now.adding(2 * 3600 + 15 * 60);
    snapshot.weeklyResetAt = now.adding(3 * 86400 + 4 * 3600);
    snapshot.burnPctPerHour = 14.5;
    snapshot.tokensToday = 845'000;
    snapshot.costToday = 2.37;
    snapshot.costTodayAvailable = true;
    snapshot.costMTD = 48.9;
    snapshot.costMTDAvailable = true;
    snapshot.cacheHitPct = 55;
    snapshot.cacheHitAvailable = true;
    snapshot.models = {{QStringLiteral("gpt-5-codex"), 81.5, 3'400'000, 0}, {QStringLiteral("gpt-5"), 18.5, 770'000, 1}};
    snapshot.tasks = {{QStringLiteral("Refactor the parser"), CodexTask::Status::running, QStringLiteral("4m")},
                      {QStringLiteral("Write tests"), CodexTask::Status::queued, QString()},
                      {QStringLiteral("Fix the build"), CodexTask::Status::done, QStringLiteral("12m")}};
    snapshot.dailySpend = {1.2, 0, 3.4, 2.2, 5.1, 0.4, 2.37};
    snapshot.dailySpendComplete = true;
    snapshot.modelCosts = {modelCost(QStringLiteral("gpt-5-codex"), QStringLiteral("gpt-5-codex"), 3'000'000, 400'000, 40.1),
                           modelCost(QStringLiteral("gpt-5"), QStringLiteral("gpt-5"), 700'000, 70'000, 8.8)};
    AIProjectUsage project;
    project.name = QStringLiteral("kestrevane");
    project.tokens = 4'170'000;
    project.models = snapshot.modelCosts;
    project.cost = 48.9;
    project.provenance = AICostProvenance::apiEquivalentEstimate;
    snapshot.projectUsage = {project};
    snapshot.costProvenance = AICostProvenance::apiEquivalentEstimate;
    snapshot.planLabel = QStringLiteral("PRO");
    snapshot.dataAge = QStringLiteral("1m ago");
    snapshot.lastEventAt = now.adding(-60);
    snapshot.limitEventAt = now.adding(-60);
    return snapshot;
}

// The same reading, but old: the reader marks it stale.
inline CodexSnapshot codexStale(Date now) {
    CodexSnapshot snapshot = codexFresh(now);
    snapshot.stale = true;
    snapshot.dataAge = QStringLiteral("3h ago");
    return snapshot;
}

// The session window reset a second ago with no activity since.
inline CodexSnapshot codexReset(Date now) {
    CodexSnapshot snapshot = codexFresh(now);
    snapshot.hasWeeklyLimit = false;
    snapshot.sessionResetAt = now.adding(-1);
    return snapshot;
}

} // namespace aifixtures
