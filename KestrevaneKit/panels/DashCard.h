#pragma once
// One dashboard card: a tinted dot and the upper-cased label, the large value, one line of
// context, and a 24-pixel band with a gauge, a sparkline or nothing. The whole card is a button
// that opens its module's panel. The value and the context line shrink to fit the card's width
// before they are cut.
#include "panels/DashCardSpec.h"
#include "theme/FittedLine.h"
#include "theme/ViewEnvironment.h"

#include <QAbstractButton>
#include <QRectF>

namespace kestrevane {

class DashCard : public QAbstractButton {
    Q_OBJECT
public:
    DashCard(const DashCardSpec& spec, const ViewEnvironment& environment, QWidget* parent = nullptr);

    void setSpec(const DashCardSpec& spec);
    const DashCardSpec& spec() const { return spec_; }
    bool isHovered() const { return hovering_; }

    // Where the chart band lies, and the gauge's filled width inside it (for tests).
    QRectF bandRect() const;
    static double gaugeFillWidth(std::optional<double> gauge, double bandWidth);

    // The value and the context line as drawn at the card's width.
    FittedLine shownValue() const;
    FittedLine shownSub() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct TextRects {
        QRectF label;
        QRectF value;
        QRectF sub;
    };
    TextRects textRects() const;
    bool bandLooksTheSame(const DashCardSpec& a, const DashCardSpec& b) const;
    void refreshAccessibility();
    double cardHeight() const;

    DashCardSpec spec_;
    ViewEnvironment environment_;
    bool hovering_ = false;
};

} // namespace kestrevane
