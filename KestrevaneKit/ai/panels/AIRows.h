#pragma once
// The rows of the AI panels: today's projects, Codex tasks, the model legend, the insights and
// the usage rows of the depth view. Each row is read by a screen reader as one element.
#include "ai/panels/AIDepthContent.h"
#include "ai/panels/AIPanelModel.h"
#include "ai/panels/AIViewParts.h"

namespace kestrevane {

class AIStatusDot;
class MeterBar;

// Name (middle-elided) · share meter 70 wide · token count.
class AIProjectRowView : public AIView {
    Q_OBJECT
public:
    AIProjectRowView(const ViewEnvironment& environment, QWidget* parent);
    void setRow(const AIProjectRow& row);
    void setEnvironment(const ViewEnvironment& environment) override;
    MeterBar* meter() const { return meter_; }

private:
    AITextRow* name_;
    MeterBar* meter_;
    AITextRow* tokens_;
};

// Status dot · name · status · duration, over a hairline.
class AITaskRowView : public AIView {
    Q_OBJECT
public:
    AITaskRowView(const ViewEnvironment& environment, QWidget* parent);
    void setRow(const AITaskRow& row);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AIStatusDot* dot_;
    AITextRow* texts_;
};

// Swatch · name · token count · share.
class AILegendRowView : public AIView {
    Q_OBJECT
public:
    AILegendRowView(const ViewEnvironment& environment, QWidget* parent);
    void setRow(const AILegendRow& row);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AIColor color_ = AIColor::accent;
    AITextRow* texts_;
};

// Icon · label · value.
class AIInsightRowView : public AIView {
    Q_OBJECT
public:
    AIInsightRowView(const ViewEnvironment& environment, QWidget* parent);
    void setRow(const AICalc::InsightRow& row);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString icon_;
    AITextRow* texts_;
};

// Name · token count · cost, the one row of every figure in the depth view.
class AIUsageRowView : public AITextRow {
    Q_OBJECT
public:
    AIUsageRowView(const ViewEnvironment& environment, QWidget* parent);
    void setRow(const AIUsageRow& row);
};

} // namespace kestrevane
