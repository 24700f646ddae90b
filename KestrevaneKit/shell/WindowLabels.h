#pragma once
// Small pieces shared by the application's own window content: text labels in a theme colour,
// the application's mark, and the backdrop of the decorated windows.
#include "core/Theme.h"

#include <QFont>
#include <QLabel>
#include <QWidget>

namespace kestrevane {

// A label that wraps (at exactly `maxWidth` when that is above 0) and draws in one colour.
QLabel* makeWindowLabel(const QString& text, QWidget* parent, Qt::Alignment alignment = Qt::AlignLeft,
                        int maxWidth = 0);
void styleWindowLabel(QLabel* label, const QFont& font, const QColor& color);
// `child` inside a plain holder with the given padding.
QWidget* padded(QWidget* child, const QMargins& padding, QWidget* parent);

// The opaque card colour with the theme's panel colour at half its opacity over it: the backdrop
// of About and onboarding (translucent materials are drawn in their opaque form).
void paintWindowBackdrop(QPainter& painter, const QRectF& area, const Theme& theme);

// The application's mark at a fixed size.
class AppIconView : public QWidget {
    Q_OBJECT
public:
    AppIconView(int size, QWidget* parent = nullptr);
    void setLook(const QColor& accent, bool dark);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor accent_;
    bool dark_ = true;
};

}  // namespace kestrevane
