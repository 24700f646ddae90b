/*
 * Turns the store's readings into alerts, one pass over the kinds per call of evaluate. Settings
 * are refreshed first, since changed rules drop their gates, and a switched-off master switch or
 * quiet hours end the pass with the gates cleared. Otherwise an enabled kind with a source yields
 * a reading, empty when there is no usable figure; consider runs it through the gate for its kind
 * and window, and fire words and posts what the gate lets through. Gates, cooldown times and
 * periods sit in separate maps under the same key, so one can be reset without the others.
 */
#include "alerts/NotificationRules.h"

#include "ai/AICalc.h"
#include "ai/AICalendar.h"
#include "alerts/AlertWording.h"
#include "alerts/Notifier.h"
#include "core/AlertTexts.h"
#include "core/AppState.h"
#include "core/MetricStore.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrevane {
namespace {

// Before three days of the month have passed the projection is the spend so far.
constexpr double projectionMinimumSeconds = 259200;

} // namespace

NotificationRules::NotificationRules(AppState& appState, Notifier& notifier, std::function<QTimeZone()> zone)
    : appState_(&appState), notifier_(notifier), zone_(std::move(zone)) {
    // This class is no QObject, so the connection has no receiver that would end it. The
    // destructor must disconnect it, or a later signal would write to a destroyed object.
    prefsWatch_ = QObject::connect(&appState, &AppState::prefsChanged, [this] { settingsStale_ = true; });
}

NotificationRules::~NotificationRules() { QObject::disconnect(prefsWatch_); }

void NotificationRules::evaluate(const MetricStore& store) {
    if (!appState_) {
        return;
    }
    const Prefs& prefs = appState_->prefs();
    // The settings are worked out again only after the preferences changed.
    if (settingsStale_ || !settings_) {
        NotificationSettings fresh = prefs.effectiveNotificationSettings();
        // A changed rule starts its gates afresh; the other settings leave them alone.
        if (settings_ && !(*settings_ == fresh)) {
            for (NotificationKind kind : allNotificationKinds) {
                if (!(settings_->rule(kind) == fresh.rule(kind))) {
                    // Matches on the kind alone, so a kind with two windows loses both its session
                    // and its weekly gate.
                    std::erase_if(gates_, [kind](const auto& entry) { return entry.first.kind == kind; });
                }
            }
        }
        settings_ = std::move(fresh);
        settingsStale_ = false;
    }
    const NotificationSettings& settings = *settings_;
    const bool quiet = settings.quietHoursEnabled && settings.isQuietHour(store.now(), zone_());
    if (!settings.enabled || quiet) {
        // A condition that outlasts the quiet hours must hold for its full duration again.
        // Cooldowns survive in lastFire_.
        gates_.clear();
        return;
    }

    for (NotificationKind kind : allNotificationKinds) {
        const NotificationRuleSettings rule = settings.rule(kind);
        if (!rule.enabled) {
            continue;
        }
        Reading reading;
        switch (kind) {
        case NotificationKind::cpu:
            if (store.cpu().usageAvailable) {
                reading.value = store.cpu().total;
            }
            break;
        case NotificationKind::gpu:
            if (store.gpu().utilAvailable) {
                reading.value = store.gpu().util;
            }
            break;
        case NotificationKind::memory:
            if (store.mem().pressureAvailable) {
                reading.value = store.mem().pressurePct;
            }
            break;
        case NotificationKind::thermal:
            if (store.sensors().cpuTempAvailable) {
                reading.value = store.sensors().cpuTempC;
            }
            break;
        case NotificationKind::network: {
            const NetSnapshot& net = store.net();
            if (net.rateValid) {
                // For 1500 KB/s down and 500 KB/s up the value is 2.0. The link goes to the busier
                // direction, and to download on a tie.
                reading.value = (net.downKBs + net.upKBs) / 1000.0;
            }
            reading.link = AlertLink::forMetric(net.downKBs < net.upKBs ? HistoryMetric::upload
                                                                         : HistoryMetric::download);
            break;
        }
        case NotificationKind::battery: {
            const BatterySnapshot& battery = store.battery();
            if (battery.present && battery.drawingFromBattery()) {
                reading.value = battery.chargePct;
            }
            break;
        }
        case NotificationKind::claudeLimit:
            // Claude Code's logs carry no rate-limit figures: nothing to watch.
            continue;
        case NotificationKind::codexLimit: {
            const CodexSnapshot& codex = store.codex();
            const bool fresh = codex.usageAvailable && !codex.stale;
            // Two windows share this kind. The session is considered here at once, the weekly one
            // goes on to the common call after the switch.
            Reading session;
            session.window = Window::session;
            session.period = codex.sessionResetAt ? std::optional<QString>(resetPeriod(*codex.sessionResetAt))
                                                  : std::nullopt;
            session.label = codexWindowLabel(codex.sessionWindowMin);
            // Once the reset time has passed, the percentage belongs to a window that is over, so
            // it is not passed on.
            if (fresh && codex.sessionResetAt && *codex.sessionResetAt > store.now()) {
                session.value = codex.sessionPct;
            }
            consider(kind, session, settings, rule, store);
            reading.window = Window::weekly;
            reading.period = codex.weeklyResetAt ? std::optional<QString>(resetPeriod(*codex.weeklyResetAt))
                                                 : std::nullopt;
            if (fresh && codex.hasWeeklyLimit && codex.weeklyResetAt && *codex.weeklyResetAt > store.now()) {
                reading.value = codex.weeklyPct;
            }
            break;
        }
        case NotificationKind::claudeBudget: {
            const ClaudeSnapshot& claude = store.claude();
            // Must come before budgetShare, which only reads the month's bounds. At a month change
            // it would otherwise find the time past the old end and give no share for that tick.
            reading.period = currentMonthPeriod(store);
            reading.value = budgetShare(claude.scanComplete && claude.costMTDAvailable, claude.costMTD,
                                        prefs.claudeMonthlyBudget, store);
            reading.link = AlertLink::costs();
            break;
        }
        case NotificationKind::codexBudget: {
            const CodexSnapshot& codex = store.codex();
            reading.period = currentMonthPeriod(store);
            reading.value = budgetShare(codex.scanComplete && codex.costMTDAvailable, codex.costMTD,
                                        prefs.codexMonthlyBudget, store);
            reading.link = AlertLink::costs();
            break;
        }
        }
        consider(kind, reading, settings, rule, store);
    }
}

std::optional<double> NotificationRules::budgetShare(bool ready, double spend, double budget,
                                                     const MetricStore& store) const {
    if (!ready || !std::isfinite(budget) || budget <= 0) {
        return std::nullopt;
    }
    // AICalc::monthProjection with the month's bounds kept until the month ends: working them out
    // reads the zone database, which costs more than the rest of the rules together.
    if (!std::isfinite(spend) || spend < 0) {
        return std::nullopt;
    }
    const double now = store.now().secondsSinceReference;
    const double length = monthEnd_ - monthStart_;
    const double elapsed = now - monthStart_;
    if (!(length > 0) || !(elapsed >= 0 && now < monthEnd_)) {
        return std::nullopt;
    }
    // Ten days into a 30-day month, 50 spent gives 50 / 864000 * 2592000 = 150, which is 75 % of a
    // budget of 200. Two days in, 20 spent stays 20, or 10 %.
    const double projected = elapsed >= projectionMinimumSeconds ? spend / elapsed * length : spend;
    return projected / budget * 100.0;
}

const QString& NotificationRules::currentMonthPeriod(const MetricStore& store) {
    const double now = store.now().secondsSinceReference;
    // The end is exclusive. A clock set back before the month's start also leads to new bounds,
    // and the initial 0 and -1 hold no time at all.
    if (!(now >= monthStart_ && now < monthEnd_)) {
        const AICalendar calendar;
        monthPeriod_ = monthPeriod(store.now(), zone_());
        monthStart_ = calendar.startOfMonth(store.now()).secondsSinceReference;
        monthEnd_ = calendar.startOfNextMonth(store.now()).secondsSinceReference;
        if (!(now >= monthStart_ && now < monthEnd_)) {
            // An end before the start fails the test above on the next call and makes budgetShare
            // return nothing meanwhile.
            monthEnd_ = monthStart_ - 1; // no usable interval: work it out again next time
        }
    }
    return monthPeriod_;
}

void NotificationRules::consider(NotificationKind kind, const Reading& reading, const NotificationSettings& settings,
                                 const NotificationRuleSettings& rule, const MetricStore& store) {
    const Key key{kind, reading.window};
    // A new period, such as the next month, starts with a fresh gate. A reading without a period
    // keeps the gate and the last known period, so the same period coming back resets nothing.
    if (reading.period) {
        auto known = periods_.find(key);
        if (known == periods_.end() || known->second != *reading.period) {
            gates_[key] = SustainedAlertGate{};
            periods_[key] = *reading.period;
        }
    }
    SustainedAlertGate& gate = gates_[key];
    // A setting of 0 counts as 1 minute and 5000 as 1440, so the cooldown lies between 60 and
    // 86400 seconds. It runs from the last alert of this key even when a new period or a changed
    // rule has just replaced the gate.
    const double cooldown = static_cast<double>(std::clamp<qint64>(settings.cooldownMinutes, 1, 1440)) * 60.0;
    if (auto last = lastFire_.find(key); last != lastFire_.end() && store.monotonicNow() - last->second < cooldown) {
        // Cooling down: follow the reading (so the latch can release) without ever firing.
        gate.reset();
        gate.update(reading.value, store.now(), rule.threshold, std::numeric_limits<double>::infinity(), kind);
        return;
    }
    // The value is dereferenced below, so update may return true only for a reading that has one.
    if (gate.update(reading.value, store.now(), rule.threshold, rule.durationSeconds, kind)) {
        gate.latched = true;
        lastFire_[key] = store.monotonicNow();
        fire(kind, reading, *reading.value, rule, store);
    }
}

void NotificationRules::fire(NotificationKind kind, const Reading& reading, double value,
                             const NotificationRuleSettings& rule, const MetricStore& store) {
    const TemperatureUnit unit = appState_->temperatureUnit();
    const QString valueText = formatValue(kind, unit, value);
    // Stays empty for the overall window. The weekly reading carries no label of its own, so it
    // gets the standard text.
    std::optional<QString> label;
    if (reading.window == Window::session) {
        label = reading.label.value_or(QString::fromUtf8(alerttexts::windowSession));
    } else if (reading.window == Window::weekly) {
        label = reading.label.value_or(QString::fromUtf8(alerttexts::windowWeekly));
    }
    const QString body = isBudget(kind) ? budgetSentence(valueText)
                                        : conditionSentence(kind, unit, rule.threshold, rule.durationSeconds);
    notifier_.post(module(kind), alertTitle(kind, label, valueText), body, store.now(),
                   isBudget(kind) ? AlertLink::costs() : reading.link);
}

} // namespace kestrevane
