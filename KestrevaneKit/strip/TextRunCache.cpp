#include "strip/TextRunCache.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace kestrevane {

namespace {

// Fonts whose glyphs are kept before they are all dropped (the strip uses about ten, and a few
// more for texts shrunk to fit).
constexpr qsizetype maxFonts = 32;

TextRun layOut(const QString& text, const QFont& font, Qt::LayoutDirection direction) {
    TextRun run;
    // The layout keeps its shaped glyphs (the cache switched on) and draws them straight away;
    // taking them out as glyph runs would cost as much again as shaping them.
    auto layout = std::make_shared<QTextLayout>(text, font);
    layout->setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(direction);
    layout->setTextOption(option);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    if (line.isValid()) {
        line.setPosition(QPointF(0, 0));
    }
    layout->endLayout();
    if (line.isValid()) {
        run.advance = line.horizontalAdvance();
        run.ascent = line.ascent();
        run.layout = std::move(layout);
    }
    return run;
}

} // namespace

size_t qHash(const TextRunCache::Key& key, size_t seed) {
    return qHashMulti(seed, key.text, key.font, static_cast<int>(key.direction));
}

TextRunCache::TextRunCache(qsizetype generationSize) : generationSize_(std::max<qsizetype>(generationSize, 1)) {}

TextRunCache::FontEntry& TextRunCache::fontEntry(const QFont& font) {
    auto found = fonts_.find(font);
    if (found == fonts_.end()) {
        if (fonts_.size() >= maxFonts) {
            for (const FontEntry& entry : std::as_const(fonts_)) {
                droppedShapings_ += entry.glyphs->shapings();
            }
            fonts_.clear();
        }
        const QFontMetricsF metrics(font);
        found = fonts_.insert(font, FontEntry{std::make_shared<FontGlyphs>(font), metrics.ascent(), metrics.descent()});
    }
    return found.value();
}

qsizetype TextRunCache::shapings() const {
    qsizetype total = wholeShapings_ + droppedShapings_;
    for (const FontEntry& entry : fonts_) {
        total += entry.glyphs->shapings();
    }
    return total;
}

TextRun TextRunCache::run(const QString& text, const QFont& font, Qt::LayoutDirection direction) {
    Key key{text, font, direction};
    if (const auto found = current_.constFind(key); found != current_.cend()) return found.value();
    TextRun run;
    if (const auto older = previous_.constFind(key); older != previous_.cend()) {
        run = older.value();
    } else {
        FontEntry& entry = fontEntry(font);
        std::optional<PlacedGlyphs> placed;
        if (direction == Qt::LeftToRight) {
            placed = entry.glyphs->place(text);
        }
        if (placed) {
            run.advance = placed->advance;
            run.ascent = entry.glyphs->ascent();
            run.glyphs = std::make_shared<const std::vector<QGlyphRun>>(std::move(placed->runs));
        } else {
            ++wholeShapings_;
            run = layOut(text, font, direction);
        }
        run.fontAscent = entry.ascent;
        run.fontDescent = entry.descent;
    }
    if (current_.size() >= generationSize_) {
        previous_ = std::move(current_);
        current_.clear();
    }
    current_.insert(std::move(key), run);
    return run;
}

TextRunCache& TextRunCache::forThisThread() {
    thread_local TextRunCache cache;
    return cache;
}

void drawTextRun(QPainter& painter, const QPointF& origin, const TextRun& run) {
    if (run.glyphs) {
        // Where a layout drawn at the line's top would put the baseline: its origin is taken to
        // 1/64 of a pixel, and the line's ascent added.
        const auto toFixed = [](double value) { return std::round(value * 64) / 64; };
        const QPointF baseline(toFixed(origin.x()), toFixed(origin.y() - run.ascent) + run.ascent);
        for (const QGlyphRun& glyphs : *run.glyphs) {
            painter.drawGlyphRun(baseline, glyphs);
        }
    } else if (run.layout) {
        run.layout->draw(&painter, QPointF(origin.x(), origin.y() - run.ascent));
    }
}

} // namespace kestrevane
