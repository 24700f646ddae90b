#pragma once
// The Advanced page: what advanced monitoring adds, the status of those readings (always "built
// in" in this edition) and that they are processed on this computer.
#include "theme/ViewEnvironment.h"

#include <QFuture>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace kestrevane {

class AppState;
class Chip;

// The platform's small busy indicator: a turning arc, still when reduce motion is on.
class SmallSpinner : public QWidget {
    Q_OBJECT
public:
    explicit SmallSpinner(QWidget* parent = nullptr);
    void setColor(const QColor& color);
    void setStill(bool still);

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor color_;
    int angle_ = 0;
    int timer_ = 0;
    bool still_ = false;
};

class AdvancedMonitoringSettings : public QWidget, public EnvironmentAware {
    Q_OBJECT
public:
    AdvancedMonitoringSettings(AppState& state, bool helperDownloadAvailable,
                               std::function<QFuture<bool>()> onCheckHelper, std::function<void()> onOpenHelperDownload,
                               const ViewEnvironment& environment, QWidget* parent = nullptr);
    ~AdvancedMonitoringSettings() override;
    void setEnvironment(const ViewEnvironment& environment) override;

    bool isChecking() const { return isChecking_; }
    QLabel* statusTitle() const { return title_; }
    QLabel* statusDetail() const { return detail_; }
    bool showsSpinner() const;
    bool showsChip() const { return chip_ != nullptr; }
    QColor dotColor() const;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void restyle();
    void endCheck();

    AppState& state_;
    // Handed in by the window; no element of this page uses them.
    bool helperDownloadAvailable_;
    std::function<QFuture<bool>()> onCheckHelper_;
    std::function<void()> onOpenHelperDownload_;
    ViewEnvironment environment_;
    std::optional<QFuture<bool>> checkTask_;
    bool isChecking_ = false;

    QWidget* statusCard_;
    QWidget* indicatorDot_;
    SmallSpinner* spinner_;
    QLabel* title_;
    QLabel* detail_;
    Chip* chip_ = nullptr;
    QString chipVersion_;
    QList<QLabel*> labels_;
};

}  // namespace kestrevane
