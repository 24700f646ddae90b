#pragma once
// The costs tab: while loading its loading card; with a month-to-date cost the spend tiles, the
// unpriced note, the budget card, the daily spend chart, the usage-depth view, the insights, the
// older-sessions notice and the provenance note; without one the depth view and a note why.
#include "ai/panels/AIPanelModel.h"
#include "ai/panels/AIViewParts.h"

#include <vector>

namespace kestrevane {

class AIDailyChart;
class AIInsightRowView;
class AIUsageDepthView;
class MeterBar;
class StatTile;

// A small indeterminate progress ring; still with reduce motion.
class AISpinner : public AIView {
    Q_OBJECT
public:
    AISpinner(const ViewEnvironment& environment, QWidget* parent);
    QSize sizeHint() const override { return {12, 12}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    double angle_ = 0;
    bool started_ = false;
};

class AICostsTab : public AIView {
    Q_OBJECT
public:
    AICostsTab(const ViewEnvironment& environment, QWidget* parent);
    void setModel(const AICostsModel& model);

    const std::vector<StatTile*>& tiles() const { return tiles_; }

private:
    void setTiles(const std::vector<AITile>& tiles);

    AIColumn* column_;
    AICard* loading_;
    AITextBlock* loadingText_;
    QWidget* tilesRow_;
    std::vector<StatTile*> tiles_;
    std::vector<QString> tileLabels_;
    AINoticeCard* unpriced_;
    AICard* budget_;
    AITextRow* budgetRow_;
    MeterBar* budgetMeter_;
    AITextBlock* budgetPace_;
    QWidget* daily_;
    AIDailyChart* chart_;
    AITextRow* axis_;
    AITextBlock* leavesOut_;
    AIUsageDepthView* depth_;
    QWidget* insights_;
    AIColumn* insightRows_;
    std::vector<AIInsightRowView*> insightViews_;
    AINoticeCard* older_;
    AIInfoNote* info_;
};

} // namespace kestrevane
