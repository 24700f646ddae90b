#pragma once
// The usage-depth view of the costs tab: cost by model for a scope, the daily and weekly
// comparisons, and one project picked from a menu with its total, its models and where its cost
// comes from. The picked project is the view's only state: it stays while the view is on screen,
// also when the lists change, and the first project shows while the picked one is missing.
#include "ai/panels/AIDepthContent.h"
#include "ai/panels/AIViewParts.h"

#include <optional>
#include <vector>

namespace kestrevane {

class AIProjectPicker;
class AIUsageRowView;
class SectionHeader;

class AIUsageDepthView : public AIView {
    Q_OBJECT
public:
    AIUsageDepthView(const ViewEnvironment& environment, QWidget* parent,
                     std::optional<QString> selectedProjectName = std::nullopt);
    void setData(const AIDepthData& data);

    const AIDepthContent& content() const { return content_; }
    AIProjectPicker* picker() const { return picker_; }
    // Picks a project as the menu does.
    void pickProject(const QString& name);

private:
    void refresh();

    AIDepthData data_;
    AIDepthContent content_;
    std::optional<QString> selected_;
    bool hasData_ = false;
    AIColumn* column_;
    QWidget* models_;
    AIColumn* modelRows_;
    SectionHeader* modelHeader_ = nullptr;
    QString modelHeaderText_;
    std::vector<AIUsageRowView*> modelViews_;
    QWidget* comparisons_;
    AIColumn* comparisonRows_;
    std::vector<AICard*> comparisonCards_;
    QWidget* projects_;
    AIProjectPicker* picker_;
    AICard* projectCard_;
    AIColumn* projectRows_;
    std::vector<AIUsageRowView*> projectViews_;
    AITextBlock* provenance_;
};

} // namespace kestrevane
