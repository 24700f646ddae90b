#pragma once
// What the Claude Code and Codex panels show, as plain values: a pure function of the module's
// snapshot, the Codex limit ring, the open tab, the preferences and the clock. The views only draw
// it. Colours are named by role and resolved against the theme when drawn.
#include "ai/AICalendar.h"
#include "ai/AIUsageTexts.h"
#include "core/AITab.h"
#include "core/ClaudeSnapshot.h"
#include "core/CodexSnapshot.h"
#include "core/Date.h"
#include "core/ModuleID.h"
#include "core/Prefs.h"

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

namespace kestrevane {

struct Theme;

enum class AIColor { text, sub, accent, acc2, good, warn, bad };
QColor aiColor(AIColor role, const Theme& theme);

// The colour of a model in the split bar and its legend: 0 accent, 1 acc2, any other warn.
AIColor modelRoleColor(int colorRole);
// The colour of a task's status: running accent, queued sub, done good.
AIColor taskStatusColor(CodexTask::Status status);
// The colour of a used share: bad from 85 %, warn from 65 %, else accent.
AIColor levelColor(double pct);

struct AITile {
    QString label;
    QString value;
    std::optional<QString> sub;
    QString help;             // tooltip; empty for none
    QString accessibleValue;  // what a screen reader says for the figure
    friend bool operator==(const AITile&, const AITile&) = default;
};

struct AIMeter {
    double pct = 0;
    AIColor color = AIColor::accent;
    friend bool operator==(const AIMeter&, const AIMeter&) = default;
};

struct AIBanner {
    QString text;
    bool reset = false;  // the reset banner (wrapping label) rather than the stale line
    friend bool operator==(const AIBanner&, const AIBanner&) = default;
};

struct AISessionCard {
    QString title;
    QString resetText;
    QString figure;
    bool dimmed = false;
    std::optional<QString> beforeReset;
    std::optional<QString> burn;
    AIColor burnColor = AIColor::sub;
    AIMeter meter;
    std::optional<QString> pace;
    AIColor paceColor = AIColor::good;
    friend bool operator==(const AISessionCard&, const AISessionCard&) = default;
};

struct AIWeeklyCard {
    QString title;
    QString resetText;
    AIMeter meter;
    QString figure;
    bool dimmed = false;
    friend bool operator==(const AIWeeklyCard&, const AIWeeklyCard&) = default;
};

struct AIProjectRow {
    QString name;
    double share = 0;  // percent, for the meter
    QString tokens;
    friend bool operator==(const AIProjectRow&, const AIProjectRow&) = default;
};

struct AITaskRow {
    QString name;
    CodexTask::Status status = CodexTask::Status::running;
    QString statusText;
    AIColor color = AIColor::accent;
    QString duration;
    friend bool operator==(const AITaskRow&, const AITaskRow&) = default;
};

struct AILegendRow {
    QString name;
    QString tokens;
    QString share;
    AIColor color = AIColor::accent;
    friend bool operator==(const AILegendRow&, const AILegendRow&) = default;
};

struct AIActivity {
    std::vector<double> samples;
    double scale = 1;
    std::optional<int> slotCount;
    friend bool operator==(const AIActivity&, const AIActivity&) = default;
};

struct AILimitsModel {
    bool loading = false;
    std::optional<QString> topNotice;      // the plan-limits or no-reading notice
    std::optional<AIBanner> banner;
    std::optional<AISessionCard> session;
    std::optional<AIWeeklyCard> weekly;
    std::optional<QString> loadingNotice;  // while loading, nothing further is shown
    std::vector<AIProjectRow> projects;
    std::vector<AITaskRow> tasks;
    std::vector<AILegendRow> models;
    std::vector<double> modelShares;       // the split bar's shares
    std::vector<AIColor> modelColors;
    std::vector<AITile> tiles;
    std::optional<AIActivity> activity;    // absent with fewer than 2 samples
    friend bool operator==(const AILimitsModel&, const AILimitsModel&) = default;
};

struct AIBudgetCard {
    QString amounts;  // "$12 / $100"
    double fillPct = 0;
    AIColor meterColor = AIColor::good;
    QString pace;
    AIColor paceColor = AIColor::good;
    friend bool operator==(const AIBudgetCard&, const AIBudgetCard&) = default;
};

struct AIDailySpend {
    std::vector<double> spend;
    QString firstLabel;  // the day 13 days before today
    QString lastLabel;   // "today"
    std::optional<QString> leavesOut;
    friend bool operator==(const AIDailySpend&, const AIDailySpend&) = default;
};

// The lists the usage-depth view breaks down.
struct AIDepthData {
    std::vector<AIModelCost> modelCosts;
    std::vector<AIPeriodComparison> comparisons;
    std::vector<AIProjectUsage> projects;
    QString modelScope;
    friend bool operator==(const AIDepthData&, const AIDepthData&) = default;
};

enum class AICostsBranch { loading, costs, unavailable };

struct AICostsModel {
    AICostsBranch branch = AICostsBranch::loading;
    QString loadingText;
    std::vector<AITile> tiles;
    std::optional<QString> unpricedNote;
    std::optional<AIBudgetCard> budget;
    std::optional<AIDailySpend> daily;
    AIDepthData depth;
    std::vector<AICalc::InsightRow> insights;
    std::optional<QString> olderSessions;
    QString infoNote;  // the provenance note, or the cost-unavailable note
    friend bool operator==(const AICostsModel&, const AICostsModel&) = default;
};

struct AIPanelModel {
    bool claude = true;  // Claude Code (cc); Codex otherwise
    QString title;
    std::optional<QString> chip;
    AITab tab = AITab::limits;
    AILimitsModel limits;
    AICostsModel costs;
    QString pollingNote;
    friend bool operator==(const AIPanelModel&, const AIPanelModel&) = default;
};

struct AIPanelInputs {
    ModuleID module = ModuleID::cc;
    const ClaudeSnapshot& claude;
    const CodexSnapshot& codex;
    std::vector<double> cxWeek;  // the last samples of the Codex limit ring, oldest first
    AITab tab = AITab::limits;
    const Prefs& prefs;
    Date now;
    AICalendar calendar;
};

// How many samples of the Codex limit ring the activity sparkline shows.
inline constexpr int activitySlots = 38;

AIPanelModel buildAIPanelModel(const AIPanelInputs& inputs);
AILimitsModel buildAILimitsModel(const AIPanelInputs& inputs);
AICostsModel buildAICostsModel(const AIPanelInputs& inputs);

// The shared pieces.
QString aiPollingNote(ModuleID module, const Prefs& prefs);
std::optional<QString> aiUnpricedNote(const QStringList& models, double tokens);
QString aiWindowLabel(int minutes);
QString aiResetText(std::optional<Date> reset, Date now);
// A project's share from its detail text ("42%"): the whole text, without "%", as a number; 0
// when it is not one.
double aiProjectShare(const QString& detail);
QString aiProvenanceWord(AICostProvenance provenance);

} // namespace kestrevane
