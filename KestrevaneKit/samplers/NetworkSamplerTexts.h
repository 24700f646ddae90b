/*
 * Supplies the fixed words that tell the user how the machine is connected, each from an inline
 * function so that several source files can include the definitions, with the string data built at
 * compile time.
 */
#pragma once
// User-visible texts of the network reading: the connection labels.
#include <QString>

namespace kestrevane::networktexts {

inline QString wifi() { return QStringLiteral("Wi-Fi"); }
inline QString notConnected() { return QStringLiteral("Not connected"); }
inline QString ethernet() { return QStringLiteral("Ethernet"); }
inline QString vpn() { return QStringLiteral("VPN"); }
inline QString bridge() { return QStringLiteral("Bridge"); }
inline QString bluetooth() { return QStringLiteral("Bluetooth"); }
inline QString iPhoneUsb() { return QStringLiteral("iPhone USB"); }
inline QString thunderbolt() { return QStringLiteral("Thunderbolt"); }

} // namespace kestrevane::networktexts
