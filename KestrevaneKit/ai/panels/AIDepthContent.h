#pragma once
// What the usage-depth view shows for its lists and the project the user picked: the rows of
// cost by model, the comparison cards and the picked project's card.
#include "ai/panels/AIPanelModel.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kestrevane {

struct AIUsageRow {
    QString name;
    QString tokens;
    QString cost;  // "Cost unavailable" when absent
    friend bool operator==(const AIUsageRow&, const AIUsageRow&) = default;
};

struct AIComparisonCard {
    QString title;  // upper-cased
    AIUsageRow current;
    AIUsageRow previous;
    friend bool operator==(const AIComparisonCard&, const AIComparisonCard&) = default;
};

struct AIProjectCard {
    std::vector<AIUsageRow> rows;  // "Total", then one per model
    QString provenance;
    friend bool operator==(const AIProjectCard&, const AIProjectCard&) = default;
};

struct AIDepthContent {
    std::optional<QString> modelHeader;
    std::vector<AIUsageRow> models;
    std::vector<AIComparisonCard> comparisons;
    QStringList projectNames;
    std::optional<QString> shownProject;
    std::optional<AIProjectCard> projectCard;
    friend bool operator==(const AIDepthContent&, const AIDepthContent&) = default;
};

// `recordedTokens` when recorded, else the sum of the four categories.
double aiTokenFigure(const AIModelCost& model);
AIUsageRow aiUsageRow(const QString& name, double tokens, const std::optional<double>& cost);
AIDepthContent aiDepthContent(const AIDepthData& data, const std::optional<QString>& selectedProject);

} // namespace kestrevane
