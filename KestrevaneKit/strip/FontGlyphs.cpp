/*
 * Builds a text's glyph runs out of characters shaped one by one, and gives nothing when that
 * could differ from shaping the text whole. place() asks glyph() about each character, then
 * placedAlike() about overlapping groups of neighbours, and adds up cached advances only when both
 * agree. Both checks get their measurements from shape(), which lays out a single line and reads
 * its glyph runs back. The caches fill as texts arrive and belong to one font.
 */
#include "strip/FontGlyphs.h"

#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

namespace kestrevane {

namespace {

// Groups of neighbours remembered per font before the memory starts again.
constexpr qsizetype maxGroups = 8192;

// Characters that lay out the same in a left-to-right line wherever they stand: no right-to-left
// or Arabic-number direction, no mark, control, format, surrogate or line and paragraph separator.
bool placeable(QChar c) {
    // Private-use and unassigned characters are refused as well. Texts are walked one UTF-16 unit
    // at a time, so a character outside the basic plane shows up as two surrogates and is refused
    // here.
    switch (c.category()) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned: return false;
    default: break;
    }
    switch (c.direction()) {
    case QChar::DirL:
    case QChar::DirEN:
    case QChar::DirES:
    case QChar::DirET:
    case QChar::DirCS:
    case QChar::DirON:
    case QChar::DirWS: return true;
    default: return false;
    }
}

// Packs up to three UTF-16 units into the low 48 bits and the length above them: "ab" gives
// 0x0002000000610062. A fourth unit would run into the length bits.
quint64 groupKey(QStringView group) {
    quint64 key = 0;
    for (const QChar c : group) {
        key = (key << 16) | c.unicode();
    }
    return key | (static_cast<quint64>(group.size()) << 48);
}

} // namespace

// The ascent of "0" is the reference that glyph() and placedAlike() compare against, so it must be
// set before either runs.
FontGlyphs::FontGlyphs(const QFont& font) : font_(font) { ascent_ = shape(QStringLiteral("0")).ascent; }

FontGlyphs::Shaped FontGlyphs::shape(const QString& text) {
    ++shapings_;
    QTextLayout layout(text, font_);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
    Shaped shaped;
    // The empty result has no glyphs, so the glyph counts tested by the callers fail and the text
    // is refused.
    if (!line.isValid()) {
        return shaped;
    }
    shaped.advance = line.horizontalAdvance();
    shaped.ascent = line.ascent();
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const int face = faceOf(run.rawFont());
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < std::min(indexes.size(), positions.size()); ++i) {
            shaped.faces.push_back(face);
            shaped.indexes.push_back(indexes[i]);
            // The run's positions count from the top of the line; taking off the ascent puts the
            // baseline at y = 0.
            shaped.positions.push_back(positions[i] - QPointF(0, shaped.ascent));
        }
    }
    return shaped;
}

// Faces are only ever appended, so an index stored in a cached glyph stays right.
int FontGlyphs::faceOf(const QRawFont& face) {
    const auto found = std::find(faces_.begin(), faces_.end(), face);
    if (found != faces_.end()) {
        return static_cast<int>(found - faces_.begin());
    }
    faces_.push_back(face);
    return static_cast<int>(faces_.size()) - 1;
}

// Refused characters are cached too, so they are not shaped again. The reference points into the
// hash and holds only until the next insertion.
const FontGlyphs::Glyph& FontGlyphs::glyph(QChar character) {
    const auto found = glyphs_.constFind(character.unicode());
    if (found != glyphs_.cend()) {
        return found.value();
    }
    Glyph glyph;
    if (placeable(character)) {
        const Shaped shaped = shape(QString(character));
        // A fallback face with another ascent would move the line's baseline, so such a character
        // is refused.
        if (shaped.indexes.size() == 1 && shaped.ascent == ascent_) {
            glyph = Glyph{true, shaped.faces.front(), shaped.indexes.front(), shaped.positions.front(),
                          shaped.advance};
        }
    }
    return glyphs_.insert(character.unicode(), glyph).value();
}

bool FontGlyphs::placedAlike(QStringView group) {
    const quint64 key = groupKey(group);
    if (const auto found = groups_.constFind(key); found != groups_.cend()) {
        return found.value();
    }
    const Shaped shaped = shape(group.toString());
    // Compares the group's shaping with its characters set side by side. With advances of 7 and 7,
    // kerning that puts the second glyph at 6 instead of 7 makes the answer false.
    bool alike = shaped.indexes.size() == static_cast<std::size_t>(group.size()) && shaped.ascent == ascent_;
    double x = 0;
    for (qsizetype i = 0; alike && i < group.size(); ++i) {
        const Glyph& own = glyph(group[i]);
        alike = own.usable && faces_[own.face] == faces_[shaped.faces[i]] && own.index == shaped.indexes[i] &&
                QPointF(x, 0) + own.offset == shaped.positions[i];
        x += own.advance;
    }
    // The glyph positions say nothing about the space after the last glyph; the total advance
    // does.
    alike = alike && x == shaped.advance;
    if (groups_.size() >= maxGroups) {
        groups_.clear();
    }
    groups_.insert(key, alike);
    return alike;
}

std::optional<PlacedGlyphs> FontGlyphs::place(const QString& text) {
    // The empty test has to come first, because front() and back() need a character.
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace()) {
        return std::nullopt;
    }
    for (const QChar c : text) {
        if (!glyph(c).usable) {
            return std::nullopt;
        }
    }
    const QStringView view(text);
    // Groups overlap by two: five characters are checked as 0–2, 1–3 and 2–4, and a text of two as
    // one pair.
    if (text.size() > 1) {
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            if (!placedAlike(view.sliced(i, std::min<qsizetype>(3, text.size() - i)))) {
                return std::nullopt;
            }
            if (i + 3 >= text.size()) {
                break; // the last group reached the end
            }
        }
    }
    PlacedGlyphs placed;
    QList<quint32> indexes;
    QList<QPointF> positions;
    int face = -1;
    // A glyph run holds a single raw font, so the run is closed whenever the face changes. The
    // first call finds nothing gathered and returns.
    const auto close = [&] {
        if (indexes.isEmpty()) {
            return;
        }
        QGlyphRun run;
        run.setRawFont(faces_[face]);
        run.setGlyphIndexes(indexes);
        run.setPositions(positions);
        placed.runs.push_back(std::move(run));
        indexes.clear();
        positions.clear();
    };
    double x = 0;
    for (const QChar c : text) {
        // The first loop has put each character into the cache and nothing is removed from it, so
        // this lookup finds its entry.
        const Glyph& own = glyphs_.constFind(c.unicode()).value();
        if (own.face != face) {
            close();
            face = own.face;
        }
        indexes.push_back(own.index);
        positions.push_back(QPointF(x, 0) + own.offset);
        x += own.advance;
    }
    close();
    placed.advance = x;
    return placed;
}

} // namespace kestrevane
