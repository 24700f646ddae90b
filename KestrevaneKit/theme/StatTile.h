#pragma once
// A caption over a large figure, with an optional footnote, on a tile.
#include "theme/ViewEnvironment.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace kestrevane {

// The figure's font size after shrinking to fit `available` (never below `smallestFraction` of
// `size`, 65 % unless told), given the figure's width at a font size.
double fittedFigureSize(const std::function<double(double)>& widthAt, double available, double size,
                        double smallestFraction = 0.65);
// What a tile announces as its value: the value, plus ", " and the trimmed footnote when any.
QString statTileAccessibleValue(const QString& value, const std::optional<QString>& sub);

// A caption over a large figure, with an optional footnote, on a tile.
class StatTile : public QWidget, public EnvironmentAware {
    Q_OBJECT
public:
    StatTile(const QString& label, const QString& value, std::optional<QString> sub, double valueSize,
             const ViewEnvironment& environment, QWidget* parent = nullptr);

    void setValue(const QString& value, std::optional<QString> sub);
    void setEnvironment(const ViewEnvironment& environment) override;

    // Top of the figure within the tile: the same for one- and two-line captions.
    double figureTop() const;
    double shownFigureSize() const;
    // The figure as drawn at the tile's width: shrunk to fit, truncated with "…" only below 65 %.
    QString shownFigure() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont captionFont() const;
    QFont figureFont(double size) const;
    QFont footnoteFont() const;
    double captionSlotHeight() const;
    double footnoteHeight(double width) const;
    void refreshAccessibility();

    QString label_;
    QString value_;
    std::optional<QString> sub_;
    double valueSize_;
    ViewEnvironment environment_;
};

} // namespace kestrevane
