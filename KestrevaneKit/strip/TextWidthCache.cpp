/*
 * Looks a width up in the current generation, then the older one, and measures only when both
 * miss.
 */
#include "strip/TextWidthCache.h"

#include <QFontMetricsF>

#include <algorithm>

namespace kestrevane {

size_t qHash(const TextWidthCache::Key& key, size_t seed) { return qHashMulti(seed, key.text, key.font); }

// At least 1, so the current generation can hold an entry before it is retired.
TextWidthCache::TextWidthCache(qsizetype generationSize) : generationSize_(std::max<qsizetype>(generationSize, 1)) {}

double TextWidthCache::advance(const QString& text, const QFont& font) {
    Key key{text, font};
    if (const auto found = current_.constFind(key); found != current_.cend()) return found.value();
    double width = 0;
    if (const auto older = previous_.constFind(key); older != previous_.cend()) {
        // Copied, not moved: size() counts the entry twice until the older generation is replaced.
        width = older.value();
    } else {
        width = QFontMetricsF(font).horizontalAdvance(text);
    }
    if (current_.size() >= generationSize_) {
        previous_ = std::move(current_);
        current_.clear();
    }
    current_.insert(std::move(key), width);
    return width;
}

TextWidthCache& TextWidthCache::forThisThread() {
    thread_local TextWidthCache cache;
    return cache;
}

} // namespace kestrevane
