#pragma once
// The AI Accounts page: one card per local usage reader (Claude Code, Codex) with its plan, its
// status line, the monthly budget and the poll interval, and a footnote. It keeps no state: it
// follows the store and the state and writes the four preferences.
#include "settings/SettingsCard.h"
#include "theme/ViewEnvironment.h"

#include <QLocale>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;

namespace kestrevane {

class AppState;
class Chip;
class Dot;
class MetricStore;
class SegmentedControl;
enum class ExternalResourceKind;

// "$" and a borderless field showing the budget in the locale's number format; committing a text
// (Return, or leaving the field) stores it clamped, and text that doesn't parse changes nothing.
class BudgetField : public settings::SettingsCard, public EnvironmentAware {
    Q_OBJECT
public:
    BudgetField(const QString& accessibleLabel, const ViewEnvironment& environment, QWidget* parent = nullptr);
    void setEnvironment(const ViewEnvironment& environment) override;
    // Shows `value` unless the user is typing in the field.
    void showValue(double value);
    // Parses the field's text; on success `committed` carries the clamped value. The field then
    // shows the stored value again.
    void commit();
    void setLocale(const QLocale& locale);
    QLineEdit* field() const { return field_; }

signals:
    void committed(double value);

private:
    ViewEnvironment environment_;
    QLabel* prefix_;
    QLineEdit* field_;
    double shown_ = 0;
};

class AIAccountCard : public settings::SettingsCard, public EnvironmentAware {
    Q_OBJECT
public:
    enum class Reader { claude, codex };
    AIAccountCard(Reader reader, MetricStore& store, AppState& state, const ViewEnvironment& environment,
                  QWidget* parent = nullptr);
    void setEnvironment(const ViewEnvironment& environment) override;
    void refresh();

    BudgetField* budget() const { return budget_; }
    SegmentedControl* pollInterval() const { return poll_; }
    QLabel* statusLabel() const { return status_; }
    bool statusOk() const { return ok_; }
    Chip* planChip() const { return chip_; }

private:
    void restyle();

    Reader reader_;
    MetricStore& store_;
    AppState& state_;
    ViewEnvironment environment_;
    QWidget* glyph_;
    QLabel* title_;
    QLabel* subtitle_;
    Chip* chip_ = nullptr;
    QString chipText_;
    Dot* dot_;
    QLabel* status_;
    bool ok_ = false;
    QLabel* budgetLabel_;
    BudgetField* budget_;
    QLabel* pollLabel_;
    SegmentedControl* poll_;
    QWidget* header_;
};

class AIAccountsTab : public QWidget, public EnvironmentAware {
    Q_OBJECT
public:
    AIAccountsTab(MetricStore& store, AppState& state, std::function<void(ExternalResourceKind)> onAccessChanged,
                  const ViewEnvironment& environment, QWidget* parent = nullptr);
    void setEnvironment(const ViewEnvironment& environment) override;

    AIAccountCard* claudeCard() const { return claude_; }
    AIAccountCard* codexCard() const { return codex_; }

private:
    std::function<void(ExternalResourceKind)> onAccessChanged_; // handed in; nothing here calls it
    AIAccountCard* claude_;
    AIAccountCard* codex_;
    QLabel* footnote_;
};

}  // namespace kestrevane
