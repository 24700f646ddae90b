#pragma once
// battery-history.json: the stored unplugged periods and daily health points, as one compact JSON
// object {"sessions": [...], "health": [...]}. Dates are seconds since 2001-01-01 UTC. A missing
// key or a value of the wrong type makes the whole file unreadable; other keys are ignored. The
// merge keeps only rows that make sense and leaves one row per start (or day), sorted and capped.
#include "history/BatterySession.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace kestrevane {

struct BatteryHistoryArchive {
    static constexpr std::size_t maxSessions = 180;
    static constexpr std::size_t maxHealthPoints = 365;
    static constexpr double highestHealth = 110;

    std::vector<BatterySession> sessions;  // oldest first
    std::vector<BatteryHealthPoint> health;  // oldest first

    // The file's bytes. A row holding a number that is not finite is left out, so that one bad
    // value never turns into a null that makes the whole file unreadable on the next load.
    QByteArray encode() const;
    // Nothing when the bytes are not a readable file.
    static std::optional<BatteryHistoryArchive> decode(const QByteArray& bytes);

    // Rows worth keeping: finite values, charges from 0 to 100, a start not after the end, health
    // from 0 to 110, no negative count of cycles.
    static bool isValid(const BatterySession& session);
    static bool isValid(const BatteryHealthPoint& point);

    // The stored rows followed by the rows in memory: invalid rows dropped, one row per
    // `startedAt` (per `date`) where the later one wins, oldest first, the newest 180 (365) kept.
    static BatteryHistoryArchive merged(const BatteryHistoryArchive& stored, const BatteryHistoryArchive& memory);

    friend bool operator==(const BatteryHistoryArchive&, const BatteryHistoryArchive&) = default;
};

} // namespace kestrevane
