#pragma once
// The world clocks one can choose: the default list, the catalogue of cities and the search over it.
//
// API (what the world-clocks editor and the clock panel call):
//   WorldClockCatalogue::defaults()   San Francisco, New York, London, Tokyo: the list that applies
//                                     while Prefs::worldClocks is unset.
//   WorldClockCatalogue::catalogue()  every choosable city, built once per process (thread-safe)
//                                     from the curated cities and the system's zones (ICU's
//                                     canonical places under their current tzdata names, so
//                                     Kyiv rather than Kiev and no alias such as "US/…" or
//                                     "Australia/North"), de-duplicated by name ignoring case,
//                                     sorted by name with the locale's collation (case-insensitive).
//   WorldClockCatalogue::search(query, leaveOut, limit)
//                                     at most `limit` catalogue cities: blank query → the first
//                                     `limit` not left out; otherwise the cities whose name or zone
//                                     contains the trimmed query (collation, case-insensitive),
//                                     names that begin with it first. A city's former names
//                                     (Kiev, Calcutta, Saigon) find it too. A city of `leaveOut` is left
//                                     out only under its exact name and zone (its id). The editor
//                                     passes the chosen list (or the defaults while unset) and 40.
// `build` and `find` are the same rules over given inputs (tests, other locales).
#include "core/WorldClockCity.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace kestrevane {

class WorldClockCatalogue {
public:
    static const std::vector<WorldClockCity>& defaults();
    static const WorldClockCatalogue& catalogue();
    static std::vector<WorldClockCity> search(const QString& query, const std::vector<WorldClockCity>& leaveOut,
                                              int limit);

    // The places the system's zones name: identifiers in the system's order, and the former
    // names of a renamed one's city ("Europe/Kyiv" → "Kiev").
    struct Zones {
        QStringList ids;
        QHash<QString, QStringList> formerNames;
    };
    // The catalogue made from these zones, sorted for `locale` (an ICU locale identifier such as
    // "de_DE").
    static WorldClockCatalogue build(const QStringList& zoneIds, const QString& locale,
                                     const QHash<QString, QStringList>& formerNames = {});
    // ICU's canonical place zones, each under its current name from tzdata's tables (zone.tab and
    // zone1970.tab in `tzdataFolder`) when they are installed: a zone neither lists, under any of
    // its names, is left out; without the tables ICU's names stay.
    static Zones systemZones(const QString& tzdataFolder = QStringLiteral("/usr/share/zoneinfo"));

    const std::vector<WorldClockCity>& cities() const { return cities_; }
    // The search over this catalogue (what the static search runs on the shared one).
    std::vector<WorldClockCity> find(const QString& query, const std::vector<WorldClockCity>& leaveOut,
                                     int limit) const;

    WorldClockCatalogue(WorldClockCatalogue&&) noexcept;
    WorldClockCatalogue& operator=(WorldClockCatalogue&&) noexcept;
    ~WorldClockCatalogue();

    struct Matcher;

private:
    WorldClockCatalogue();
    std::vector<WorldClockCity> cities_;
    std::unique_ptr<Matcher> matcher_; // the locale's collation, for the search
};

} // namespace kestrevane
