// The strip's remembered texts: each width is what measuring would say, each drawing is what
// drawing the text would paint, for the text and the font asked about (also where a font kerns or
// joins neighbours), a new figure made of characters already seen costs no shaping, and the cache
// stays bounded however many texts pass through it.
#include "strip/TextRunCache.h"

#include "theme/FontRegistration.h"
#include "theme/Fonts.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <functional>

namespace kestrevane {
namespace {

QFont sized(double points, bool bold = false) {
    QFont font;
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

TEST(TextRunCache, EachWidthIsTheMeasuredWidthOfThatTextInThatFont) {
    TextRunCache cache(2);
    // Same texts in other fonts, and back again after the cache has turned over.
    const std::pair<QString, QFont> asked[] = {
        {QStringLiteral("42%"), sized(11)},       {QStringLiteral("42%"), sized(8.8)},
        {QStringLiteral("42%"), sized(11, true)}, {QStringLiteral("1.2 GB/s"), sized(11)},
        {QStringLiteral("42%"), sized(11)},       {QStringLiteral("WWWWWWWW"), sized(11)},
        {QStringLiteral("42%"), sized(8.8)},      {QString(), sized(11)},
        {QStringLiteral("1.2 GB/s"), sized(11)},
    };
    for (const auto& [text, font] : asked) {
        EXPECT_DOUBLE_EQ(cache.run(text, font).advance, QFontMetricsF(font).horizontalAdvance(text))
            << text.toStdString() << " at " << font.pointSizeF();
    }
}

QImage painted(const std::function<void(QPainter&)>& draw, Qt::LayoutDirection direction, double scale = 1) {
    QImage image(QSize(160, 40) * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setLayoutDirection(direction);
    painter.setPen(QColor(20, 30, 40));
    draw(painter);
    return image;
}

TEST(TextRunCache, ADrawnRunPaintsWhatDrawingTheTextPaints) {
    TextRunCache cache;
    // Digits, units, a minus sign and a degree sign, a time of day, a right-to-left text and a
    // text that needs a fallback font.
    const QString texts[] = {
        QStringLiteral("42%"),         QStringLiteral("1.2 GB/s"),         QStringLiteral("\u22123 \u00B0C"),
        QStringLiteral("12:04:05 PM"), QStringLiteral("\u05E9\u05DC\u05D5\u05DD 42"), QStringLiteral("\u2191 3 KB/s \u2193"),
    };
    const QPointF baseline(6, 28);
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        for (const QString& text : texts) {
            const QFont font = sized(11);
            const QImage expected = painted(
                [&](QPainter& p) {
                    p.setFont(font);
                    p.drawText(baseline, text);
                },
                direction);
            ASSERT_NE(expected, painted([](QPainter&) {}, direction)) << "nothing drawn";
            const QImage actual =
                painted([&](QPainter& p) { drawTextRun(p, baseline, cache.run(text, font, direction)); }, direction);
            EXPECT_EQ(actual, expected) << text.toStdString() << " direction " << direction;
        }
    }
}

// Texts placed from glyphs shaped one character at a time, in faces that kern ("AV", "T.", "Wa"),
// join letters ("ffi") or, in the figure face, join punctuation ("->", "...", "::", "!="): each
// must paint what shaping the whole text paints, at fractional positions and at scale 2.
TEST(TextRunCache, GlyphsPlacedOneByOnePaintWhatTheWholeTextPaints) {
    registerBundledFonts();
    const QString texts[] = {
        QStringLiteral("42%"),     QStringLiteral("3.41 MB/s"), QStringLiteral("12.5 GB"),  QStringLiteral("65\u00B0C"),
        QStringLiteral("100%"),    QStringLiteral("7.1 W"),     QStringLiteral("Wed 12 Dec"), QStringLiteral("AV 12"),
        QStringLiteral("T.4"),     QStringLiteral("Wa"),        QStringLiteral("ffi"),        QStringLiteral("1->2"),
        QStringLiteral("1...2"),   QStringLiteral("10::30"),    QStringLiteral("a!=b"),       QStringLiteral("\u2191 3"),
        QStringLiteral(" 42"),     QStringLiteral("42 "),       QStringLiteral("\u2212 1"),
    };
    std::vector<QFont> fonts = {sized(11), sized(8.5, true), Fonts{Skin::expressive}.label(8.5, QFont::Bold)};
    for (const Skin skin : {Skin::native, Skin::expressive}) {
        fonts.push_back(Fonts{skin}.figure(11.5, QFont::Medium));
        fonts.push_back(Fonts{skin}.figure(9.5, QFont::DemiBold));
    }
    TextRunCache cache;
    for (const QFont& font : fonts) {
        for (const QString& text : texts) {
            for (const double scale : {1.0, 2.0}) {
                for (const QPointF baseline : {QPointF(6, 28), QPointF(17.77, 27.45)}) {
                    const QImage expected = painted(
                        [&](QPainter& p) {
                            p.setFont(font);
                            p.drawText(baseline, text);
                        },
                        Qt::LeftToRight, scale);
                    const TextRun run = cache.run(text, font);
                    const QImage actual =
                        painted([&](QPainter& p) { drawTextRun(p, baseline, run); }, Qt::LeftToRight, scale);
                    EXPECT_EQ(actual, expected) << text.toStdString() << " in " << font.family().toStdString() << " "
                                                << font.pointSizeF() << " at " << baseline.x() << "," << baseline.y()
                                                << " scale " << scale << (run.glyphs ? " (placed)" : " (shaped)");
                    EXPECT_EQ(run.advance, QFontMetricsF(font).horizontalAdvance(text)) << text.toStdString();
                }
            }
        }
    }
}

TEST(TextRunCache, ANewFigureOfCharactersAlreadySeenCostsNoShaping) {
    registerBundledFonts();
    for (const QFont& font : {Fonts{Skin::native}.figure(11.5, QFont::Medium), Fonts{Skin::expressive}.figure(11.5, QFont::Medium)}) {
        TextRunCache cache(1); // no whole text is remembered
        // Every group of three digits, and each unit after two digits, once.
        for (int i = 0; i < 1000; ++i) {
            cache.run(QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')), font);
            cache.run(QStringLiteral("%1.%2 GB").arg(i / 100).arg(i % 100, 2, 10, QLatin1Char('0')), font);
            cache.run(QStringLiteral("%1.%2 GB").arg(i / 10).arg(i % 10), font);
            cache.run(QStringLiteral("%1%").arg(i % 100, 2, 10, QLatin1Char('0')), font);
        }
        const qsizetype before = cache.shapings();
        for (const QString& text : {QStringLiteral("31415"), QStringLiteral("27.18 GB"), QStringLiteral("1618%"),
                                    QStringLiteral("4.66 GB"), QStringLiteral("86420")}) {
            const TextRun run = cache.run(text, font);
            EXPECT_TRUE(run.glyphs) << text.toStdString() << " in " << font.family().toStdString();
            EXPECT_EQ(run.advance, QFontMetricsF(font).horizontalAdvance(text)) << text.toStdString();
        }
        EXPECT_EQ(cache.shapings(), before) << font.family().toStdString();
    }
}

TEST(TextRunCache, HoldsAtMostTwoGenerations) {
    TextRunCache cache(8);
    const QFont font = sized(11);
    for (int i = 0; i < 1000; ++i) {
        cache.run(QString::number(i), font);
        ASSERT_LE(cache.size(), 16);
    }
}

} // namespace
} // namespace kestrevane
