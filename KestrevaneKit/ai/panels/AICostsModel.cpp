/*
 * Turns the usage snapshot of one module, with the preferences and the current time, into the
 * finished texts, colours and figures of the costs view. The builder first settles which branch
 * applies: loading ends at once with its text, unavailable costs carry a note and the depth data,
 * and only the costs branch fills tiles, budget, daily spend and insights. One template serves
 * both snapshot types, with a flag to choose the wording and the budget. Nothing is kept between
 * calls, so each model is built from its inputs alone.
 */
#include "ai/panels/AIPanelModel.h"

#include "ai/AICalc.h"
#include "ai/AITexts.h"
#include "ai/panels/AIFigures.h"
#include "ai/panels/AIPanelTexts.h"
#include "core/SafeRounding.h"

#include <algorithm>
#include <cmath>

namespace kestrevane {

namespace tx = aipaneltexts;

namespace {

// The axis label is counted back from now by this number, not by the length of the spend, so it
// fits a history of fourteen entries, today included.
constexpr int axisDaysBack = 13;
// From this percentage on, a fixed phrase replaces the number: 9999 is still printed, 10000 is
// not.
constexpr int farOver = 10000;

// The meter shows the money already spent, while the pace line and its colour judge the
// projection, so a green meter can stand above a warning. With 85 spent of 100 the meter is warn
// and 85% full; with 120 it is bad and stops at 100%. A ratio that is not finite leaves the meter
// empty.
AIBudgetCard budgetCard(bool isEarly, double budget, double spent, double projected) {
    AIBudgetCard card;
    const double ratio = budget > 0 ? spent / budget : 0;
    card.meterColor = ratio >= 1.0 ? AIColor::bad : (ratio >= 0.8 ? AIColor::warn : AIColor::good);
    card.fillPct = std::isfinite(ratio) ? std::min(ratio * 100, 100.0) : 0;
    card.amounts = tx::budgetAmounts(aiMoneyText(0, spent), aiMoneyText(0, budget));
    const AICalc::BudgetDelta delta = AICalc::budgetDelta(projected, budget);
    const QString deltaText = delta.percent < farOver ? tx::percentOverBudget(delta.percent) : tx::farOverBudget();
    if (isEarly) {
        card.pace = delta.over ? tx::overBudgetAlready(aiMoneyText(0, spent), deltaText)
                               : tx::earlyInMonth(aiMoneyText(0, spent));
    } else {
        card.pace = delta.over ? tx::overPace(aiMoneyText(0, projected), deltaText)
                               : tx::onPace(aiMoneyText(0, projected), aiMoneyText(0, budget));
    }
    card.paceColor = delta.over ? AIColor::warn : AIColor::good;
    return card;
}

template <class Snapshot>
void fillCosts(AICostsModel& model, const Snapshot& snapshot, const AIPanelInputs& inputs, bool claude) {
    // Filled before the check for costs, because the depth section is shown in the unavailable
    // branch as well.
    model.depth = AIDepthData{snapshot.modelCosts, snapshot.comparisons, snapshot.projectUsage, tx::monthToDateScope()};
    if (!snapshot.costMTDAvailable) {
        model.branch = AICostsBranch::unavailable;
        model.infoNote = claude ? tx::claudeCostUnavailable() : tx::codexCostUnavailable();
        return;
    }
    model.branch = AICostsBranch::costs;
    const auto projection = AICalc::monthProjection(inputs.now, inputs.calendar, snapshot.costMTD);
    // Without a projection the month's spend so far takes its place and the month counts as early,
    // so the budget is compared with real spend.
    const double projected = projection ? projection->value : snapshot.costMTD;
    const bool isEarly = projection ? projection->early : true;

    // The tile starts in its unavailable form, and value and help are replaced together when
    // today's cost is known.
    AITile today{tx::todayTile(), noValueText(), std::nullopt, tx::todayUnavailableHelp(), {}};
    if (snapshot.costTodayAvailable) {
        today.value = aiMoneyText(2, snapshot.costToday);
        today.help = tx::todayHelp();
    }
    AITile month{tx::monthToDateTile(), aiMoneyText(2, snapshot.costMTD), std::nullopt, {}, {}};
    AITile projectedTile{tx::projectedTile(AICalc::formatDate(inputs.now, QStringLiteral("LLLL"))),
                         isEarly ? noValueText() : aiMoneyText(2, projected), std::nullopt,
                         isEarly ? tx::projectedEarlyHelp() : tx::projectedHelp(), {}};
    model.tiles = {today, month, projectedTile};
    for (AITile& tile : model.tiles) {
        tile.accessibleValue = tile.value;
    }

    model.unpricedNote = aiUnpricedNote(snapshot.unpricedModels, snapshot.unpricedTokens);
    const double budget = claude ? inputs.prefs.claudeMonthlyBudget : inputs.prefs.codexMonthlyBudget;
    // A budget of 0, a negative one or one that is not finite counts as not set, and no card is
    // made.
    if (budget > 0 && std::isfinite(budget)) {
        model.budget = budgetCard(isEarly, budget, snapshot.costMTD, projected);
    }
    // An incomplete history leaves the whole chart out, so that missing days are not read as days
    // without spend.
    if (snapshot.dailySpendComplete && !snapshot.dailySpend.empty()) {
        AIDailySpend daily;
        daily.spend = snapshot.dailySpend;
        daily.firstLabel = AICalc::dayLabel(inputs.now, axisDaysBack);
        daily.lastLabel = aitexts::todayLower();
        if (snapshot.dailySpendLeavesOut) {
            daily.leavesOut = tx::dailySpendLeavesOut();
        }
        model.daily = std::move(daily);
    }
    model.infoNote = tx::provenanceNote(aiProvenanceWord(snapshot.costProvenance));
}

} // namespace

AICostsModel buildAICostsModel(const AIPanelInputs& inputs) {
    AICostsModel model;
    const bool claude = inputs.module == ModuleID::cc;
    const bool loading = claude ? !inputs.claude.scanComplete : !inputs.codex.scanComplete;
    if (loading) {
        model.branch = AICostsBranch::loading;
        model.loadingText = tx::readingLocal(claude ? tx::claudeTitle() : tx::codexTitle());
        return model;
    }
    if (claude) {
        fillCosts(model, inputs.claude, inputs, true);
    } else {
        fillCosts(model, inputs.codex, inputs, false);
    }
    // Insights and the note on older sessions belong to the costs branch alone.
    if (model.branch != AICostsBranch::costs) {
        return model;
    }
    const bool complete = claude ? inputs.claude.dailySpendComplete : inputs.codex.dailySpendComplete;
    // Stands in for an incomplete history, so that insights are not drawn from partial days.
    const std::vector<double> noSpend;
    std::optional<QString> topProject;
    if (claude && !inputs.claude.projects.empty()) {
        // The first project is taken as the top one, which relies on the order of the snapshot's
        // list.
        topProject = inputs.claude.projects.front().name;
    }
    model.insights = AICalc::insights(complete ? (claude ? inputs.claude.dailySpend : inputs.codex.dailySpend) : noSpend,
                                      claude ? inputs.claude.models : inputs.codex.models, topProject, inputs.now);
    if (claude && inputs.claude.readingOlderSessions) {
        model.olderSessions = tx::olderSessions();
    }
    return model;
}

} // namespace kestrevane
