#pragma once
// The rounded card behind the dropdown panel and the utility windows.
//
// Without a compositor there is no translucent material to draw on, so the card is always the
// opaque form: a solid background, the hairline border and the shadow layers.
#include "theme/ViewEnvironment.h"

#include <QImage>
#include <QMargins>
#include <QPointer>
#include <QWidget>

namespace kestrevane {

enum class ChromeKind { panel, window };

// Corner radius of the card: the theme's radius for the panel, 13 for utility windows.
double chromeRadius(ChromeKind kind, const Theme& theme);
// The opaque card colour: "#1c1c21" dark, "#f2f2f5" light.
QColor chromeBackground(const Theme& theme);
// The shadow layers the card casts: the panel's only when shown, the window's always.
ShadowLayers chromeShadow(ChromeKind kind, const Theme& theme, bool showShadow);
// Draws shadows, background and border of a card occupying `card`.
void paintChromeCard(QPainter& painter, const QRectF& card, ChromeKind kind, const Theme& theme, bool showShadow);

// Hosts one content widget on the card; leaves room around the card for its shadow.
class ChromeFrame : public QWidget, public EnvironmentAware {
    Q_OBJECT
public:
    ChromeFrame(ChromeKind kind, const ViewEnvironment& environment, bool showShadow, QWidget* parent = nullptr);

    // Takes ownership of `content` and lays it over the card.
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }
    void setShowShadow(bool showShadow);
    void setEnvironment(const ViewEnvironment& environment) override;

    // The card's rectangle within the frame.
    QRect cardRect() const;
    QMargins shadowMargins() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();

    // The shadows and card, drawn once per size, scale and look: content repaints reuse it.
    QImage background_;
    ChromeKind kind_;
    ViewEnvironment environment_;
    bool showShadow_;
    QPointer<QWidget> content_;
    QWidget* border_;
};

// The dropdown panel's card: theme radius, shadow optional.
class PanelChrome : public ChromeFrame {
    Q_OBJECT
public:
    PanelChrome(const ViewEnvironment& environment, bool showShadow, QWidget* parent = nullptr)
        : ChromeFrame(ChromeKind::panel, environment, showShadow, parent) {}
};

// The utility windows' card: radius 13, always with the window shadow.
class WindowChrome : public ChromeFrame {
    Q_OBJECT
public:
    explicit WindowChrome(const ViewEnvironment& environment, QWidget* parent = nullptr)
        : ChromeFrame(ChromeKind::window, environment, true, parent) {}
};

} // namespace kestrevane
