#pragma once
// A row of mutually exclusive text segments bound to a value.
#include "theme/ViewEnvironment.h"

#include <QAbstractButton>
#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <vector>

namespace kestrevane {

struct SegmentOption {
    QVariant value;
    QString label;
};

// Segment frames for labels of the given widths: 2 points apart inside 2 points of padding,
// each label padded by hPad left and right; segments are `segmentHeight` tall.
std::vector<QRectF> segmentRects(const std::vector<double>& labelWidths, double hPad, double segmentHeight);

class SegmentedControl : public QWidget, public EnvironmentAware {
    Q_OBJECT
public:
    SegmentedControl(std::vector<SegmentOption> options, const QVariant& selection, double optionHPad,
                     double optionVPad, const ViewEnvironment& environment, QWidget* parent = nullptr);

    const QVariant& selection() const { return selection_; }
    // Sets the bound value from outside (no signal).
    void setSelection(const QVariant& selection);
    void setEnvironment(const ViewEnvironment& environment) override;

    // Presses segment `index` as a click (or a screen reader's toggle) would.
    void pressSegment(int index);
    bool isSegmentSelected(int index) const;
    QAbstractButton* segmentButton(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // A segment was pressed: the binding takes this value.
    void selectionChanged(const QVariant& value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QFont labelFont() const;
    std::vector<double> labelWidths() const;
    double segmentHeight() const;
    void layoutSegments();
    void refreshSegments();

    std::vector<SegmentOption> options_;
    QVariant selection_;
    double hPad_;
    double vPad_;
    ViewEnvironment environment_;
    QList<QAbstractButton*> buttons_;
    bool refreshing_ = false;  // the segments' checked states are being set from the selection
};

} // namespace kestrevane
