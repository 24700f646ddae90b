#pragma once
// The strip's texts, shaped once and remembered. Most readouts show one of a few texts from one
// second to the next, and measuring or drawing a text shapes it anew each time. A text seen for
// the first time is placed from its font's glyphs, shaped once per character (FontGlyphs), where
// that draws what shaping it would; other texts are laid out whole. Two generations of at most
// `generationSize` entries each: a run used in the last generation moves to the current one, and
// the older generation is dropped when the current one fills, so the cache stays bounded whatever
// texts pass through it.
#include "strip/FontGlyphs.h"

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QString>
#include <QTextLayout>

#include <memory>
#include <vector>

class QPainter;

namespace kestrevane {

// One line of text in one font: its advance, and either the glyph runs placed from the font's
// glyphs (baseline at y = 0) or the layout that keeps its shaped glyphs (the line's top-left corner
// at the layout's origin). Copies share them.
struct TextRun {
    double advance = 0; // as QFontMetricsF::horizontalAdvance measures it
    double ascent = 0;  // from the line's top to its baseline
    // The font's own ascent and descent (QFontMetricsF's), for placing the baseline.
    double fontAscent = 0;
    double fontDescent = 0;
    std::shared_ptr<const std::vector<QGlyphRun>> glyphs; // placed from the font's glyphs
    std::shared_ptr<const QTextLayout> layout;            // shaped whole; neither for a text that makes no line
};

class TextRunCache {
public:
    explicit TextRunCache(qsizetype generationSize = 256);

    // The text laid out in `font` and `direction`, shaped once while it stays in the cache.
    TextRun run(const QString& text, const QFont& font, Qt::LayoutDirection direction = Qt::LeftToRight);
    // Entries held in both generations.
    qsizetype size() const { return current_.size() + previous_.size(); }
    // How many texts have been shaped so far: whole texts, and each font's characters and
    // groups of neighbours.
    qsizetype shapings() const;

    // The painting thread's cache (the strip paints on the main thread only).
    static TextRunCache& forThisThread();

    struct Key {
        QString text;
        QFont font;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        bool operator==(const Key& other) const {
            return text == other.text && font == other.font && direction == other.direction;
        }
    };

private:
    struct FontEntry {
        std::shared_ptr<FontGlyphs> glyphs;
        double ascent = 0;
        double descent = 0;
    };
    FontEntry& fontEntry(const QFont& font);

    QHash<Key, TextRun> current_;
    QHash<Key, TextRun> previous_;
    qsizetype generationSize_;
    QHash<QFont, FontEntry> fonts_;
    qsizetype wholeShapings_ = 0;
    qsizetype droppedShapings_ = 0; // of the fonts no longer kept
};

size_t qHash(const TextRunCache::Key& key, size_t seed = 0);

// Draws `run` with its baseline starting at `origin`, in the painter's pen.
void drawTextRun(QPainter& painter, const QPointF& origin, const TextRun& run);

} // namespace kestrevane
