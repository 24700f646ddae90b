/*
 * Binds the world-clocks editor to the application's calendar code by filling the three callbacks
 * that a WorldClockSource carries.
 */
#include "settings/WorldClockSource.h"

#include "calendar/CalendarCalc.h"
#include "calendar/WorldClockCatalogue.h"
#include "core/Date.h"

namespace kestrevane {

WorldClockSource WorldClockSource::standard() {
    WorldClockSource source;
    source.defaults = [] { return WorldClockCatalogue::defaults(); };
    source.search = [](const QString& query, const std::vector<WorldClockCity>& chosen, int limit) {
        return WorldClockCatalogue::search(query, chosen, limit);
    };
    // The catalogue interface passes a QDateTime while CalendarCalc takes a Date, so the moment is
    // converted on each call.
    source.offsetLabel = [](const QString& zoneId, const QDateTime& now, const QString& localZoneId) {
        return CalendarCalc::offsetLabel(zoneId, Date::fromQDateTime(now), localZoneId);
    };
    return source;
}

}  // namespace kestrevane
