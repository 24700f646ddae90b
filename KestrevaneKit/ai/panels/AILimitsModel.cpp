/*
 * Turns the panel inputs into the values the limits tab shows, for Claude or Codex depending on
 * the module. While that module's scan is incomplete the result holds just the loading notice;
 * afterwards it gains cards or a notice, then rows, tiles and activity. An optional left empty
 * tells the tab to hide that part. The time comes from the inputs, so banner and cards judge a
 * reset against the same moment.
 */
#include "ai/panels/AIPanelModel.h"

#include "ai/AITexts.h"
#include "ai/panels/AIFigures.h"
#include "ai/panels/AIPanelTexts.h"
#include "core/SafeRounding.h"

#include <algorithm>
#include <cmath>

namespace kestrevane {

namespace tx = aipaneltexts;

namespace {

constexpr int sessionSamples = 38;
constexpr int weeklyMinutes = 8640;  // a window of six days or more is the weekly window
constexpr int dayMinutes = 1440;
constexpr double burnWarning = 12;

QString statusText(CodexTask::Status status) {
    switch (status) {
    case CodexTask::Status::running: return tx::statusRunning();
    case CodexTask::Status::queued: return tx::statusQueued();
    case CodexTask::Status::done: return tx::statusDone();
    }
    // A status that matches no case reads as running.
    return tx::statusRunning();
}

std::vector<double> lastValues(const std::vector<double>& values, std::size_t count) {
    // The size is compared before subtracting because an unsigned difference would wrap. With a
    // count of 38, 50 values start at index 12 and 5 values start at 0.
    const std::size_t from = values.size() > count ? values.size() - count : 0;
    return {values.begin() + static_cast<std::ptrdiff_t>(from), values.end()};
}

// A meter's fill: a share that is not a number draws an empty meter, never a full one.
double meterPct(double pct) { return std::isfinite(pct) ? pct : 0; }

// A reset exactly at now counts as passed; an absent one does not.
bool passed(const std::optional<Date>& reset, Date now) { return reset && *reset <= now; }

// Fills the banner, the session card and, where it applies, the weekly card from one Codex
// reading. The window state decides the banner and whether a burn rate appears, while dimming
// depends on each window's own reset time.
void addCodexCards(AILimitsModel& model, const CodexSnapshot& codex, Date now) {
    const CodexSnapshot::WindowState state = codex.windowState(now);
    switch (state.kind()) {
    case CodexSnapshot::WindowState::Kind::current: break;
    case CodexSnapshot::WindowState::Kind::stale:
        // The flag tells the tab which of its two banner labels to use: false for stale data, true
        // for a reset that has happened.
        model.banner = AIBanner{tx::staleBanner(codex.dataAge.isEmpty() ? tx::overADayAgo() : codex.dataAge), false};
        break;
    case CodexSnapshot::WindowState::Kind::resetSince:
        // This relies on the resetSince state carrying a reset moment, as the value is read
        // without a check.
        model.banner = AIBanner{tx::resetBanner(aiResetMomentText(*state.resetAt(), now)), true};
        break;
    }

    const bool sessionPassed = passed(codex.sessionResetAt, now);
    AISessionCard session;
    // The window length picks the title: 300 minutes gets the session prefix, 2880 the limit
    // prefix, and 8640 or more the weekly title without a length.
    if (codex.sessionWindowMin < weeklyMinutes) {
        session.title = (codex.sessionWindowMin < dayMinutes ? tx::sessionPrefix() : tx::limitPrefix()) +
                        aiWindowLabel(codex.sessionWindowMin);
    } else {
        session.title = tx::weeklyLimitTitle();
    }
    session.resetText = aiResetText(codex.sessionResetAt, now);
    session.figure = aiPercentText(codex.sessionPct);
    // After the reset the old percentage stays on the card, dimmed and marked as from before the
    // reset.
    session.dimmed = sessionPassed;
    if (sessionPassed) {
        session.beforeReset = tx::beforeTheReset();
    }
    // An outdated window shows no burn rate. NaN already fails the comparison with 0; the finite
    // check turns away infinity.
    if (state.kind() == CodexSnapshot::WindowState::Kind::current && codex.burnPctPerHour > 0 &&
        std::isfinite(codex.burnPctPerHour)) {
        session.burn = tx::burnRate(aiOneDecimalText(codex.burnPctPerHour));
        // The limit itself is not a warning: 12 stays in the quiet colour, 12.1 warns.
        session.burnColor = codex.burnPctPerHour > burnWarning ? AIColor::warn : AIColor::sub;
    }
    session.meter = AIMeter{meterPct(codex.sessionPct), levelColor(codex.sessionPct)};
    // Pace is worked out just for a window that has not reset; without a result the field stays
    // empty and the tab hides the line.
    if (!sessionPassed) {
        if (const auto pace = AICalc::sessionPaceText(codex.sessionResetAt, now, codex.sessionWindowMin,
                                                      codex.sessionPct, codex.burnPctPerHour)) {
            session.pace = pace->text;
            session.paceColor = pace->warning ? AIColor::warn : AIColor::good;
        }
    }
    model.session = session;

    // A short session window gets a weekly card even without a weekly limit, showing the
    // not-available text, an empty meter and no figure. The card is left out when the first window
    // is itself weekly and there is no separate limit.
    if (codex.hasWeeklyLimit || codex.sessionWindowMin < weeklyMinutes) {
        AIWeeklyCard weekly;
        weekly.title = tx::weeklyRowTitle();
        weekly.resetText = codex.hasWeeklyLimit ? aiResetText(codex.weeklyResetAt, now) : aitexts::notAvailable();
        weekly.meter = AIMeter{codex.hasWeeklyLimit ? meterPct(codex.weeklyPct) : 0, levelColor(codex.weeklyPct)};
        weekly.figure = codex.hasWeeklyLimit ? aiPercentText(codex.weeklyPct) : noValueText();
        weekly.dimmed = passed(codex.weeklyResetAt, now);
        model.weekly = weekly;
    }
}

// Serves both snapshot types through their like-named fields. The order of tokens, cost and cache
// hit must match the tiles built in AILimitsTab, which pairs them by index.
template <class Snapshot>
std::vector<AITile> todayTiles(const Snapshot& snapshot, bool cacheHitKnown) {
    std::vector<AITile> tiles;
    tiles.push_back({tx::tokensTile(), AICalc::tokenCountText(snapshot.tokensToday), tx::todaySub(), {}, {}});
    // The cost tile starts out as unavailable, with a spoken text of its own, and is overwritten
    // once a cost is known.
    AITile cost{tx::estCostTile(), noValueText(), tx::todaySub(), tx::estCostUnavailableHelp(), tx::costUnavailable()};
    if (snapshot.costTodayAvailable) {
        cost.value = aiMoneyText(2, snapshot.costToday);
        cost.help = snapshot.unpricedToday ? tx::estCostHelpUnpriced() : tx::estCostHelp();
        cost.accessibleValue = cost.value;
    }
    tiles.push_back(cost);
    tiles.push_back({tx::cacheHitTile(), cacheHitKnown ? aiPercentText(snapshot.cacheHitPct) : noValueText(),
                     tx::todaySub(), {}, {}});
    for (AITile& tile : tiles) {
        // Tiles without a spoken text take their visible value. The unavailable cost already has
        // one, so its dash is not copied over it.
        if (tile.accessibleValue.isEmpty()) {
            tile.accessibleValue = tile.value;
        }
    }
    return tiles;
}

// Appends to three lists in step, so index i means the same model in the legend rows, shares and
// colours. The shares stay unrounded for the bar, while the row shows the rounded text.
void addModels(AILimitsModel& model, const std::vector<ModelUsage>& models) {
    for (const ModelUsage& usage : models) {
        const AIColor color = modelRoleColor(usage.colorRole);
        model.models.push_back({usage.name, AICalc::tokenCountText(usage.tokens), aiPercentText(usage.pct), color});
        model.modelShares.push_back(usage.pct);
        model.modelColors.push_back(color);
    }
}

std::optional<AIActivity> activity(std::vector<double> samples, double scale, std::optional<int> slotCount) {
    // Fewer than two samples give no activity, which hides the card.
    if (samples.size() < 2) {
        return std::nullopt;
    }
    return AIActivity{std::move(samples), scale, slotCount};
}

} // namespace

AILimitsModel buildAILimitsModel(const AIPanelInputs& inputs) {
    AILimitsModel model;
    const bool claude = inputs.module == ModuleID::cc;
    model.loading = claude ? !inputs.claude.scanComplete : !inputs.codex.scanComplete;
    if (claude) {
        if (!model.loading) {
            model.topNotice = tx::claudeNoPlanLimits();
        }
    } else if (!model.loading) {
        // Without a usage reading a notice replaces the limit cards, but the tasks, models and
        // tiles further down are still filled.
        if (!inputs.codex.usageAvailable) {
            model.topNotice = tx::codexNoReading();
        } else {
            addCodexCards(model, inputs.codex, inputs.now);
        }
    }
    if (model.loading) {
        model.loadingNotice = claude ? tx::claudeLoading() : tx::codexLoading();
        // Leaving here keeps the lists and tiles empty, and the tab hides the tile row while
        // loading is set.
        return model;
    }

    if (claude) {
        const ClaudeSnapshot& snapshot = inputs.claude;
        for (const NamedValue& project : snapshot.projects) {
            model.projects.push_back({project.name, aiProjectShare(project.detail), AICalc::tokenCountText(project.value)});
        }
        addModels(model, snapshot.models);
        model.tiles = todayTiles(snapshot, true);
        std::vector<double> samples = lastValues(snapshot.sessionActivity, sessionSamples);
        // The scale starts at 1, so an all-zero series never gives a scale of zero. Samples 3, 8
        // and NaN give 8; samples 0.2 and 0.4 give 1.
        double scale = 1;
        for (double value : samples) {
            if (std::isfinite(value)) {
                scale = std::max(scale, value);
            }
        }
        model.activity = activity(std::move(samples), scale, std::nullopt);
    } else {
        const CodexSnapshot& snapshot = inputs.codex;
        for (const CodexTask& task : snapshot.tasks) {
            model.tasks.push_back({task.name, task.status, statusText(task.status), taskStatusColor(task.status),
                                   task.duration.isEmpty() ? noValueText() : task.duration});
        }
        addModels(model, snapshot.models);
        model.tiles = todayTiles(snapshot, snapshot.cacheHitAvailable);
        // Codex activity uses a fixed scale of 100 and a slot count, where Claude's scale follows
        // its highest sample.
        model.activity = activity(lastValues(inputs.cxWeek, activitySlots), 100, activitySlots);
    }
    return model;
}

} // namespace kestrevane
