/*
 * Carries the folder choices to and from JSON. Both methods must use the same five keys, or a
 * saved choice would be lost on the next load. Bookmarks are bytes and travel as Base64, the other
 * members as plain text.
 */
#include "core/ExternalAccessConfig.h"

namespace kestrevane {

Json ExternalAccessConfig::toJson() const {
    Json object = Json::object();
    if (claudeBookmark) {
        object["claudeBookmark"] = json::base64(*claudeBookmark);
    }
    if (claudeFolderName) {
        object["claudeFolderName"] = json::text(*claudeFolderName);
    }
    if (codexBookmark) {
        object["codexBookmark"] = json::base64(*codexBookmark);
    }
    if (codexFolderName) {
        object["codexFolderName"] = json::text(*codexFolderName);
    }
    if (calendarFolder) {
        object["calendarFolder"] = json::text(*calendarFolder);
    }
    return object;
}

std::optional<ExternalAccessConfig> ExternalAccessConfig::fromJson(const Json& value) {
    if (!value.is_object()) {
        return std::nullopt;
    }
    // An empty object is valid and gives a config with five absent fields, which toJson turns into
    // an empty object again.
    ExternalAccessConfig config;
    config.claudeBookmark = json::readBase64(value, "claudeBookmark");
    config.claudeFolderName = json::readString(value, "claudeFolderName");
    config.codexBookmark = json::readBase64(value, "codexBookmark");
    config.codexFolderName = json::readString(value, "codexFolderName");
    config.calendarFolder = json::readString(value, "calendarFolder");
    return config;
}

} // namespace kestrevane
