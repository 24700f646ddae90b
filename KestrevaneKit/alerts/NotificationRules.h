#pragma once
// Decides after every sampling tick whether an alert is due. For each kind the user has switched
// on it takes the current reading from the store (or the month-end projection of the AI spend
// against the monthly budget), passes it through a gate per kind and window that wants the
// condition to hold for the rule's duration, stays silent until the reading has come back past a
// hysteresis band and the repeat cooldown has passed, honours quiet hours and the master switch,
// and hands finished alerts to the notifier. Nothing of it is saved: every launch starts afresh.
//
// Sustain runs compare the ticks' wall times (a gap of more than 10 s, or the clock going back,
// restarts a run). Cooldowns compare the ticks' monotonic times, so setting the wall clock back
// never silences alerts for hours; quiet hours and calendar months read the wall clock.
#include "alerts/AlertLink.h"
#include "alerts/SustainedAlertGate.h"
#include "core/NotificationKind.h"
#include "core/NotificationSettings.h"

#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QTimeZone>

#include <functional>
#include <map>
#include <optional>

namespace kestrevane {

class AppState;
class MetricStore;
class Notifier;

class NotificationRules {
public:
    enum class Window { overall, session, weekly };

    struct Key {
        NotificationKind kind = NotificationKind::cpu;
        Window window = Window::overall;
        friend auto operator<=>(const Key&, const Key&) = default;
    };

    // `zone` gives the time zone of quiet hours and calendar months (the system's by default).
    NotificationRules(AppState& appState, Notifier& notifier,
                      std::function<QTimeZone()> zone = [] { return QTimeZone::systemTimeZone(); });
    ~NotificationRules();
    NotificationRules(const NotificationRules&) = delete;
    NotificationRules& operator=(const NotificationRules&) = delete;

    // Runs the enabled rules against the store's current readings.
    void evaluate(const MetricStore& store);

    const std::map<Key, SustainedAlertGate>& gates() const { return gates_; }

private:
    struct Reading {
        std::optional<double> value;
        Window window = Window::overall;
        std::optional<QString> period;
        std::optional<QString> label;
        AlertLink link;
    };

    void consider(NotificationKind kind, const Reading& reading, const NotificationSettings& settings,
                  const NotificationRuleSettings& rule, const MetricStore& store);
    void fire(NotificationKind kind, const Reading& reading, double value, const NotificationRuleSettings& rule,
              const MetricStore& store);
    std::optional<double> budgetShare(bool ready, double spend, double budget, const MetricStore& store) const;
    const QString& currentMonthPeriod(const MetricStore& store);

    QPointer<AppState> appState_;
    Notifier& notifier_;
    std::function<QTimeZone()> zone_;
    std::map<Key, SustainedAlertGate> gates_;
    std::map<Key, double> lastFire_; // monotonic seconds of the last alert
    std::map<Key, QString> periods_;
    // The effective settings of the preferences, made again after they change.
    std::optional<NotificationSettings> settings_;
    bool settingsStale_ = true;
    QMetaObject::Connection prefsWatch_;
    // The calendar month of the last budget evaluation (its identifier and bounds), kept while the
    // store's time stays in it. Budget shares are worked out on these bounds (read them first).
    QString monthPeriod_;
    double monthStart_ = 0;
    double monthEnd_ = -1;
};

} // namespace kestrevane
