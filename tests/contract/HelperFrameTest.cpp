/*
 * Checks the framing of messages and the strict base64 decoding that go with the helper. Frames
 * built by wrap, or by hand through header, are put in a QBuffer and read back with take, which
 * reports a status and a payload. A refused frame must leave the read position alone. The decoder
 * is run over a table of texts and then over round trips of binary data.
 */
#include "contract/HelperFrame.h"
#include "contract/StrictBase64.h"

#include <gtest/gtest.h>

#include <QBuffer>

using namespace kestrevane;

namespace {

QByteArray header(quint32 length) {
    const char bytes[] = {char(length >> 24), char(length >> 16), char(length >> 8), char(length)};
    return QByteArray(bytes, 4);
}

} // namespace

TEST(HelperFrame, WrapsWithABigEndianLength) {
    // The explicit size of 6 matters, because a QByteArray built from the bare literal would stop
    // at its leading zero byte.
    EXPECT_EQ(HelperFrame::wrap("{}"), QByteArray("\0\0\0\x02{}", 6));
    // 0x10203 is 66051 bytes, chosen so that each length byte differs and a swapped order would
    // show.
    EXPECT_EQ(HelperFrame::wrap(QByteArray(0x10203, 'x')).left(4), QByteArray("\0\x01\x02\x03", 4));
}

TEST(HelperFrame, TakesFramesOneAtATime) {
    QByteArray stream = HelperFrame::wrap("first") + HelperFrame::wrap("") + HelperFrame::wrap("third");
    QBuffer buffer(&stream);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray expected[] = {"first", "", "third"};
    for (const QByteArray& body : expected) {
        const auto next = HelperFrame::take(buffer, HelperFrame::requestLimit);
        ASSERT_EQ(next.status, HelperFrame::Status::complete);
        EXPECT_EQ(next.payload, body);
    }
    EXPECT_EQ(HelperFrame::take(buffer, HelperFrame::requestLimit).status, HelperFrame::Status::incomplete);
}

TEST(HelperFrame, IncompleteAndOversizedFramesReadNothing) {
    struct Case {
        QByteArray bytes;
        HelperFrame::Status status;
    };
    // The cut frame keeps 7 of 10 bytes, the prefix and half the body. The oversized cases carry
    // no body, so the declared length alone must decide, and one byte past 64 KiB is enough.
    const Case cases[] = {
        {QByteArray("\0\0", 2), HelperFrame::Status::incomplete},
        {HelperFrame::wrap("abcdef").left(7), HelperFrame::Status::incomplete},
        {header(64 * 1024) + QByteArray(64 * 1024, 'x'), HelperFrame::Status::complete},
        {header(64 * 1024 + 1), HelperFrame::Status::oversized},
        {header(0xFFFFFFFFu), HelperFrame::Status::oversized},
    };
    for (const Case& c : cases) {
        QByteArray data = c.bytes;
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        const auto next = HelperFrame::take(buffer, HelperFrame::requestLimit);
        EXPECT_EQ(next.status, c.status);
        if (c.status != HelperFrame::Status::complete) {
            EXPECT_EQ(buffer.pos(), 0);
        }
    }
}

TEST(StrictBase64, AcceptsOnlyPaddedStandardAlphabet) {
    struct Case {
        const char* text;
        std::optional<QByteArray> bytes;
    };
    // Empty text decodes to an empty array, which is a success and distinct from nullopt.
    const Case cases[] = {
        {"", QByteArray()},
        {"Zg==", QByteArray("f")},
        {"Zm8=", QByteArray("fo")},
        {"Zm9v", QByteArray("foo")},
        {"+/+/", QByteArray("\xfb\xff\xbf", 3)},
        {"Zg", std::nullopt},
        {"Zg=", std::nullopt},
        {"Zg===", std::nullopt},
        {"=Zg=", std::nullopt},
        {"Zg==Zg==", std::nullopt},
        {"Zm9v\n", std::nullopt},
        {"Zm 9", std::nullopt},
        {"-_-_", std::nullopt},
        {"Z===", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decodeStrictBase64(QByteArray(c.text)), c.bytes) << c.text;
    }
    const QByteArray all = [] {
        QByteArray bytes;
        for (int i = 0; i < 256; ++i) {
            bytes.append(char(i));
        }
        return bytes;
    }();
    // Lengths 100 to 107 cover each remainder modulo 3, so all padding forms occur.
    for (int length = 0; length < 8; ++length) {
        EXPECT_EQ(decodeStrictBase64(all.right(100 + length).toBase64()), all.right(100 + length));
    }
}
