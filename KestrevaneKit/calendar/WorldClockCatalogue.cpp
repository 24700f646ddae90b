/*
 * Builds a searchable list of cities with their time zones and answers text queries on it. Zone
 * identifiers come from ICU, checked against the tzdata tables, and are joined with a fixed list
 * of cities whose zones bear another city's name. The joined list is stripped of repeated names,
 * sorted for the locale and converted to ICU strings once. Searches then walk that list in order,
 * putting names that begin with the query ahead of other matches. The shared catalogue is built on
 * first use and kept for the life of the process.
 */
#include "calendar/WorldClockCatalogue.h"

#include "calendar/IcuText.h"

#include "core/ClockFormatter.h"
#include "core/DataFile.h"

#include <QSet>

#include <unicode/coll.h>
#include <unicode/strenum.h>
#include <unicode/stsearch.h>
#include <unicode/tblcoll.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <mutex>
#include <unordered_set>

namespace kestrevane {

namespace {

using icutext::fromIcu;
using icutext::toIcu;

struct CuratedCity {
    const char* name;
    const char* zone;
};

// Cities whose zone is named after another city; the order decides which name wins a tie.
constexpr CuratedCity curatedCities[] = {
    {"San Francisco", "America/Los_Angeles"}, {"Seattle", "America/Los_Angeles"},
    {"Las Vegas", "America/Los_Angeles"},     {"Washington, D.C.", "America/New_York"},
    {"Boston", "America/New_York"},           {"Miami", "America/New_York"},
    {"Atlanta", "America/New_York"},          {"Dallas", "America/Chicago"},
    {"Houston", "America/Chicago"},           {"Austin", "America/Chicago"},
    {"San Diego", "America/Los_Angeles"},     {"Montreal", "America/Toronto"},
    {"Ottawa", "America/Toronto"},            {"Beijing", "Asia/Shanghai"},
    {"Mumbai", "Asia/Kolkata"},               {"New Delhi", "Asia/Kolkata"},
    {"Bengaluru", "Asia/Kolkata"},            {"Canberra", "Australia/Sydney"},
    {"Gold Coast", "Australia/Brisbane"},     {"Wellington", "Pacific/Auckland"},
    {"Kyoto", "Asia/Tokyo"},                  {"Osaka", "Asia/Tokyo"},
    {"Barcelona", "Europe/Madrid"},           {"Milan", "Europe/Rome"},
    {"Munich", "Europe/Berlin"},              {"Frankfurt", "Europe/Berlin"},
    {"Geneva", "Europe/Zurich"},              {"Edinburgh", "Europe/London"},
    {"Manchester", "Europe/London"},          {"Abu Dhabi", "Asia/Dubai"},
    {"Tel Aviv", "Asia/Jerusalem"},           {"Rio de Janeiro", "America/Sao_Paulo"},
    {"Cupertino", "America/Los_Angeles"},
};

// Region groups whose identifiers are aliases or offsets rather than places.
constexpr const char* leftOutGroups[] = {"Etc", "SystemV", "US", "Canada", "Brazil", "Chile", "Mexico"};

// A collator of the locale that ignores case (secondary strength: accents still count).
std::unique_ptr<icu::RuleBasedCollator> caseInsensitiveCollator(const QString& locale) {
    // Returns null when no rule-based collator can be had. The catalogue then keeps its unsorted
    // order, and searches fall back to Qt's case-insensitive comparison.
    UErrorCode status = U_ZERO_ERROR;
    // The C locale's collation orders by code point, where case is a primary difference: it
    // takes the root collation instead.
    const icu::Locale icuLocale = locale.startsWith(QLatin1String("en_US_POSIX")) ? icu::Locale::getRoot()
                                                                                 : icu::Locale(locale.toUtf8().constData());
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icuLocale, status));
    if (U_FAILURE(status) || !collator) {
        // ICU calls return at once when handed a failed status, so it must be cleared before the
        // second attempt.
        status = U_ZERO_ERROR;
        collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status) || !collator) {
            return nullptr;
        }
    }
    collator->setStrength(icu::Collator::SECONDARY);
    // ICU's StringSearch takes a rule-based collator, not the general class.
    auto* ruleBased = dynamic_cast<icu::RuleBasedCollator*>(collator.get());
    if (ruleBased == nullptr) {
        return nullptr;
    }
    // `ruleBased` points to the same object, so the first owner must let go before the second
    // takes over, or it would be deleted twice.
    collator.release();
    return std::unique_ptr<icu::RuleBasedCollator>(ruleBased);
}

} // namespace

// The three lists run parallel to `cities_`: entry i in them belongs to city i. Anything that
// reorders or removes cities after the lists are filled must do the same to them.
struct WorldClockCatalogue::Matcher {
    std::unique_ptr<icu::RuleBasedCollator> collator;
    std::vector<icu::UnicodeString> names; // the cities' names and zones, converted once
    std::vector<icu::UnicodeString> zones;
    std::vector<std::vector<std::pair<icu::UnicodeString, QString>>> formerNames;  // per city
};

WorldClockCatalogue::WorldClockCatalogue() : matcher_(std::make_unique<Matcher>()) {}
// The moves and the destructor are defaulted here, below the definition of `Matcher`, because
// deleting one needs the complete type.
WorldClockCatalogue::WorldClockCatalogue(WorldClockCatalogue&&) noexcept = default;
WorldClockCatalogue& WorldClockCatalogue::operator=(WorldClockCatalogue&&) noexcept = default;
WorldClockCatalogue::~WorldClockCatalogue() = default;

const std::vector<WorldClockCity>& WorldClockCatalogue::defaults() {
    static const std::vector<WorldClockCity> cities{
        {QStringLiteral("San Francisco"), QStringLiteral("America/Los_Angeles")},
        {QStringLiteral("New York"), QStringLiteral("America/New_York")},
        {QStringLiteral("London"), QStringLiteral("Europe/London")},
        {QStringLiteral("Tokyo"), QStringLiteral("Asia/Tokyo")},
    };
    return cities;
}

// Starts from ICU's canonical places and keeps those that tzdata lists, under the name tzdata uses
// now. Where that changes the city's name, the old one is recorded under the new identifier so
// that a search can still find it.
WorldClockCatalogue::Zones WorldClockCatalogue::systemZones(const QString& tzdataFolder) {
    // The zone identifiers tzdata lists today (third column of its tables).
    QSet<QString> current;
    // The identifiers of both tables are merged. A table that cannot be read is skipped, and if
    // neither gives an identifier, the check below lets all of ICU's places through.
    for (const char* table : {"zone1970.tab", "zone.tab"}) {
        const DataFileRead file = readDataFile(tzdataFolder + QLatin1Char('/') + QLatin1String(table), 1024 * 1024);
        if (!file.ok()) {
            continue;
        }
        for (const QByteArray& line : file.bytes.split('\n')) {
            if (line.startsWith('#')) {
                continue;
            }
            const QList<QByteArray> columns = line.split('\t');
            if (columns.size() >= 3) {
                current.insert(QString::fromUtf8(columns[2].trimmed()));
            }
        }
    }
    Zones zones;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::StringEnumeration> places(
        icu::TimeZone::createTimeZoneIDEnumeration(UCAL_ZONE_TYPE_CANONICAL_LOCATION, nullptr, nullptr, status));
    if (U_FAILURE(status) || !places) {
        return zones;
    }
    // The city is the last part of the identifier: "America/Argentina/Buenos_Aires" gives "Buenos
    // Aires".
    const auto cityOf = [](const QString& id) { return id.section(QLatin1Char('/'), -1).replace(QLatin1Char('_'), QLatin1Char(' ')); };
    std::vector<icu::UnicodeString> canonical;
    QSet<QString> canonicalIds;
    // The whole enumeration is read before the names are resolved, because the search for a
    // renamed zone has to know all canonical identifiers. The strings are copied, as the
    // enumeration owns the one it returns and reuses it.
    while (const icu::UnicodeString* place = places->snext(status)) {
        if (U_FAILURE(status)) {
            break;
        }
        canonical.push_back(*place);
        canonicalIds.insert(fromIcu(*place));
    }
    for (const icu::UnicodeString& place : canonical) {
        const QString id = fromIcu(place);
        if (current.isEmpty() || current.contains(id)) {
            zones.ids.append(id);
            continue;
        }
        // ICU keeps a renamed zone under its old name; its current name is among its equivalents,
        // and is no place of its own in ICU (a zone merged into another place's is left out).
        QString renamed;
        // Takes the first equivalent that tzdata lists and ICU does not count as a place. If ICU
        // has "Asia/Calcutta" and tzdata lists "Asia/Kolkata", the latter is taken.
        for (int32_t i = 0, n = icu::TimeZone::countEquivalentIDs(place); i < n && renamed.isEmpty(); ++i) {
            const QString other = fromIcu(icu::TimeZone::getEquivalentID(place, i));
            if (current.contains(other) && !canonicalIds.contains(other)) {
                renamed = other;
            }
        }
        if (renamed.isEmpty()) {
            continue;  // not a zone of its own in tzdata any more
        }
        zones.ids.append(renamed);
        // A move between regions that keeps the city adds nothing to search for:
        // "America/Buenos_Aires" and "America/Argentina/Buenos_Aires" both give "Buenos Aires".
        // "Calcutta" and "Kolkata" differ, so the old name is kept.
        if (const QString former = cityOf(id); former != cityOf(renamed)) {
            zones.formerNames[renamed].append(former);
        }
    }
    return zones;
}

// The steps depend on their order: the fixed cities go in first so that they win over zones of the
// same name, repeats are dropped next, and the search texts are made only after sorting, so that
// their indexes match the final list.
WorldClockCatalogue WorldClockCatalogue::build(const QStringList& zoneIds, const QString& locale,
                                               const QHash<QString, QStringList>& formerNames) {
    std::vector<WorldClockCity> combined;
    combined.reserve(std::size(curatedCities) + static_cast<std::size_t>(zoneIds.size()));
    for (const CuratedCity& city : curatedCities) {
        combined.push_back({QString::fromUtf8(city.name), QString::fromUtf8(city.zone)});
    }
    for (const QString& id : zoneIds) {
        const QStringList parts = id.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        // An identifier without a region, such as "UTC", names no city.
        if (parts.size() < 2) {
            continue;
        }
        const bool leftOut = std::any_of(std::begin(leftOutGroups), std::end(leftOutGroups),
                                         [&](const char* group) { return parts.front() == QLatin1String(group); });
        if (leftOut) {
            continue;
        }
        QString name = parts.back();
        name.replace(QLatin1Char('_'), QLatin1Char(' '));
        combined.push_back({name, id});
    }

    WorldClockCatalogue result;
    std::unordered_set<QString> seen;
    for (WorldClockCity& city : combined) {
        // Names are compared without case and the first one stays, whatever its zone. A zone whose
        // city is already in the fixed list therefore adds no second entry.
        if (seen.insert(city.name.toLower()).second) {
            result.cities_.push_back(std::move(city));
        }
    }

    result.matcher_->collator = caseInsensitiveCollator(locale);
    if (icu::RuleBasedCollator* collator = result.matcher_->collator.get()) {
        // Sort keys once per city rather than comparing texts on every step of the sort.
        std::vector<std::pair<std::string, std::size_t>> keys;
        keys.reserve(result.cities_.size());
        for (std::size_t i = 0; i < result.cities_.size(); ++i) {
            const icu::UnicodeString name = toIcu(result.cities_[i].name);
            // The first call only measures the key and the second fills it. Sort keys are made to
            // be compared byte by byte as unsigned values, which is how `std::string` compares
            // them.
            const int32_t length = collator->getSortKey(name, nullptr, 0);
            std::string key(static_cast<std::size_t>(std::max(length, 0)), '\0');
            collator->getSortKey(name, reinterpret_cast<uint8_t*>(key.data()), length);
            keys.emplace_back(std::move(key), i);
        }
        // Stable, so cities with equal keys stay in the order of the joined list.
        std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<WorldClockCity> sorted;
        sorted.reserve(keys.size());
        for (const auto& entry : keys) {
            // An index occurs once among the keys, so no city is read again after it has been
            // moved out.
            sorted.push_back(std::move(result.cities_[entry.second]));
        }
        result.cities_ = std::move(sorted);
    }
    for (const WorldClockCity& city : result.cities_) {
        result.matcher_->names.push_back(toIcu(city.name));
        result.matcher_->zones.push_back(toIcu(city.timeZone));
        // Former names belong to the city the zone is named after, not to curated cities in it.
        std::vector<std::pair<icu::UnicodeString, QString>> former;
        // For "Asia/Kolkata" the former name "Calcutta" goes to the city Kolkata, while Mumbai, in
        // the same zone, gets none.
        if (const auto it = formerNames.find(city.timeZone);
            it != formerNames.end() && city.timeZone.section(QLatin1Char('/'), -1).replace(QLatin1Char('_'), QLatin1Char(' ')) == city.name) {
            for (const QString& name : *it) {
                former.emplace_back(toIcu(name), name);
            }
        }
        // Added even when empty, to keep this list in step with the cities.
        result.matcher_->formerNames.push_back(std::move(former));
    }
    return result;
}

const WorldClockCatalogue& WorldClockCatalogue::catalogue() {
    // Initialised by the first caller, while others arriving at the same time wait. The sort order
    // and matching rules follow the locale in force at that moment.
    static const WorldClockCatalogue shared = [] {
        const Zones zones = systemZones();
        return build(zones.ids, currentClockLocale(), zones.formerNames);
    }();
    return shared;
}

std::vector<WorldClockCity> WorldClockCatalogue::search(const QString& query,
                                                        const std::vector<WorldClockCity>& leaveOut, int limit) {
    return catalogue().find(query, leaveOut, limit);
}

// Returns at most `limit` cities, without those in `leaveOut`. Matches whose present or former
// name begins with the query come first, then the other matches, both in catalogue order. For
// "tokyo", Tokyo comes before Kyoto and Osaka, which match only through their zone "Asia/Tokyo".
std::vector<WorldClockCity> WorldClockCatalogue::find(const QString& query, const std::vector<WorldClockCity>& leaveOut,
                                                      int limit) const {
    std::vector<WorldClockCity> found;
    // Must come before the cast below, which would turn a negative limit into a huge one.
    if (limit <= 0) {
        return found;
    }
    const auto wanted = static_cast<std::size_t>(limit);
    std::unordered_set<QString> chosen;
    for (const WorldClockCity& city : leaveOut) {
        chosen.insert(city.id());
    }
    const QString trimmed = query.trimmed();
    // A blank query lists the catalogue from its start, and it must not reach ICU, which rejects
    // an empty pattern.
    if (trimmed.isEmpty()) {
        for (const WorldClockCity& city : cities_) {
            if (found.size() == wanted) {
                break;
            }
            if (!chosen.contains(city.id())) {
                found.push_back(city);
            }
        }
        return found;
    }

    // One search object, its text swapped per city: a search over the catalogue stays far below 1 ms.
    std::unique_ptr<icu::StringSearch> matcher;
    if (matcher_->collator) {
        UErrorCode status = U_ZERO_ERROR;
        // ICU also rejects an empty text, so a single space serves until the first city's text is
        // set.
        matcher = std::make_unique<icu::StringSearch>(toIcu(trimmed), icu::UnicodeString(u" "),
                                                      matcher_->collator.get(), nullptr, status);
        if (U_FAILURE(status)) {
            matcher.reset();
        }
    }
    // Takes the text in both forms: the ICU string for the collator's search, and the Qt string
    // for when there is no search object.
    const auto contains = [&](const icu::UnicodeString& text, const QString& plain) {
        if (!matcher) {
            return plain.contains(trimmed, Qt::CaseInsensitive);
        }
        UErrorCode status = U_ZERO_ERROR;
        matcher->setText(text, status);
        if (U_FAILURE(status)) {
            return false;
        }
        return matcher->first(status) != USEARCH_DONE && U_SUCCESS(status);
    };

    const QString lowered = trimmed.toLower();
    std::vector<const WorldClockCity*> rest;
    for (std::size_t i = 0; i < cities_.size(); ++i) {
        const WorldClockCity& city = cities_[i];
        if (chosen.contains(city.id())) {
            continue;
        }
        const auto& former = matcher_->formerNames[i];
        const bool formerMatch = std::any_of(former.begin(), former.end(),
                                             [&](const auto& name) { return contains(name.first, name.second); });
        if (!formerMatch && !contains(matcher_->names[i], city.name) && !contains(matcher_->zones[i], city.timeZone)) {
            continue;
        }
        // Tested with plain lower-casing, apart from the collator's match above. A former name
        // counts too, so "calc" puts Kolkata, once Calcutta, among the first matches.
        const bool prefix = city.name.toLower().startsWith(lowered) ||
                            std::any_of(former.begin(), former.end(),
                                        [&](const auto& name) { return name.second.toLower().startsWith(lowered); });
        if (prefix) {
            found.push_back(city);
            // Later cities could not displace these, so the walk can stop here. The other matches
            // are not consulted, since prefix matches alone fill the limit.
            if (found.size() == wanted) {
                return found;
            }
        } else if (rest.size() < wanted) {
            rest.push_back(&city);
        }
    }
    for (const WorldClockCity* city : rest) {
        if (found.size() == wanted) {
            break;
        }
        found.push_back(*city);
    }
    return found;
}

} // namespace kestrevane
