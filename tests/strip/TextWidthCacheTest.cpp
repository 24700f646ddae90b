// The strip's remembered text widths: each answer is what measuring would say, for the text and
// the font asked about, and the cache stays bounded however many texts pass through it.
#include "strip/TextWidthCache.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

namespace kestrevane {
namespace {

QFont sized(double points, bool bold = false) {
    QFont font;
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

TEST(TextWidthCache, EachWidthIsTheMeasuredWidthOfThatTextInThatFont) {
    TextWidthCache cache(2);
    // Same texts in other fonts, and back again after the cache has turned over.
    const std::pair<QString, QFont> asked[] = {
        {QStringLiteral("42%"), sized(11)},       {QStringLiteral("42%"), sized(8.8)},
        {QStringLiteral("42%"), sized(11, true)}, {QStringLiteral("1.2 GB/s"), sized(11)},
        {QStringLiteral("42%"), sized(11)},       {QStringLiteral("WWWWWWWW"), sized(11)},
        {QStringLiteral("42%"), sized(8.8)},      {QString(), sized(11)},
        {QStringLiteral("1.2 GB/s"), sized(11)},
    };
    for (const auto& [text, font] : asked) {
        EXPECT_DOUBLE_EQ(cache.advance(text, font), QFontMetricsF(font).horizontalAdvance(text))
            << text.toStdString() << " at " << font.pointSizeF();
    }
}

TEST(TextWidthCache, HoldsAtMostTwoGenerations) {
    TextWidthCache cache(8);
    const QFont font = sized(11);
    for (int i = 0; i < 1000; ++i) {
        cache.advance(QString::number(i), font);
        ASSERT_LE(cache.size(), 16);
    }
}

} // namespace
} // namespace kestrevane
