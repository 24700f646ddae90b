#pragma once
// One line of text in a fixed width: drawn at its size when it fits, else at a smaller size that
// fits (down to a floor), and cut with an ellipsis only where even the floor is too wide.
#include <QFont>
#include <QString>

#include <functional>

namespace kestrevane {

struct FittedLine {
    QString text;   // what is drawn: the whole text, or its elided form
    QFont font;     // the font it is drawn in
    friend bool operator==(const FittedLine&, const FittedLine&) = default;
};

// `fontAt` gives the line's font at a point size; `size` is the size it is meant to have and
// `smallestFraction` the least share of it the line may shrink to.
FittedLine fitLine(const QString& text, const std::function<QFont(double)>& fontAt, double width, double size,
                   double smallestFraction);

} // namespace kestrevane
