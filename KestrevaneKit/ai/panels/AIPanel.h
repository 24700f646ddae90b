#pragma once
// The panel of the Claude Code (cc) and Codex (cx) items: the header with the module's glyph and
// plan, the Limits/Costs switch (one tab for both panels, kept in the state and not saved), the
// selected tab and the polling note. It reads the module's snapshot, the Codex limit ring, the
// tab, the preferences and the clock, builds the panel model from them and hands it to the tabs.
#include "ai/panels/AIPanelModel.h"
#include "ai/panels/AIViewParts.h"

#include <functional>

namespace kestrevane {

class AppState;
class MetricStore;
class AICostsTab;
class AILimitsTab;
class Chip;
class SegmentedControl;

// The glyph, the title and the plan chip.
class AIPanelHeader : public AIView {
    Q_OBJECT
public:
    AIPanelHeader(bool claude, const ViewEnvironment& environment, QWidget* parent);
    void setTexts(const QString& title, const std::optional<QString>& chip);
    void setEnvironment(const ViewEnvironment& environment) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeChip();
    bool claude_;
    QString title_;
    std::optional<QString> chip_;
    Chip* chipView_ = nullptr;
};

class AIPanel : public AIView {
    Q_OBJECT
public:
    AIPanel(ModuleID module, MetricStore& store, AppState& state, const ViewEnvironment& environment,
            std::function<void()> onChooseFolder, QWidget* parent = nullptr);

    void setEnvironment(const ViewEnvironment& environment) override;

    const AIPanelModel& model() const { return model_; }
    AIPanelHeader* header() const { return header_; }
    SegmentedControl* tabSwitch() const { return switch_; }
    // Each tab exists from the first time it is shown; nothing before.
    AILimitsTab* limitsTab() const { return limits_; }
    AICostsTab* costsTab() const { return costs_; }
    AITextBlock* pollingNote() const { return note_; }
    // Asks for the Settings window at its AI Accounts tab.
    void chooseFolder() const;
    // Called once the other tab is shown, for the panel to take that tab's size.
    void setOnTabShown(std::function<void()> onTabShown) { onTabShown_ = std::move(onTabShown); }

private:
    void refresh(bool force = false);
    void followTheSwitchInTabOrder(QWidget* tab);
    AIPanelInputs inputs() const;

    ModuleID module_;
    MetricStore& store_;
    AppState& state_;
    std::function<void()> onChooseFolder_;
    std::function<void()> onTabShown_;
    // The Codex limit samples the shown model was built from.
    std::vector<double> shownActivity_;
    AIPanelModel model_;
    bool built_ = false;
    AIPanelHeader* header_;
    SegmentedControl* switch_;
    AIColumn* column_;
    AILimitsTab* limits_ = nullptr;
    AICostsTab* costs_ = nullptr;
    AITextBlock* note_;
};

} // namespace kestrevane
