/*
 * Turns a Theme into a QPalette made of opaque colours. The panel colour, stripped of its alpha,
 * becomes the window, and the text and tile colours are blended onto the ground they lie on. The
 * window has to be computed first because the base, button and text colours derive from it. Active
 * and Inactive share one full set of roles, while Disabled gets a smaller set of its own.
 */
#include "theme/DialogPalette.h"

#include "core/Luminance.h"

namespace kestrevane {

namespace {

// `top` laid over the opaque `bottom`.
QColor layDialogColour(const QColor& top, const QColor& bottom) {
    // Both colours are brought to RGB so that their channels can be mixed one by one. White with
    // alpha 0.25 over black gives 0.25 in each channel; the alpha of `bottom` is ignored.
    const QColor a = top.toRgb();
    const QColor b = bottom.toRgb();
    const float alpha = a.alphaF();
    const auto mix = [alpha](float x, float y) { return x * alpha + y * (1 - alpha); };
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()));
}

QColor opaqueDialogColour(QColor color) {
    color.setAlphaF(1);
    return color;
}

} // namespace

QPalette dialogPalette(const Theme& theme) {
    const QColor window = opaqueDialogColour(theme.panel);
    const QColor text = layDialogColour(theme.text, window);
    const QColor sub = layDialogColour(theme.sub, window);
    // Fields and lists stand a step away from the window, buttons a step further.
    const QColor base = theme.isLight() ? window.lighter(103) : window.lighter(135);
    const QColor button = layDialogColour(theme.tile, theme.isLight() ? window : window.lighter(120));
    const QColor highlight = opaqueDialogColour(theme.accent);

    // The constructor derives the roles not set below, such as the bevel shades, from these two
    // colours.
    QPalette palette(button, window);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, window);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Base, base);
        palette.setColor(group, QPalette::AlternateBase, layDialogColour(theme.tile, base));
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::PlaceholderText, sub);
        palette.setColor(group, QPalette::Button, button);
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::BrightText, theme.isLight() ? QColor(Qt::black) : QColor(Qt::white));
        palette.setColor(group, QPalette::Highlight, highlight);
        palette.setColor(group, QPalette::HighlightedText, inkForFill(highlight));
        palette.setColor(group, QPalette::ToolTipBase, base);
        palette.setColor(group, QPalette::ToolTipText, text);
        palette.setColor(group, QPalette::Link, highlight);
    }
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, sub);
    }
    palette.setColor(QPalette::Disabled, QPalette::Window, window);
    // A disabled field takes the window's colour and so loses the step that sets an enabled one
    // apart.
    palette.setColor(QPalette::Disabled, QPalette::Base, window);
    palette.setColor(QPalette::Disabled, QPalette::Button, button);
    return palette;
}

} // namespace kestrevane
