#pragma once
// The last block of the General tab: the "World clocks" row with Reset and Add City…, one row per
// chosen city with its zone label and a remove button, and the search popover that adds cities.
#include "settings/WorldClockSource.h"
#include "theme/ViewEnvironment.h"

#include <QAbstractButton>
#include <QFrame>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace kestrevane {

class AppState;
class FocusRing;
namespace settings {
class PillButton;
class SettingRow;
} // namespace settings

// The search popover: a field over the matches; a click on a match or Return adds it.
class WorldClockSearchPanel : public QFrame, public EnvironmentAware {
    Q_OBJECT
public:
    WorldClockSearchPanel(const ViewEnvironment& environment, QWidget* parent = nullptr);
    void setEnvironment(const ViewEnvironment& environment) override;
    void showMatches(const std::vector<WorldClockCity>& matches, const std::function<QString(const QString&)>& zoneLabel);
    QLineEdit* field() const { return field_; }
    // The match buttons, in order.
    QList<QAbstractButton*> matchButtons() const;
    // The list of matches, named, one Tab stop: Tab reaches its current match (the first, until
    // Up or Down picks another), Up and Down walk the matches, Return or Space adds the one walked to.
    QWidget* matchList() const { return scroll_; }

signals:
    void picked(const WorldClockCity& city);
    void submitted();
    void dismissed();

protected:
    // The popover closes when its window is left (a click elsewhere) and on Escape.
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The match that is the list's Tab stop; the others take the focus only from Up, Down or a click.
    void makeCurrent(QAbstractButton* match, bool focus);

    ViewEnvironment environment_;
    QLineEdit* field_;
    QWidget* list_;
    QVBoxLayout* listColumn_;
    QWidget* scroll_;
    QLabel* empty_;
    FocusRing* focusRing_;
};

class WorldClocksEditor : public QWidget, public EnvironmentAware {
    Q_OBJECT
public:
    WorldClocksEditor(AppState& state, WorldClockSource catalogue, const ViewEnvironment& environment,
                      QWidget* parent = nullptr);

    void setEnvironment(const ViewEnvironment& environment) override;

    // The actions of the block.
    void reset();
    void startAdding();
    void add(const WorldClockCity& city);
    void addFirstMatch();
    void remove(const WorldClockCity& city);
    // The matches for the current query.
    std::vector<WorldClockCity> matches() const;

    bool isAdding() const { return adding_; }
    const QString& query() const { return query_; }
    void setQuery(const QString& query);
    settings::SettingRow* headerRow() const { return header_; }
    settings::PillButton* resetButton() const { return reset_; }
    settings::PillButton* addButton() const { return add_; }
    WorldClockSearchPanel* searchPanel() const { return panel_; }
    // The city rows' names, in order.
    QStringList cityNames() const;

private:
    void refresh();
    void refreshMatches();
    void setAdding(bool adding);

    AppState& state_;
    WorldClockSource catalogue_;
    ViewEnvironment environment_;
    settings::SettingRow* header_;
    settings::PillButton* reset_;
    settings::PillButton* add_;
    QVBoxLayout* rows_;
    QPointer<WorldClockSearchPanel> panel_;
    bool adding_ = false;
    QString query_;
};

}  // namespace kestrevane
