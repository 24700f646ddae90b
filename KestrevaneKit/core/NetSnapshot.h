#pragma once
// The latest network reading: rates in kB/s (1,000 bytes per second), session totals in GB.
#include <QString>

namespace kestrevane {

struct NetSnapshot {
    double downKBs = 0;
    double upKBs = 0;
    bool rateValid = false;     // the rates come from two counter samples
    QString ip;                 // IPv4 address of the primary interface; empty when none
    QString router;
    QString ssid;
    QString interface;          // name of the primary interface
    double sessionDownGB = 0;
    double sessionUpGB = 0;
    QString linkLabel;          // "Wi-Fi", "Ethernet", "VPN", "Not connected" ...
    int rssi = 0;               // dBm
    int txRateMbps = 0;
    QString band;               // "2.4 GHz", "5 GHz" or "6 GHz"
    int wifiChannel = 0;
    int wifiChannelWidthMHz = 0;
    int wifiNoise = 0;          // dBm

    friend bool operator==(const NetSnapshot&, const NetSnapshot&) = default;
};

} // namespace kestrevane
