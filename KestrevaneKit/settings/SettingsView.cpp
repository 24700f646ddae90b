/*
 * Builds the Settings content: a fixed-width rail of tabs beside one page at a time. tab_ records
 * the current tab; clicks, toggles, requests from AppState and restored state go through
 * selectTab, which has showPage replace the page and syncRail update the rail. A page is built
 * when its tab is chosen and discarded on the next change, so anything held only in its widgets is
 * lost. rail_ follows the order of allSettingsTabs, and lookups by index depend on that.
 */
#include "settings/SettingsView.h"

#include "core/AppState.h"
#include "editor/MenuBarEditor.h"
#include "settings/AIAccountsTab.h"
#include "settings/AdvancedMonitoringSettings.h"
#include "settings/NotificationsTab.h"
#include "settings/SettingsRules.h"
#include "settings/SettingsSharedViews.h"
#include "settings/SettingsTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace kestrevane {

SettingsView::SettingsView(MetricStore& store, AppState& state, SettingsInputs inputs,
                           const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent), store_(store), state_(state), inputs_(std::move(inputs)), environment_(environment) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    railColumn_ = new QWidget(this);
    railColumn_->setFixedWidth(railWidth);
    railColumn_->setAccessibleName(settingstexts::settingsTabs());
    auto* rail = new QVBoxLayout(railColumn_);
    rail->setContentsMargins(8, 10, 8, 10);
    rail->setSpacing(2);
    for (SettingsTab tab : allSettingsTabs) {
        auto* entry = new settings::RailTab(railTitle(tab), dotColor(tab, environment.theme.accent), environment,
                                            railColumn_);
        // A click reports `clicked`; a screen reader's toggle reports `toggled`.
        connect(entry, &QAbstractButton::clicked, this, [this, tab] { selectTab(tab); });
        // syncRail also changes the checked state, which can emit this signal; syncingRail_ keeps
        // that from leading back into selectTab.
        connect(entry, &QAbstractButton::toggled, this, [this, tab](bool on) {
            if (on && !syncingRail_) {
                selectTab(tab);
            }
        });
        rail->addWidget(entry);
        rail_.push_back(entry);
    }
    rail->addStretch(1);
    footer_ = settings::makeLabel(versionLabel(), railColumn_);
    footer_->setContentsMargins(9, 0, 9, 4);
    rail->addWidget(footer_);
    row->addWidget(railColumn_);

    pageHolder_ = new QVBoxLayout;
    pageHolder_->setContentsMargins(0, 0, 0, 0);
    row->addLayout(pageHolder_, 1);

    // A request made before the view existed is applied now; later ones as they are made.
    tabRequestedAtBuild_ = state_.requestedSettingsTab().has_value();
    tab_ = applyRequestedTab(state_, tab_);
    connect(&state_, &AppState::requestedSettingsTabChanged, this, &SettingsView::applyRequest);
    // No page exists yet, so this styles only the rail and footer; showPage then builds the page
    // from the stored environment_.
    setEnvironment(environment);
    showPage();
}

QString SettingsView::versionLabel() const {
    return settingsVersionLabel(inputs_.applicationVersionLabel, inputs_.bundle ? *inputs_.bundle : BundleInfo::main());
}

settings::RailTab* SettingsView::railTab(SettingsTab tab) const {
    // The enum value serves as the index: notifications is 2, the third entry. Reordering the enum
    // without allSettingsTabs would return the wrong entry.
    return rail_.at(static_cast<std::size_t>(tab));
}

void SettingsView::setEnvironment(const ViewEnvironment& environment) {
    environment_ = environment;
    for (std::size_t i = 0; i < rail_.size(); ++i) {
        rail_[i]->setEnvironment(environment);
        rail_[i]->setDot(dotColor(allSettingsTabs[i], environment.theme.accent));
    }
    settings::styleLabel(footer_, environment.fonts.label(10), settings::faded(environment.theme.sub, 0.65));
    if (page_) {
        propagateEnvironment(page_, environment);
    }
    update();
}

void SettingsView::selectTab(SettingsTab tab) {
    // Choosing the current tab again keeps its page, and with it the scroll position.
    if (tab != tab_ || !page_) {
        tab_ = tab;
        showPage();
    }
    syncRail();
}

void SettingsView::syncRail() {
    syncingRail_ = true;
    for (std::size_t i = 0; i < rail_.size(); ++i) {
        // RailTab leaves nextCheckState empty, so a click alone does not check an entry; this loop
        // does.
        rail_[i]->setSelected(allSettingsTabs[i] == tab_);
    }
    syncingRail_ = false;
}

void SettingsView::applyRequest() {
    const SettingsTab next = applyRequestedTab(state_, tab_);
    if (next != tab_) {
        selectTab(next);
    }
}

void SettingsView::showPage() {
    syncRail();
    if (page_) {
        pageHolder_->removeWidget(page_);
        page_->hide();
        // Deletion waits for the event loop because the change may have started in a signal from a
        // widget on this page.
        page_->deleteLater();
    }
    page_ = makePage(tab_);
    pageHolder_->addWidget(page_);
    page_->show();
}

QWidget* SettingsView::makePage(SettingsTab tab) {
    switch (tab) {
    case SettingsTab::general:
        return new GeneralTab(state_, inputs_.loginItem, inputs_.worldClocks, environment_, this);
    case SettingsTab::menuBar: {
        auto* editor = new MenuBarEditor(store_, state_, this);
        editor->setEnvironment(environment_);
        return editor;
    }
    case SettingsTab::notifications: return new NotificationsTab(state_, inputs_.onSendTest, environment_, this);
    case SettingsTab::aiAccounts:
        return new AIAccountsTab(store_, state_, inputs_.onExternalAccessChanged, environment_, this);
    case SettingsTab::advanced:
        return new AdvancedMonitoringSettings(state_, inputs_.helperDownloadAvailable, inputs_.onCheckHelper,
                                              inputs_.onOpenHelperDownload, environment_, this);
    }
    return new QWidget(this);
}

namespace {

struct SettingsViewKept {
    SettingsTab tab = SettingsTab::general;
    int pageScroll = 0;
};

}  // namespace

QScrollBar* SettingsView::pageScrollBar() const {
    // Takes the first scroll area found at any depth; a page without one gives null, and its
    // offset is kept as 0.
    auto* area = page_ ? page_->findChild<QScrollArea*>() : nullptr;
    return area != nullptr ? area->verticalScrollBar() : nullptr;
}

std::any SettingsView::keptViewState() const {
    const QScrollBar* bar = pageScrollBar();
    return SettingsViewKept{tab_, bar != nullptr ? bar->value() : 0};
}

void SettingsView::restoreViewState(const std::any& kept) {
    const auto* state = std::any_cast<SettingsViewKept>(&kept);
    // The pointer form of any_cast gives null for an empty or foreign value instead of throwing. A
    // tab requested before the view was built wins over the kept one.
    if (state == nullptr || tabRequestedAtBuild_) {
        return;
    }
    selectTab(state->tab);
    // The new page may not be laid out yet, and a scroll bar clamps to its range: 240 set on a
    // range of 0 to 0 would become 0. showEvent applies the offset.
    pendingScroll_ = state->pageScroll;
}

void SettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (pendingScroll_) {
        if (QScrollBar* bar = pageScrollBar()) {
            bar->setValue(*pendingScroll_);
        }
        // Cleared after one use, so later shows leave the user's own scrolling alone.
        pendingScroll_.reset();
    }
}

void SettingsView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The divider between the rail and the page.
    painter.fillRect(QRectF(railWidth - 1, 0, 1, height()), environment_.theme.hair);
}

}  // namespace kestrevane
