#pragma once
// The advance widths of the strip's texts, remembered. Most readouts show one of a few texts
// from one second to the next, and measuring a text shapes it anew each time. Two generations
// of at most `generationSize` entries each: a width used in the last generation moves to the
// current one, and the older generation is dropped when the current one fills, so the cache stays
// bounded whatever texts pass through it.
#include <QFont>
#include <QHash>
#include <QString>

namespace kestrevane {

class TextWidthCache {
public:
    explicit TextWidthCache(qsizetype generationSize = 256);

    // The text's advance width in `font`, as QFontMetricsF measures it.
    double advance(const QString& text, const QFont& font);
    // Entries held in both generations.
    qsizetype size() const { return current_.size() + previous_.size(); }

    // The painting thread's cache (the strip paints on the main thread only).
    static TextWidthCache& forThisThread();

    struct Key {
        QString text;
        QFont font;
        bool operator==(const Key& other) const { return text == other.text && font == other.font; }
    };

private:
    QHash<Key, double> current_;
    QHash<Key, double> previous_;
    qsizetype generationSize_;
};

size_t qHash(const TextWidthCache::Key& key, size_t seed = 0);

} // namespace kestrevane
