#pragma once
// The latest Codex usage and rate-limit reading. Tokens are whole numbers held as doubles;
// costs in USD; window lengths in minutes.
#include "core/AICostProvenance.h"
#include "core/AIModelCost.h"
#include "core/AIPeriodComparison.h"
#include "core/AIProjectUsage.h"
#include "core/CodexTask.h"
#include "core/Date.h"
#include "core/ModelUsage.h"
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kestrevane {

// Names of the Codex limit windows. Besides naming the headline window they are the identities
// of the Codex limit history series, so they are fixed keys, not display texts: rewording one
// would split the recorded history.
namespace codexwindow {
inline constexpr const char* weekly = "weekly";
inline constexpr const char* monthly = "monthly";
inline constexpr const char* daily = "daily";
inline constexpr const char* session = "session";
} // namespace codexwindow

struct CodexSnapshot {
    // State of the headline rate-limit window at some moment.
    class WindowState {
    public:
        enum class Kind { resetSince, current, stale };

        static WindowState resetSince(Date resetAt) { return WindowState{Kind::resetSince, resetAt}; }
        static WindowState current() { return WindowState{Kind::current, {}}; }
        static WindowState stale() { return WindowState{Kind::stale, {}}; }

        Kind kind() const { return kind_; }
        // The moment the window was reset; only for `resetSince`.
        std::optional<Date> resetAt() const
        {
            return kind_ == Kind::resetSince ? std::optional<Date>(resetAt_) : std::nullopt;
        }

        // Same case and, for `resetSince`, the same reset moment.
        friend bool operator==(const WindowState& a, const WindowState& b)
        {
            return a.kind_ == b.kind_ && (a.kind_ != Kind::resetSince || a.resetAt_ == b.resetAt_);
        }

    private:
        WindowState(Kind kind, Date resetAt) : kind_(kind), resetAt_(resetAt) {}
        Kind kind_;
        Date resetAt_;
    };

    bool scanComplete = false;
    bool usageAvailable = false;       // rate-limit figures are known
    bool hasWeeklyLimit = false;       // a weekly window exists beside the primary one
    double sessionPct = 0;
    double weeklyPct = 0;
    std::optional<Date> sessionResetAt;
    std::optional<Date> weeklyResetAt;
    int sessionWindowMin = 300;
    int weeklyWindowMin = 10080;
    double burnPctPerHour = 0;
    double tokensToday = 0;
    double costToday = 0;
    double costMTD = 0;
    double cacheHitPct = 0;
    bool cacheHitAvailable = false;
    bool costTodayAvailable = false;
    bool costMTDAvailable = false;
    std::vector<ModelUsage> models;
    std::vector<CodexTask> tasks;
    std::vector<double> dailySpend;    // last 14 days, oldest first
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
    QString planLabel;
    bool stale = false;                // the limit figures are out of date
    QString dataAge;
    std::optional<Date> lastEventAt;
    std::optional<Date> limitEventAt;
    int elapsedDaysThisMonth = 1;

    // The record the store starts with and the reader builds on.
    static CodexSnapshot empty() { return CodexSnapshot{}; }

    // The name of the headline limit window: "weekly" with a weekly limit, otherwise
    // "monthly", "weekly", "daily" or "session" by the primary window's length.
    QString limitWindowLabel() const;

    // The headline window (weekly when there is one, else the primary) at `moment`.
    WindowState windowState(Date moment) const;

    friend bool operator==(const CodexSnapshot&, const CodexSnapshot&) = default;
};

} // namespace kestrevane
