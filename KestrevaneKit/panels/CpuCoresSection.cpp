/*
 * Builds and updates a header with legend keys above a row of vertical bars. setCpu reduces each
 * reading to a Shape; on the first call, or when the shape differs from the last one, rebuild
 * replaces the header and bars. The bars then get their colours, levels and texts from
 * cpuCoreBars, so a reading of the same shape just updates the existing widgets.
 */
#include "panels/CpuCoresSection.h"

#include "panels/HardwarePanelTexts.h"
#include "panels/MetricPanelParts.h"
#include "theme/MeterBar.h"
#include "theme/SectionHeader.h"
#include "theme/TextDrawing.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace kestrevane {

namespace {

// The kinds present, as legend keys after the header.
class CoreKindKeys : public QWidget {
public:
    // The keys are fixed at construction; when the kinds change, the section replaces this widget.
    CoreKindKeys(bool performance, bool efficiency, const ViewEnvironment& environment, QWidget* parent)
        : QWidget(parent), environment_(environment) {
        if (performance) {
            keys_.emplace_back(environment.theme.accent, QString::fromUtf8(hardwaretexts::performance));
        }
        if (efficiency) {
            keys_.emplace_back(environment.theme.accentSoft, QString::fromUtf8(hardwaretexts::efficiency));
        }
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override {
        double width = 0;
        for (const auto& [color, text] : keys_) {
            // The gap counts between keys only: widths of 50 and 40 give 50 + 8 + 40 = 98.
            width += (width > 0 ? spacing : 0) + legendItemWidth(text, environment_);
        }
        return {ceilInt(width), ceilInt(QFontMetricsF(legendItemFont(environment_)).height())};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        double x = 0;
        for (const auto& [color, text] : keys_) {
            // The gap added after the last key falls past the hinted width, but nothing is drawn
            // there.
            x += paintLegendItem(painter, x, height(), color, text, environment_) + spacing;
        }
    }

private:
    static constexpr double spacing = 8;
    ViewEnvironment environment_;
    std::vector<std::pair<QColor, QString>> keys_;
};

} // namespace

CpuCoresSection::CpuCoresSection(const CPUSnapshot& cpu, const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent), environment_(environment) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Needs the layout set above: with header_ still null this call goes through rebuild, which
    // adds its widgets to that layout.
    setCpu(cpu);
}

void CpuCoresSection::setCpu(const CPUSnapshot& cpu) {
    const Shape shape{cpuCoresTitle(cpu), hasCoreKind(cpu, CPUCoreKind::performance),
                      hasCoreKind(cpu, CPUCoreKind::efficiency), cpu.perCore.size()};
    // New bars are not visible yet, so their first reading jumps into place; later readings move them.
    if (!header_ || shape != shape_) {
        rebuild(shape);
    }
    const std::vector<CpuCoreBar> specs = cpuCoreBars(cpu, environment_.theme);
    // specs[i] is in range because rebuild made one bar per entry of perCore and cpuCoreBars
    // returns one spec for each.
    for (std::size_t i = 0; i < bars_.size(); ++i) {
        VBar* bar = bars_[i];
        const CpuCoreBar& spec = specs[i];
        bar->setColors(spec.color, environment_.theme.tile);
        bar->setPct(spec.pct);
        bar->setToolTip(spec.toolTip);
        bar->setAccessibleName(spec.accessibleName);
        bar->setAccessibleDescription(spec.accessibleValue);
    }
}

void CpuCoresSection::rebuild(const Shape& shape) {
    shape_ = shape;
    // Deleting a row also deletes its child widgets, the bars included, so bars_ must be emptied
    // before it is filled again. On the first call both pointers are null and delete does nothing.
    delete header_;
    delete barRow_;
    bars_.clear();

    header_ = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header_);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->addWidget(new SectionHeader(shape.title, 0, environment_, header_), 0, Qt::AlignVCenter);
    if (shape.performance || shape.efficiency) {
        headerRow->addWidget(new CoreKindKeys(shape.performance, shape.efficiency, environment_, header_), 0,
                             Qt::AlignVCenter);
    }
    headerRow->addStretch(1);

    barRow_ = new QWidget(this);
    barRow_->setFixedHeight(30);
    auto* barLayout = new QHBoxLayout(barRow_);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(4);
    for (std::size_t i = 0; i < shape.bars; ++i) {
        auto* bar = new VBar(3, environment_, barRow_);
        bar->setMinimumWidth(1);
        // Ignored drops the bar's own width hint, and the equal stretch then shares the row
        // evenly.
        bar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
        barLayout->addWidget(bar, 1);
        bars_.push_back(bar);
    }
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->addWidget(header_);
    column->addWidget(barRow_);
}

} // namespace kestrevane
