// The strip's remembered texts: each width is what measuring would say, each drawing is what
// drawing the text would paint, for the text and the font asked about, and the cache stays
// bounded however many texts pass through it.
#include "strip/TextRunCache.h"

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

QImage painted(const std::function<void(QPainter&)>& draw, Qt::LayoutDirection direction) {
    QImage image(160, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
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
