#pragma once
// A label and value row of the detail panels, with an optional thin meter between them, a soft
// highlight under the pointer and a hairline under it.
#include "theme/ViewEnvironment.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

namespace kestrevane {

class MeterBar;

class DetailRow : public QWidget, public EnvironmentAware {
    Q_OBJECT
public:
    DetailRow(const QString& label, const QString& value, std::optional<double> pct,
              std::optional<QColor> meterColor, bool compact, const ViewEnvironment& environment,
              QWidget* parent = nullptr);

    void setContent(const QString& label, const QString& value, std::optional<double> pct,
                    std::optional<QColor> meterColor);
    void setEnvironment(const ViewEnvironment& environment) override;

    const QString& label() const { return label_; }
    const QString& value() const { return value_; }
    bool hasMeter() const { return pct_.has_value(); }
    bool isHovered() const { return hovering_; }
    // Where the label, meter and value sit for the current width.
    QRectF labelRect() const;
    QRectF meterRect() const;
    QRectF valueRect() const;
    // The value's font; its text is drawn inside valueRect, cut off where it is wider.
    QFont valueFont() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QFont labelFont() const;
    double valueColumnWidth() const;
    double contentHeight() const;
    void placeMeter();
    void refreshAccessibility();

    QString label_;
    QString value_;
    double valueAdvance_ = 0;  // the value's width, measured once per change of text or font
    std::optional<double> pct_;
    std::optional<QColor> meterColor_;
    bool compact_;
    ViewEnvironment environment_;
    MeterBar* meter_ = nullptr;
    bool hovering_ = false;
};

} // namespace kestrevane
