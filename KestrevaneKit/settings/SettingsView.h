#pragma once
// The Settings window's body: a rail of five tabs with the version at its foot, and the selected
// tab's page beside it. Other windows ask for a tab through AppState::requestedSettingsTab; the
// view selects it and empties the request. Pages are made afresh whenever the tab changes.
#include "core/BundleInfo.h"
#include "settings/GeneralTab.h"
#include "settings/SettingsTab.h"
#include "settings/WorldClockSource.h"
#include "theme/KeepsViewState.h"
#include "theme/ViewEnvironment.h"

#include <QFuture>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QScrollBar;
class QVBoxLayout;

namespace kestrevane {

class AppState;
class MetricStore;
enum class ExternalResourceKind;
namespace settings {
class RailTab;
}

// What the window hands the view.
struct SettingsInputs {
    // Replaces the rail's footer when present; the application passes none.
    std::optional<QString> applicationVersionLabel;
    // Sends a test alert (Notifications).
    std::function<void()> onSendTest;
    // Re-checks the monitoring helper; resolves to true once the status is published (Advanced).
    std::function<QFuture<bool>()> onCheckHelper;
    // Opens the helper's download page, and whether one is configured (Advanced).
    std::function<void()> onOpenHelperDownload;
    bool helperDownloadAvailable = false;
    // A folder access changed: restart the reader of that folder (AI Accounts).
    std::function<void(ExternalResourceKind)> onExternalAccessChanged;
    // The desktop's login item (General).
    LoginItemControl loginItem;
    // The city catalogue of the world clocks (General).
    WorldClockSource worldClocks = WorldClockSource::standard();
    // Where the footer's version comes from.
    const BundleInfo* bundle = &BundleInfo::main();
};

class SettingsView : public QWidget, public EnvironmentAware, public KeepsViewState {
    Q_OBJECT
public:
    static constexpr int railWidth = 158;

    SettingsView(MetricStore& store, AppState& state, SettingsInputs inputs, const ViewEnvironment& environment,
                 QWidget* parent = nullptr);

    void setEnvironment(const ViewEnvironment& environment) override;
    // The tab and how far its page is scrolled. A tab asked for while the view was built wins.
    std::any keptViewState() const override;
    void restoreViewState(const std::any& kept) override;

    SettingsTab tab() const { return tab_; }
    // Selects a tab as its rail entry does.
    void selectTab(SettingsTab tab);
    QWidget* page() const { return page_; }
    settings::RailTab* railTab(SettingsTab tab) const;
    QString versionLabel() const;
    QLabel* footer() const { return footer_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyRequest();
    void showPage();
    void syncRail();
    QWidget* makePage(SettingsTab tab);
    QScrollBar* pageScrollBar() const;

    MetricStore& store_;
    AppState& state_;
    SettingsInputs inputs_;
    ViewEnvironment environment_;
    SettingsTab tab_ = SettingsTab::general;
    std::vector<settings::RailTab*> rail_;
    bool syncingRail_ = false;
    QWidget* railColumn_;
    QLabel* footer_;
    QVBoxLayout* pageHolder_;
    QPointer<QWidget> page_;
    bool tabRequestedAtBuild_ = false;
    std::optional<int> pendingScroll_;  // applied once the page is laid out and shown
};

}  // namespace kestrevane
