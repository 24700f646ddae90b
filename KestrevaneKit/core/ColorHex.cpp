/*
 * Turns hexadecimal text into a colour in three steps: trim blanks and one "#", read the leading
 * digits into a 64-bit number, then cut that number into bytes. The length of the trimmed text,
 * not the count of digits read, decides whether the lowest byte is alpha.
 */
#include "core/ColorHex.h"

#include <cstdint>
#include <limits>
#include <optional>

namespace kestrevane {

namespace {

std::optional<int> hexDigit(QChar ch) {
    const char16_t u = ch.unicode();
    if (u >= u'0' && u <= u'9') {
        return u - u'0';
    }
    if (u >= u'a' && u <= u'f') {
        return u - u'a' + 10;
    }
    if (u >= u'A' && u <= u'F') {
        return u - u'A' + 10;
    }
    return std::nullopt;
}

// Leading hexadecimal number with an optional "0x"; saturates on overflow; 0 when nothing reads.
std::uint64_t scanHex(QStringView text) {
    qsizetype i = 0;
    // The prefix is skipped only when a digit follows; otherwise reading starts at the "0" and
    // stops at the "x".
    if (text.size() >= 3 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X') && hexDigit(text[2])) {
        i = 2;
    }
    std::uint64_t value = 0;
    bool overflow = false;
    for (; i < text.size(); ++i) {
        const auto digit = hexDigit(text[i]);
        if (!digit) {
            break;
        }
        // Checked before the shift, which would push the top four bits out. The flag stays set
        // while the remaining digits are consumed.
        if (value > (std::numeric_limits<std::uint64_t>::max() >> 4)) {
            overflow = true;
        }
        value = (value << 4) | static_cast<std::uint64_t>(*digit);
    }
    return overflow ? std::numeric_limits<std::uint64_t>::max() : value;
}

bool isBlank(QChar ch) { return ch == u' ' || ch == u'\t'; }

} // namespace

QColor colorFromHex(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && isBlank(text[end - 1])) {
        --end;
    }
    QStringView trimmed = text.mid(begin, end - begin);
    if (trimmed.startsWith(u'#')) {
        trimmed = trimmed.mid(1);
    }
    const std::uint64_t value = scanHex(trimmed);
    const auto byte = [value](int shift) { return static_cast<int>((value >> shift) & 0xFF); };
    // "0A84FF80" gives red 10, green 132, blue 255 and alpha 128.
    if (trimmed.size() == 8) {
        return QColor(byte(24), byte(16), byte(8), byte(0));
    }
    return QColor(byte(16), byte(8), byte(0), 255);
}

} // namespace kestrevane
