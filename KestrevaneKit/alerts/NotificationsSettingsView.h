#pragma once
// The alert settings page (the Settings window's Notifications tab hosts it): the master switch,
// the repeat cooldown and quiet hours, one card per alert rule (on or off, threshold, how long
// the condition must last), the alerts raised since launch, each opening what it was about, and
// "Send test". The page keeps nothing of its own: every control writes the alert settings into
// the state's preferences at once (the state then saves state.json), and the page follows the
// preferences and the alert log as they change.
//
//     auto* page = new NotificationsSettingsView(appState, environment, [&delegate] { delegate.sendTestAlert(); }, parent);
//
// `environment` gives the theme and fonts, as for the other views; setEnvironment changes them.
// The page is as tall as its content at the width it is given: host it in a scroll area.
#include "core/NotificationKind.h"
#include "theme/ViewEnvironment.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kestrevane {

class AlertLogRow;
class AppState;
class ThresholdStepper;
class ToggleSwitch;

class NotificationsSettingsView : public QWidget, public EnvironmentAware {
    Q_OBJECT
public:
    // `onSendTest` runs when "Send test" is pressed (the application posts the test alert).
    NotificationsSettingsView(AppState& appState, const ViewEnvironment& environment, std::function<void()> onSendTest,
                              QWidget* parent = nullptr);
    ~NotificationsSettingsView() override;

    void setEnvironment(const ViewEnvironment& environment) override;

    // The kinds that have a rule card, in page order (every kind but Claude usage limits).
    static std::vector<NotificationKind> cardKinds();

    // The controls, for tests.
    struct RuleCard {
        QWidget* card = nullptr;
        QCheckBox* enabled = nullptr;
        QWidget* details = nullptr; // threshold row, duration picker and note; shown while enabled
        QLabel* comparison = nullptr;
        ThresholdStepper* threshold = nullptr;
        QComboBox* duration = nullptr;
        QLabel* note = nullptr;
    };
    ToggleSwitch* masterSwitch() const { return master_; }
    QComboBox* cooldownPicker() const { return cooldown_; }
    QCheckBox* quietHoursBox() const { return quiet_; }
    QWidget* quietHoursRow() const { return quietRow_; }
    QComboBox* quietFromPicker() const { return quietFrom_; }
    QComboBox* quietUntilPicker() const { return quietUntil_; }
    const RuleCard& ruleCard(NotificationKind kind) const { return cards_.at(kind); }
    QPushButton* sendTestButton() const { return sendTest_; }
    QLabel* emptyLogLabel() const { return emptyLog_; }
    std::vector<AlertLogRow*> logRows() const { return logRows_; }

private:
    void build();
    QWidget* makeRuleCard(NotificationKind kind);
    void applyLook();
    void syncSettings();
    void syncLog();

    QPointer<AppState> appState_;
    ViewEnvironment environment_;
    std::function<void()> onSendTest_;
    QVBoxLayout* layout_ = nullptr;
    ToggleSwitch* master_ = nullptr;
    QComboBox* cooldown_ = nullptr;
    QCheckBox* quiet_ = nullptr;
    QWidget* quietRow_ = nullptr;
    QLabel* quietNote_ = nullptr;
    QComboBox* quietFrom_ = nullptr;
    QComboBox* quietUntil_ = nullptr;
    std::map<NotificationKind, RuleCard> cards_;
    QPushButton* sendTest_ = nullptr;
    QLabel* emptyLog_ = nullptr;
    QVBoxLayout* logLayout_ = nullptr;
    std::vector<AlertLogRow*> logRows_;
    std::vector<QWidget*> tiles_; // the rounded cards
    bool syncing_ = false;        // the controls are being set from the settings
    // Texts and their look: the font size, weight and whether they are secondary.
    struct Styled {
        QPointer<QWidget> widget;
        double size = 12;
        QFont::Weight weight = QFont::Normal;
        bool secondary = false;
    };
    std::vector<Styled> styled_;
};

} // namespace kestrevane
