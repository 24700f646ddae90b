#pragma once
// A text shown as a menu entry: Qt reads "&" in an action's text as the mark of a keyboard
// mnemonic, so every "&" is doubled to show as itself ("Clock & Calendar").
#include <QString>

namespace kestrevane {

inline QString menuText(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }

} // namespace kestrevane
