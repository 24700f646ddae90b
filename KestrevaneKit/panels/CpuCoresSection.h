#pragma once
// The CPU panel's cores section: a header with the P/E count and the kinds' legend, then one
// vertical bar per logical CPU in the colour of its kind, sharing the width equally.
#include "core/CPUSnapshot.h"
#include "panels/CpuPanelSpec.h"
#include "theme/ViewEnvironment.h"

#include <QWidget>

#include <vector>

namespace kestrevane {

class VBar;

class CpuCoresSection : public QWidget {
    Q_OBJECT
public:
    CpuCoresSection(const CPUSnapshot& cpu, const ViewEnvironment& environment, QWidget* parent = nullptr);

    // Follows a new reading: the bars in place, the header and bars rebuilt when their shape changes.
    void setCpu(const CPUSnapshot& cpu);

    // For tests.
    const QString& title() const { return shape_.title; }
    bool showsPerformanceKey() const { return shape_.performance; }
    bool showsEfficiencyKey() const { return shape_.efficiency; }
    const std::vector<VBar*>& bars() const { return bars_; }

private:
    struct Shape {
        QString title;
        bool performance = false;
        bool efficiency = false;
        std::size_t bars = 0;
        friend bool operator==(const Shape&, const Shape&) = default;
    };

    void rebuild(const Shape& shape);

    ViewEnvironment environment_;
    Shape shape_;
    QWidget* header_ = nullptr;
    QWidget* barRow_ = nullptr;
    std::vector<VBar*> bars_;
};

} // namespace kestrevane
