#pragma once
// What the world-clocks editor asks of the city catalogue: the default cities, the search, and a
// zone's offset from the local zone. Tests hand in their own; the application's comes from the
// calendar layer.
#include "core/WorldClockCity.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <vector>

namespace kestrevane {

struct WorldClockSource {
    // The cities an absent preference stands for.
    std::function<std::vector<WorldClockCity>()> defaults;
    // At most `limit` cities matching `query` that are not in `chosen`, best first.
    std::function<std::vector<WorldClockCity>(const QString& query, const std::vector<WorldClockCity>& chosen,
                                              int limit)>
        search;
    // "local", "+9h", "−3:30": the zone at `now` against the local zone.
    std::function<QString(const QString& zoneId, const QDateTime& now, const QString& localZoneId)> offsetLabel;

    // The application's catalogue.
    static WorldClockSource standard();
};

}  // namespace kestrevane
