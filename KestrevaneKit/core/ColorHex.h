#pragma once
// Colours written as hexadecimal text ("#0A84FF", "0A84FF80").
#include <QColor>
#include <QStringView>

namespace kestrevane {

// Reads "RRGGBB" or "RRGGBBAA" (an optional leading "#" and "0x"; spaces and tabs around are
// ignored). Reading stops at the first character that is no hexadecimal digit; unreadable text
// is opaque black, or transparent black when it is eight characters long.
QColor colorFromHex(QStringView text);

} // namespace kestrevane
