#pragma once
// A world clock: a city name and the time zone it uses.
#include "core/JsonValues.h"

#include <QString>
#include <optional>

namespace kestrevane {

struct WorldClockCity {
    QString name;
    QString timeZone; // a zone identifier such as "Europe/London"

    friend bool operator==(const WorldClockCity&, const WorldClockCity&) = default;

    // "name|timeZone": the key of lists of cities.
    QString id() const { return name + QLatin1Char('|') + timeZone; }

    // {"name": ..., "timeZone": ...}, name first.
    Json toJson() const;
    // Both keys are required and must be texts; nothing otherwise.
    static std::optional<WorldClockCity> fromJson(const Json& value);
};

} // namespace kestrevane
