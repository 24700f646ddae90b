#include "strip/TextRunCache.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>

#include <algorithm>

namespace kestrevane {

namespace {

TextRun layOut(const QString& text, const QFont& font, Qt::LayoutDirection direction) {
    TextRun run;
    const QFontMetricsF metrics(font);
    run.fontAscent = metrics.ascent();
    run.fontDescent = metrics.descent();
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

TextRun TextRunCache::run(const QString& text, const QFont& font, Qt::LayoutDirection direction) {
    Key key{text, font, direction};
    if (const auto found = current_.constFind(key); found != current_.cend()) return found.value();
    TextRun run;
    if (const auto older = previous_.constFind(key); older != previous_.cend()) {
        run = older.value();
    } else {
        run = layOut(text, font, direction);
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
    if (run.layout) {
        run.layout->draw(&painter, QPointF(origin.x(), origin.y() - run.ascent));
    }
}

} // namespace kestrevane
