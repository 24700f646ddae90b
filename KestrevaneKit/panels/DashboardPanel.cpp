/*
 * Builds the dashboard once and then keeps it current by pushing new specs into the existing
 * cards. The constructor lays out the header, the card grid and the hint, and hooks the store's
 * and the state's change signals to a coalesced refresh. That refresh recomputes the specs and
 * hands them to the cards by position, so the list from dashboardCardSpecs has to keep its order
 * between calls.
 */
#include "panels/DashboardPanel.h"

#include "core/AppState.h"
#include "core/MetricStore.h"
#include "panels/DashCard.h"
#include "panels/DashboardCards.h"
#include "panels/DashboardHeader.h"
#include "panels/LayoutHeight.h"
#include "panels/MetricPanelParts.h"
#include "panels/PanelTexts.h"

#include <QGridLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace kestrevane {

namespace {
constexpr int columns = 3;
constexpr int gridSpacing = 8;
constexpr int gridTop = 12;
constexpr int hintTop = 9;
} // namespace

DashboardPanel::DashboardPanel(MetricStore& store, AppState& state, const ViewEnvironment& environment,
                               std::function<void(ModuleID)> onCardTap, QWidget* parent)
    : QWidget(parent), store_(store), state_(state), environment_(environment), onCardTap_(std::move(onCardTap)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new DashboardHeader(environment_, this);
    column->addWidget(header_);
    column->addSpacing(gridTop);

    // The grid has no parent here; addLayout below gives it to the column, which then owns it.
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(gridSpacing);
    grid->setVerticalSpacing(gridSpacing);
    const auto specs = dashboardCardSpecs(store_, state_, environment_.theme);
    for (std::size_t i = 0; i < specs.size(); ++i) {
        auto* card = new DashCard(specs[i], environment_, this);
        const int index = static_cast<int>(i);
        // Cards fill row by row: with three columns, index 7 lands in row 2, column 1, both
        // counted from zero.
        grid->addWidget(card, index / columns, index % columns);
        // A click opens the card's panel after the click has been handled: opening another panel
        // replaces this one, card included.
        connect(card, &QAbstractButton::clicked, this, [this, card] {
            // The callback and the module are copied into the timer's lambda, so the call does not
            // depend on this panel or the card surviving while it runs. With `this` as context, a
            // panel destroyed before the timer fires cancels the call.
            QTimer::singleShot(0, this, [open = onCardTap_, module = card->spec().module] {
                if (open) {
                    open(module);
                }
            });
        });
        cards_.push_back(card);
    }
    // Equal stretch shares spare width evenly, so a card with longer text does not widen its
    // column at its neighbours' expense.
    for (int c = 0; c < columns; ++c) {
        grid->setColumnStretch(c, 1);
    }
    column->addLayout(grid);
    column->addSpacing(hintTop);
    column->addWidget(makeSecondaryText(QString::fromUtf8(paneltexts::dashboardHint), 10.5, 1, 0, environment_, this));

    const auto later = [this] { refreshLater_.schedule(); };
    // The braced list deduces a single pointer type, so a signal can join it only if its signature
    // matches the others.
    for (auto signal : {&MetricStore::cpuChanged, &MetricStore::memChanged, &MetricStore::diskChanged,
                        &MetricStore::netChanged, &MetricStore::batteryChanged, &MetricStore::peripheralsChanged,
                        &MetricStore::sensorsChanged, &MetricStore::gpuChanged, &MetricStore::ringsChanged,
                        &MetricStore::claudeChanged, &MetricStore::codexChanged, &MetricStore::calendarChanged,
                        &MetricStore::nowPlayingChanged, &MetricStore::nowChanged}) {
        connect(&store_, signal, this, later);
    }
    connect(&state_, &AppState::prefsChanged, this, later);
}

void DashboardPanel::refresh() {
    const auto specs = dashboardCardSpecs(store_, state_, environment_.theme);
    // Cards are never added or removed here; stopping at the shorter list keeps both indexes in
    // range.
    for (std::size_t i = 0; i < specs.size() && i < cards_.size(); ++i) {
        cards_[i]->setSpec(specs[i]);
    }
}

void DashboardPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refreshLater_.catchUp();
}

int DashboardPanel::heightForWidth(int width) const { return layoutHeightForWidth(layout(), width); }

} // namespace kestrevane
