#pragma once
// The small buttons of the application's own windows: a filled, rounded label button (About's OK,
// every onboarding button) and a text-only caption button (About's Support and Privacy).
#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QMargins>

namespace kestrevane {

struct PillStyle {
    QFont font;
    QColor text;
    QColor fill;
    QMargins padding;
    double radius = 7;
};

class PillButton : public QAbstractButton {
    Q_OBJECT
public:
    PillButton(const QString& title, QWidget* parent = nullptr);
    void setStyle(const PillStyle& style);
    const PillStyle& style() const { return style_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PillStyle style_;
};

class CaptionButton : public QAbstractButton {
    Q_OBJECT
public:
    CaptionButton(const QString& title, QWidget* parent = nullptr);
    void setLook(const QFont& font, const QColor& color);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
};

}  // namespace kestrevane
