/*
 * Builds the palette as a plain value that callers can copy and adjust. make resolves the
 * appearance, then the accent, and then fills one of four colour sets, some of whose colours
 * derive from that accent. applyIncreasedContrast overwrites part of a finished palette, so it has
 * to run after make, which also resets the contrast flag. switchTrackOff computes its colour from
 * the current appearance and flag at each call.
 */
#include "core/Theme.h"

#include "core/ColorHex.h"
#include "core/Luminance.h"

namespace kestrevane {

namespace {

// Channels run from 0 to 255, while opacity runs from 0 to 1.
QColor rgba(int r, int g, int b, double opacity) {
    QColor color(r, g, b);
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

QColor black(double opacity) { return rgba(0, 0, 0, opacity); }
QColor white(double opacity) { return rgba(255, 255, 255, opacity); }

// Works on its own copy and replaces the alpha instead of scaling it, so the passed colour keeps
// its own.
QColor withAlpha(QColor color, double opacity) {
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

QColor hex(const char16_t* text) { return colorFromHex(QStringView(text)); }

constexpr OKLCH defaultExpressiveBase{0.72, 0.17, 22};
// Used as acc2 in both expressive palettes, even when the caller supplies a base for the main
// accent.
constexpr OKLCH expressiveSecondAccent{0.78, 0.12, 95};

} // namespace

Theme Theme::make(Appearance appearance, Skin skin, AccentChoice accent, std::optional<OKLCH> base) {
    const bool light = appearance == Appearance::light;
    const bool expressive = skin == Skin::expressive;

    Theme t;
    // Resolved before the accent is chosen, so accentColor receives light or dark and not system.
    t.appearance = light ? Appearance::light : Appearance::dark;
    t.skin = skin;
    // Must precede the branches below, because the expressive borders are made from t.accent.
    t.accent = expressive ? base.value_or(defaultExpressiveBase).toColor() : accentColor(accent, t.appearance);
    // Stays clear until a caller fills it in, as environmentDefault does.
    t.accentSoft = QColor(Qt::transparent);
    t.radius = expressive ? 16 : 12;
    t.increasedContrast = false;

    if (light) {
        t.good = hex(u"#1e9e47");
        t.warn = hex(u"#c77700");
        t.bad = hex(u"#d70015");
        // Shared by both light skins; in the dark branch each skin sets its own hairline.
        t.hair = black(0.08);
        if (expressive) {
            t.barBg = rgba(252, 251, 247, 0.70);
            t.barTx = hex(u"#191c20");
            t.panel = rgba(252, 251, 248, 0.94);
            // The border is the accent at 40 percent opacity, so it follows a custom base.
            t.pbrd = withAlpha(t.accent, 0.40);
            t.text = hex(u"#191c20");
            t.sub = rgba(45, 52, 60, 0.60);
            t.tile = black(0.045);
            t.acc2 = expressiveSecondAccent.toColor();
            // The outer braces make the list and the inner ones a layer, in the field order
            // colour, blur radius, x, y. This layer is blurred by 25, not shifted sideways, and
            // moved 22 vertically.
            t.panelShadow = {{withAlpha(hex(u"#1e1e14"), 0.22), 25, 0, 22}};
            t.windowShadow = {{withAlpha(hex(u"#1e1e14"), 0.22), 40, 0, 22}};
        } else {
            t.barBg = rgba(250, 250, 252, 0.55);
            t.barTx = hex(u"#1d1d1f");
            t.panel = rgba(248, 248, 250, 0.78);
            t.pbrd = black(0.09);
            t.text = hex(u"#1d1d1f");
            t.sub = rgba(60, 60, 67, 0.62);
            t.tile = black(0.05);
            t.acc2 = hex(u"#1e9e47");
            // Native panels stack two layers: a wide one with blur 22 and offset 18, and a tight,
            // fainter one with blur 4 and offset 2.
            t.panelShadow = {{black(0.20), 22, 0, 18}, {black(0.08), 4, 0, 2}};
            t.windowShadow = {{black(0.20), 40, 0, 30}, {black(0.08), 7, 0, 4}};
        }
    } else {
        t.good = hex(u"#30D158");
        t.warn = hex(u"#FF9F0A");
        t.bad = hex(u"#FF453A");
        if (expressive) {
            t.barBg = rgba(8, 10, 13, 0.72);
            t.barTx = hex(u"#eef1f4");
            t.panel = rgba(12, 14, 18, 0.90);
            t.pbrd = withAlpha(t.accent, 0.38);
            t.text = hex(u"#eef1f4");
            t.sub = rgba(215, 225, 235, 0.58);
            // Hairlines and tiles are faint white over the dark panel, where the light palettes
            // use faint black.
            t.hair = white(0.07);
            t.tile = white(0.045);
            t.acc2 = expressiveSecondAccent.toColor();
            t.panelShadow = {{black(0.65), 30, 0, 24}};
            t.windowShadow = {{black(0.65), 40, 0, 24}};
        } else {
            t.barBg = rgba(16, 17, 22, 0.52);
            t.barTx = hex(u"#f5f5f7");
            t.panel = rgba(27, 28, 33, 0.74);
            t.pbrd = white(0.13);
            t.text = hex(u"#f5f5f7");
            t.sub = rgba(235, 235, 245, 0.62);
            t.hair = white(0.08);
            t.tile = white(0.055);
            t.acc2 = hex(u"#30D158");
            t.panelShadow = {{black(0.50), 25, 0, 18}, {black(0.30), 4, 0, 2}};
            t.windowShadow = {{black(0.55), 40, 0, 30}, {black(0.30), 7, 0, 4}};
        }
    }
    return t;
}

const Theme& Theme::environmentDefault() {
    // Built on first use and kept, so the returned reference stays valid and later calls cost
    // nothing more.
    static const Theme theme = [] {
        Theme t = make(Appearance::dark, Skin::native, AccentChoice::blue);
        t.accentSoft = OKLCH{0.86, 0.10712, 255.5}.toColor();
        return t;
    }();
    return theme;
}

// Sets fixed values, so a second call changes nothing. It also replaces the accent-tinted border
// of the expressive skin. The earlier colours are not kept; going back to normal contrast takes a
// new theme from make.
void Theme::applyIncreasedContrast() {
    increasedContrast = true;
    if (appearance == Appearance::light) {
        sub = rgba(30, 30, 36, 0.86);
        hair = black(0.22);
        pbrd = black(0.34);
        tile = black(0.09);
    } else {
        sub = rgba(235, 235, 245, 0.84);
        hair = white(0.22);
        pbrd = white(0.36);
        tile = white(0.10);
    }
}

QColor Theme::switchTrackOff() const {
    const double opacity = increasedContrast ? 0.34 : 0.2;
    // Dark themes use white at 0.2, or 0.34 with increased contrast. Light themes use black at 0.8
    // of that: 0.16, or 0.272.
    return appearance == Appearance::light ? black(0.8 * opacity) : white(opacity);
}

QColor Theme::inkOnAccent() { return inkOnAccentColor(); }

QColor Theme::neutralStrong() {
    // The three neutrals share one grey and differ only in opacity: 0.25, 0.14 and 0.10. Being
    // translucent, they let the surface beneath show through and take no appearance into account.
    static const QColor color = rgba(128, 128, 145, 0.25);
    return color;
}

QColor Theme::neutralMedium() {
    static const QColor color = rgba(128, 128, 145, 0.14);
    return color;
}

QColor Theme::neutralSoft() {
    static const QColor color = rgba(128, 128, 145, 0.10);
    return color;
}

} // namespace kestrevane
