/*
 * Gives the alert tests one object that wires state, store, notifier and rules together and lets a
 * test script the passage of time. A test turns a rule on through the preferences, puts readings
 * in the store, then ticks; a tick moves both clocks, hands them to the store and runs the rules
 * over it. Alerts that fire are read back from the state. A reading has no effect until the next
 * tick, and settings must be in place before the tick that should obey them.
 */
#pragma once
// A state, a store, a notifier on hand-driven timers and the rules, with helpers that set the
// store's readings and tick it at a given wall time and monotonic time.
#include "alerts/NotificationRules.h"
#include "alerts/Notifier.h"
#include "core/AppState.h"
#include "core/MetricStore.h"
#include "shell/FakeDelayedCalls.h"

#include <QDateTime>
#include <QTimeZone>

#include <memory>

namespace alertstest {

// 2026-03-10 12:00:00 UTC.
inline double noonMarch10() {
    return kestrevane::Date::fromQDateTime(QDateTime(QDate(2026, 3, 10), QTime(12, 0), QTimeZone::utc()))
        .secondsSinceReference;
}

inline kestrevane::Notifier::Timers timersOf(shelltest::FakeDelayedCalls& calls) {
    return kestrevane::Notifier::Timers{
        [&calls](double seconds, std::function<void()> work) { return calls.after(seconds, std::move(work)); },
        [&calls](std::uint64_t handle) { calls.cancel(handle); }};
}

struct AlertsFixture {
    // state and calls are declared before notifier, and notifier before rules, because the later
    // members are built on references to the earlier ones; reverse destruction then takes the
    // users down first.
    kestrevane::AppState state{false};
    kestrevane::MetricStore store{kestrevane::Date{noonMarch10()}, nullptr};
    shelltest::FakeDelayedCalls calls;
    kestrevane::Notifier notifier{state, timersOf(calls)};
    kestrevane::NotificationRules rules{state, notifier, [] { return QTimeZone::utc(); }};
    double wall = noonMarch10();
    double mono = 1000;

    // Master switch on, cooldown 30, and the one rule given (others off).
    void enable(kestrevane::NotificationKind kind, double threshold, double duration, qint64 cooldown = 30) {
        state.modifyPrefs([&](kestrevane::Prefs& prefs) {
            // Starts from fresh settings, so the result of an earlier enable or editSettings is
            // lost; call editSettings after it.
            kestrevane::NotificationSettings settings;
            settings.enabled = true;
            settings.cooldownMinutes = cooldown;
            settings.rules[kestrevane::rawValue(kind)] = {true, threshold, duration};
            prefs.notificationSettings = settings;
        });
    }
    void editSettings(const std::function<void(kestrevane::NotificationSettings&)>& edit) {
        state.modifyPrefs([&](kestrevane::Prefs& prefs) {
            kestrevane::NotificationSettings settings = prefs.effectiveNotificationSettings();
            edit(settings);
            prefs.notificationSettings = settings;
        });
    }
    void setCPU(std::optional<double> value) {
        kestrevane::CPUSnapshot cpu;
        // Only an empty optional marks the reading unavailable. A NaN or an infinity goes in as an
        // available one, which lets tests feed it to the rules.
        cpu.usageAvailable = value.has_value();
        cpu.total = value.value_or(0);
        store.setCpu(cpu);
    }
    // Advances both clocks by `seconds` and evaluates.
    void tickAfter(double seconds) {
        wall += seconds;
        mono += seconds;
        evaluate();
    }
    void evaluate() {
        store.setNow(kestrevane::Date{wall});
        store.setMonotonicNow(mono);
        rules.evaluate(store);
    }
    std::size_t fired() const { return state.alertLog().size(); }
    QString lastTitle() const { return state.alertLog().empty() ? QString() : state.alertLog().front().title; }
    QString lastBody() const { return state.notifications().empty() ? QString() : state.notifications().back().body; }
};

} // namespace alertstest
