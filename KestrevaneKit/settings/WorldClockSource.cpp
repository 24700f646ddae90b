#include "settings/WorldClockSource.h"

namespace kestrevane {

WorldClockSource WorldClockSource::standard() {
    // SEAM (world-clock catalogue): until the calendar layer's catalogue, search and offset labels
    // land, there are no default cities, no matches and no offsets.
    WorldClockSource catalogue;
    catalogue.defaults = [] { return std::vector<WorldClockCity>{}; };
    catalogue.search = [](const QString&, const std::vector<WorldClockCity>&, int) {
        return std::vector<WorldClockCity>{};
    };
    catalogue.offsetLabel = [](const QString&, const QDateTime&, const QString&) { return QString(); };
    return catalogue;
}

}  // namespace kestrevane
