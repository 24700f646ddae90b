/*
 * Maps a city and its zone to a JSON object and back; reading checks that both strings are
 * present, not that the zone exists.
 */
#include "core/WorldClockCity.h"

namespace kestrevane {

Json WorldClockCity::toJson() const {
    Json object = Json::object();
    object["name"] = json::text(name);
    object["timeZone"] = json::text(timeZone);
    return object;
}

std::optional<WorldClockCity> WorldClockCity::fromJson(const Json& value) {
    auto name = json::readString(value, "name");
    auto zone = json::readString(value, "timeZone");
    if (!name || !zone) {
        return std::nullopt;
    }
    return WorldClockCity{*name, *zone};
}

} // namespace kestrevane
