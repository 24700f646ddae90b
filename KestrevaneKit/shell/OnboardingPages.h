#pragma once
// The four onboarding pages: welcome, permissions (calendar access, Now Playing), AI usage stays
// local (which tool folders exist), and all set (tips, the narrow-screen hint, Open Settings).
#include "theme/ViewEnvironment.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace kestrevane {

class AppState;
class AppIconView;
class Dot;
class PillButton;
class SymbolView;

struct PillStyle;
// The label of every onboarding button: compact or regular, primary (accent fill) or not (tile).
PillStyle onboardingButtonStyle(const ViewEnvironment& environment, bool compact, bool primary);

class OnboardingPage : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void setEnvironment(const ViewEnvironment& environment) = 0;
    // Re-evaluates what the page shows (called each time the page comes on screen).
    virtual void refresh() {}
};

class WelcomePage : public OnboardingPage {
    Q_OBJECT
public:
    explicit WelcomePage(QWidget* parent = nullptr);
    void setEnvironment(const ViewEnvironment& environment) override;

private:
    AppIconView* icon_;
    QLabel* title_;
    QLabel* body_;
};

// A card: a row on the tile colour, rounded 10, padded 12.
class OnboardingCard : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingCard(QWidget* parent = nullptr);
    void setFill(const QColor& fill);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_;
};

class PermissionsPage : public OnboardingPage {
    Q_OBJECT
public:
    PermissionsPage(AppState& state, std::function<void()> onGrantCalendar, QWidget* parent = nullptr);
    void setEnvironment(const ViewEnvironment& environment) override;
    void refresh() override;

    PillButton* grantButton() const { return grant_; }
    QWidget* spinner() const { return spinner_; }
    QLabel* calendarMessage() const { return message_; }
    QLabel* nowPlayingNote() const { return playingNote_; }

private:
    AppState& state_;
    ViewEnvironment environment_;
    QLabel* title_;
    QLabel* subtitle_;
    OnboardingCard* calendarCard_;
    SymbolView* calendarSymbol_;
    QLabel* calendarTitle_;
    QLabel* calendarDetail_;
    QWidget* spinner_;
    PillButton* grant_;
    QLabel* message_;
    OnboardingCard* playingCard_;
    SymbolView* playingSymbol_;
    QLabel* playingTitle_;
    QLabel* playingDetail_;
    QLabel* playingNote_;
    // Grant asked for the folder: once the request is over, the keyboard comes back to it.
    bool returnFocus_ = false;
    bool wasBusy_ = false;
};

class AIUsagePage : public OnboardingPage {
    Q_OBJECT
public:
    explicit AIUsagePage(QWidget* parent = nullptr);
    void setEnvironment(const ViewEnvironment& environment) override;
    void refresh() override;

    QLabel* claudeDetail() const { return rows_[0].detail; }
    QLabel* codexDetail() const { return rows_[1].detail; }
    bool claudeDetected() const { return rows_[0].detected; }
    bool codexDetected() const { return rows_[1].detected; }

private:
    struct Row {
        OnboardingCard* card = nullptr;
        Dot* dot = nullptr;
        QLabel* title = nullptr;
        QLabel* detail = nullptr;
        QString folder;
        bool detected = false;
    };
    void style(Row& row);

    ViewEnvironment environment_;
    QLabel* title_;
    Row rows_[2];
    QLabel* footnote_;
};

class AllSetPage : public OnboardingPage {
    Q_OBJECT
public:
    AllSetPage(AppState& state, std::function<void()> onOpenSettings, QWidget* parent = nullptr);
    void setEnvironment(const ViewEnvironment& environment) override;
    void refresh() override;

    QLabel* hint() const { return hint_; }
    PillButton* openSettingsButton() const { return openSettings_; }

private:
    AppState& state_;
    SymbolView* check_;
    QLabel* title_;
    QLabel* body_;
    QLabel* hint_;
    PillButton* openSettings_;
};

}  // namespace kestrevane
