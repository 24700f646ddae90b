#pragma once
// The limits tab: the plan-limits or no-reading notice, the Codex limit cards (session and weekly
// meters with resets, burn rate and pace), then today's projects or tasks, the model split,
// today's tiles and the activity sparkline.
#include "ai/panels/AIPanelModel.h"
#include "ai/panels/AIViewParts.h"

#include <vector>

namespace kestrevane {

class AIStackedBar;
class AIProjectRowView;
class AITaskRowView;
class AILegendRowView;
class MeterBar;
class StatTile;

// The activity sparkline on its tile, 40 high.
class AIActivityCard : public AIView {
    Q_OBJECT
public:
    AIActivityCard(const ViewEnvironment& environment, QWidget* parent);
    void setActivity(const AIActivity& activity);
    const AIActivity& activity() const { return activity_; }
    QSize sizeHint() const override { return {240, 40}; }
    QSize minimumSizeHint() const override { return {0, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AIActivity activity_;
};

class AILimitsTab : public AIView {
    Q_OBJECT
public:
    AILimitsTab(const ViewEnvironment& environment, QWidget* parent);
    void setModel(const AILimitsModel& model);

    // The parts, for a look from outside.
    AINoticeCard* loadingNotice() const { return loading_; }
    AICard* sessionCard() const { return sessionCard_; }
    const std::vector<StatTile*>& tiles() const { return tiles_; }

private:
    void setCards(const AILimitsModel& model);

    AIColumn* column_;
    AINoticeCard* topNotice_;
    AITextBlock* staleBanner_;
    AITextBlock* resetBanner_;
    AICard* sessionCard_;
    AITextRow* sessionTitle_;
    AITextRow* sessionFigure_;
    MeterBar* sessionMeter_;
    AITextBlock* pace_;
    AICard* weeklyCard_;
    AITextRow* weeklyTitle_;
    MeterBar* weeklyMeter_;
    AITextRow* weeklyFigure_;
    AINoticeCard* loading_;
    QWidget* projects_;
    QVBoxLayout* projectRows_;
    std::vector<AIProjectRowView*> projectViews_;
    QWidget* tasks_;
    QVBoxLayout* taskRows_;
    std::vector<AITaskRowView*> taskViews_;
    QWidget* modelSplit_;
    AIStackedBar* stackedBar_;
    QVBoxLayout* legendRows_;
    std::vector<AILegendRowView*> legendViews_;
    QWidget* tilesRow_;
    std::vector<StatTile*> tiles_;
    AIActivityCard* activity_;
    std::vector<AIColor> meterColors_;  // session, weekly
};

} // namespace kestrevane
