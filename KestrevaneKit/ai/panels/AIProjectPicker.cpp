/*
 * Draws a combo box entirely by hand, with its colours and font taken from the current theme. The
 * constructor and setEnvironment both go through applyTheme, which stores the font and palette on
 * the widget. sizeHint then measures that stored font, and paintEvent reads the font again
 * together with the theme's colours. Choosing items and opening the list remain the work of
 * QComboBox.
 */
#include "ai/panels/AIProjectPicker.h"

#include "ai/panels/AIViewParts.h"
#include "theme/TextDrawing.h"
#include "theme/TranslucentFill.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace kestrevane {

namespace {
constexpr double radius = 7;
constexpr double paddingX = 10;
constexpr double paddingY = 4;
constexpr double chevronWidth = 18;
constexpr int shownCharacters = 12;
} // namespace

AIProjectPicker::AIProjectPicker(const ViewEnvironment& environment, QWidget* parent)
    : QComboBox(parent), environment_(environment) {
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(shownCharacters);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    applyTheme();
}

// The new environment is stored first because applyTheme reads it, and the geometry is announced
// last because sizeHint depends on the font that applyTheme sets.
void AIProjectPicker::setEnvironment(const ViewEnvironment& environment) {
    environment_ = environment;
    applyTheme();
    updateGeometry();
    update();
}

void AIProjectPicker::applyTheme() {
    const Theme& theme = environment_.theme;
    setFont(AIFont::label(11.5, QFont::Medium).resolve(environment_));
    // The list that opens inherits these.
    QPalette colours = palette();
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::AlternateBase}) {
        colours.setColor(role, theme.panel);
    }
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        colours.setColor(role, theme.text);
    }
    colours.setColor(QPalette::Button, theme.tile);
    colours.setColor(QPalette::Highlight, theme.accent);
    colours.setColor(QPalette::HighlightedText, Theme::inkOnAccent());
    setPalette(colours);
}

QSize AIProjectPicker::sizeHint() const {
    const QFontMetricsF metrics(font());
    // With an average character width of 6.5 this asks for 12 * 6.5 + 20 + 18 + 2 = 118 across.
    // The final 2 leaves a unit for the border on each side.
    return {ceilInt(shownCharacters * metrics.averageCharWidth() + 2 * paddingX + chevronWidth + 2),
            ceilInt(metrics.height() + 2 * paddingY + 2)};
}

QSize AIProjectPicker::minimumSizeHint() const { return sizeHint(); }

void AIProjectPicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme& theme = environment_.theme;
    // Half a unit of inset centres the 1-wide border inside the widget; on the bare rect half of
    // the stroke would be cut off.
    const QRectF field = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(field, radius, radius);
    // Keyboard focus shows as an accent border.
    const QPen border(hasFocus() ? theme.accent : theme.hair, 1);
    paintInRowBands(painter, rect(), 8, [&] {
        painter.fillPath(shape, theme.tile);
        painter.setPen(border);
        painter.drawPath(shape);
    });

    const QRectF chevronBox(field.right() - chevronWidth - 4, field.top(), chevronWidth, field.height());
    const QPointF centre = chevronBox.center();
    QPen chevron(theme.sub, 1.4);
    chevron.setCapStyle(Qt::RoundCap);
    chevron.setJoinStyle(Qt::RoundJoin);
    painter.setPen(chevron);
    const QPointF points[] = {centre + QPointF(-3.5, -1.75), centre + QPointF(0, 1.75), centre + QPointF(3.5, -1.75)};
    painter.drawPolyline(points, 3);

    // Text stops where the chevron's box starts. In a field 120 wide the box starts at 97.5, so
    // text runs from 10.5 over 87 units and is elided beyond that.
    const QRectF textBox(field.left() + paddingX, field.top(), chevronBox.left() - field.left() - paddingX,
                         field.height());
    painter.setFont(font());
    painter.setPen(isEnabled() ? theme.text : theme.sub);
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(font()).elidedText(currentText(), Qt::ElideRight, textBox.width()));
}

} // namespace kestrevane
