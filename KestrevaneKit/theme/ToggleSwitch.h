#pragma once
// An on/off switch bound to a flag.
#include "theme/ViewEnvironment.h"

#include <QAbstractButton>
#include <QPointer>
#include <QVariantAnimation>
#include <optional>

namespace kestrevane {

class ToggleSwitch : public QAbstractButton, public EnvironmentAware {
    Q_OBJECT
public:
    // `onColor` absent: the theme's good colour. `label` is for accessibility only, never drawn.
    ToggleSwitch(bool isOn, std::optional<QColor> onColor, const QString& label, const ViewEnvironment& environment,
                 QWidget* parent = nullptr);

    bool isOn() const { return isChecked(); }
    // Sets the bound flag from outside; animates unless reduce motion is on.
    void setOn(bool on);
    void setEnvironment(const ViewEnvironment& environment) override;

    QColor trackColor() const;
    // 0 = knob at the leading edge (off), 1 = trailing edge (on).
    double knobPosition() const { return knob_; }
    bool isAnimating() const;
    QSize sizeHint() const override { return QSize(34, 20); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void moveKnob(bool on);

    std::optional<QColor> onColor_;
    ViewEnvironment environment_;
    double knob_ = 0;
    QPointer<QVariantAnimation> animation_;
};

} // namespace kestrevane
