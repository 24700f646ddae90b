#pragma once
// The picture of an export: the title, the interval, one small multiple per series and a time
// axis, 520 wide and 42 × n + 76 high. The preview shows it; the PNG file is it at scale 2.
#include "core/TemperatureUnit.h"
#include "history/HistoryInvestigation.h"
#include "theme/ViewEnvironment.h"

#include <QByteArray>
#include <QImage>
#include <QWidget>

#include <optional>

class QLabel;

namespace kestrevane {

class HistoryExportCard : public QWidget, public EnvironmentAware {
    Q_OBJECT
public:
    static constexpr int cardWidth = 520;
    static int cardHeight(std::size_t seriesCount) { return 42 * static_cast<int>(seriesCount) + 76; }

    HistoryExportCard(HistoryInvestigation investigation, TemperatureUnit unit, const ViewEnvironment& environment,
                      QWidget* parent = nullptr);
    void setEnvironment(const ViewEnvironment& environment) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();

    HistoryInvestigation investigation_;
    ViewEnvironment environment_;
    QLabel* title_ = nullptr;
    QLabel* interval_ = nullptr;
    QLabel* startLabel_ = nullptr;
    QLabel* endLabel_ = nullptr;
};

// The sheet's background: "#f5f5f7" in light appearance, "#1b1c22" otherwise.
QColor exportBackground(const Theme& theme);
// The card rendered opaque at scale 2 on the sheet's background.
QImage renderExportCard(const HistoryInvestigation& investigation, TemperatureUnit unit,
                        const ViewEnvironment& environment);
// That image as PNG bytes; none when it cannot be encoded.
std::optional<QByteArray> exportCardPng(const HistoryInvestigation& investigation, TemperatureUnit unit,
                                        const ViewEnvironment& environment);

} // namespace kestrevane
