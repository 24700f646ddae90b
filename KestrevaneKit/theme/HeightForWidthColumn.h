#pragma once
// A column that always answers height-for-width. A parent layout asks a widget's own layout for
// its height at a width, and a plain box layout without a wrapping item answers "none", which
// collapses the widget to its minimum; this one answers its size hint's height then.
#include <QVBoxLayout>

namespace kestrevane {

class HeightForWidthColumn : public QVBoxLayout {
public:
    using QVBoxLayout::QVBoxLayout;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        return QVBoxLayout::hasHeightForWidth() ? QVBoxLayout::heightForWidth(width) : QVBoxLayout::sizeHint().height();
    }
};

} // namespace kestrevane
