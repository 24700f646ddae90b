#pragma once
// The label and figure faces of the current skin.
#include "core/Skin.h"

#include <QFont>
#include <QString>

namespace kestrevane {

struct Fonts {
    Skin skin = Skin::native;

    static inline const QString labelFamily = QStringLiteral("Space Grotesk");
    static inline const QString figureFamily = QStringLiteral("JetBrains Mono");

    // Words: "Space Grotesk" with the expressive skin, the desktop's font with the native skin.
    // `size` is in device-independent pixels (the unit of every view's geometry).
    QFont label(double size, QFont::Weight weight = QFont::Normal) const;
    // Numbers: "JetBrains Mono" with the expressive skin, the desktop's fixed-pitch font with the
    // native skin.
    QFont figure(double size, QFont::Weight weight = QFont::Normal) const;

    friend bool operator==(const Fonts&, const Fonts&) = default;
};

// Sets a font's size in device-independent pixels, keeping fractions.
void setFontPixelSize(QFont& font, double size);

} // namespace kestrevane
