/*
 * Holds the strings that the battery reading shows as its state and condition; as inline variables
 * they stay single objects however many sources include them.
 */
#pragma once
// Texts of the battery reading.
#include <QString>

namespace kestrevane::batterytexts {

inline const QString onBattery = QStringLiteral("On battery");
inline const QString charging = QStringLiteral("Charging");
inline const QString charged = QStringLiteral("Charged");
inline const QString chargingPaused = QStringLiteral("Charging paused");
inline const QString notCharging = QStringLiteral("Not charging");
inline const QString pluggedInDraining = QStringLiteral("Plugged in · draining");
inline const QString normal = QStringLiteral("Normal");

} // namespace kestrevane::batterytexts
