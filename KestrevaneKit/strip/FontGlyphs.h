#pragma once
// One font's glyphs, each character shaped once, and texts placed from them without shaping the
// text. The strip's figures change every second but are made of a few characters (digits,
// separators, unit letters); once each has been shaped, a new value costs only the sum of cached
// advances. A text is placed from its characters only where that draws what shaping it whole
// draws: left to right, no character of a right-to-left script, no mark or format character, no
// space at either end, each character a single glyph, and no neighbours the font joins or moves
// (a ligature, kerning, a contextual form). Neighbours are checked three at a time, each group
// shaped once and remembered.
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QString>

#include <optional>
#include <vector>

namespace kestrevane {

// Glyph runs (one per face the characters come from) placed with the text's baseline at y = 0
// and its left edge at x = 0, and the text's advance as a line of it measures.
struct PlacedGlyphs {
    std::vector<QGlyphRun> runs;
    double advance = 0;
};

class FontGlyphs {
public:
    explicit FontGlyphs(const QFont& font);

    // The text placed from the font's glyphs; none when it must be shaped as a whole.
    std::optional<PlacedGlyphs> place(const QString& text);

    // The line ascent of the font (as a line of text lays it out).
    double ascent() const { return ascent_; }
    // How many texts have been shaped so far (single characters and groups of neighbours).
    qsizetype shapings() const { return shapings_; }

private:
    struct Glyph {
        bool usable = false;
        int face = -1; // index into faces_
        quint32 index = 0;
        QPointF offset; // from the pen position, y from the baseline
        double advance = 0;
    };
    struct Shaped {
        std::vector<int> faces;
        std::vector<quint32> indexes;
        std::vector<QPointF> positions; // y from the baseline
        double advance = 0;
        double ascent = 0;
    };

    Shaped shape(const QString& text);
    int faceOf(const QRawFont& face);
    const Glyph& glyph(QChar character);
    // Whether shaping `group` (two or three characters) places each glyph where its characters
    // alone would, one after the other.
    bool placedAlike(QStringView group);

    QFont font_;
    double ascent_ = 0;
    std::vector<QRawFont> faces_;
    QHash<char16_t, Glyph> glyphs_;
    QHash<quint64, bool> groups_;
    qsizetype shapings_ = 0;
};

} // namespace kestrevane
