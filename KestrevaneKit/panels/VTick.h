#pragma once
// A live figure that ticks when its text changes: it dims to 0.3 at once and fades back to full
// strength with the fade motion (ease out, 0.4 s), repainting only when the fade has moved by a
// visible step. Nothing moves with reduce motion on. The fade
// is a QVariantAnimation, so a test's animation driver sets its clock.
#include "theme/ViewEnvironment.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QStaticText>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

namespace kestrevane {

class VTick : public QWidget, public EnvironmentAware {
    Q_OBJECT
public:
    VTick(const QString& text, const QFont& font, const QColor& color, double tracking,
          const ViewEnvironment& environment, QWidget* parent = nullptr);

    void setText(const QString& text);
    void setLook(const QFont& font, const QColor& color, double tracking);
    void setEnvironment(const ViewEnvironment& environment) override;

    const QString& text() const { return text_; }
    double shownOpacity() const { return opacity_; }
    bool isAnimating() const;
    // Distance from the top of the widget to the text's baseline.
    double baseline() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont shownFont() const;

    QString text_;
    QFont font_;
    QColor color_;
    double tracking_;
    ViewEnvironment environment_;
    double opacity_ = 1;         // the fade's value
    double paintedOpacity_ = 1;  // the value last painted, in whole steps
    QPointer<QVariantAnimation> fade_;
    // The text laid out once per change of text or look, not on every frame of the fade.
    QStaticText laidOut_;
    bool laidOutValid_ = false;
};

} // namespace kestrevane
