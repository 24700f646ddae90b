#pragma once
// The dashboard: the header, a grid of twelve cards (four rows of three) and a hint. Each card
// opens its module's panel; the cards follow every change of the store and the state, refreshed
// once per event-loop turn while the dashboard is shown (hidden, it catches up once when measured
// or shown again).
#include "core/ModuleID.h"
#include "panels/CoalescedRefresh.h"
#include "theme/ViewEnvironment.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace kestrevane {

class AppState;
class DashCard;
class DashboardHeader;
class MetricStore;

class DashboardPanel : public QWidget {
    Q_OBJECT
public:
    DashboardPanel(MetricStore& store, AppState& state, const ViewEnvironment& environment,
                   std::function<void(ModuleID)> onCardTap, QWidget* parent = nullptr);

    // Rebuilds every card from the store and the state now.
    void refresh();
    // Refreshes now if the store or the state changed while the dashboard was hidden.
    void catchUp() { refreshLater_.catchUp(); }

    const std::vector<DashCard*>& cards() const { return cards_; }
    DashboardHeader* header() const { return header_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    MetricStore& store_;
    AppState& state_;
    ViewEnvironment environment_;
    std::function<void(ModuleID)> onCardTap_;
    DashboardHeader* header_;
    std::vector<DashCard*> cards_;
    CoalescedRefresh refreshLater_{this, [this] { refresh(); }};
};

} // namespace kestrevane
