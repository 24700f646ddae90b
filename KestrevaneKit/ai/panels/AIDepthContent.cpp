/*
 * Turns usage-depth data into rows of finished text, keeping nothing between calls. aiDepthContent
 * passes each model, comparison period and picked project through the same row builder, so costs
 * and token counts read alike in all three places. The caller hands in the user's pick each time.
 */
#include "ai/panels/AIDepthContent.h"

#include "ai/panels/AIFigures.h"
#include "ai/panels/AIPanelTexts.h"

namespace kestrevane {

namespace tx = aipaneltexts;

double aiTokenFigure(const AIModelCost& model) {
    // The test is for presence, not size: a recorded 0 is returned as 0 even when the four
    // categories add up to 50.
    if (model.recordedTokens) {
        return *model.recordedTokens;
    }
    return model.tokens.input + model.tokens.output + model.tokens.cacheWrite + model.tokens.cacheRead;
}

AIUsageRow aiUsageRow(const QString& name, double tokens, const std::optional<double>& cost) {
    return {name, AICalc::tokenCountText(tokens), cost ? aiMoneyText(2, *cost) : tx::costUnavailable()};
}

AIDepthContent aiDepthContent(const AIDepthData& data, const std::optional<QString>& selectedProject) {
    AIDepthContent content;
    // The header is set together with its rows, so an empty list leaves no lone header.
    if (!data.modelCosts.empty()) {
        content.modelHeader = tx::costByModel(data.modelScope);
        for (const AIModelCost& model : data.modelCosts) {
            content.models.push_back(aiUsageRow(model.name, aiTokenFigure(model), model.cost));
        }
    }
    for (const AIPeriodComparison& comparison : data.comparisons) {
        content.comparisons.push_back({comparison.title.toUpper(),
                                       aiUsageRow(comparison.currentLabel, comparison.currentTokens, comparison.currentCost),
                                       aiUsageRow(comparison.previousLabel, comparison.previousTokens,
                                                  comparison.previousCost)});
    }
    for (const AIProjectUsage& project : data.projects) {
        content.projectNames.push_back(project.name);
    }
    content.shownProject = AICalc::selectedProjectName(selectedProject, data.projects);
    // The card follows the resolved name, not the raw pick, so it matches shownProject.
    if (content.shownProject) {
        for (const AIProjectUsage& project : data.projects) {
            if (project.name != *content.shownProject) {
                continue;
            }
            AIProjectCard card;
            // The total is the project's own figure, not a sum of the model rows below it.
            card.rows.push_back(aiUsageRow(tx::total(), project.tokens, project.cost));
            for (const AIModelCost& model : project.models) {
                card.rows.push_back(aiUsageRow(model.name, aiTokenFigure(model), model.cost));
            }
            card.provenance = aiProvenanceWord(project.provenance);
            content.projectCard = std::move(card);
            // With two projects of one name, the first gives the card.
            break;
        }
    }
    return content;
}

} // namespace kestrevane
