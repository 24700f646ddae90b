#include "calendar/WorldClockCatalogue.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace kestrevane;

namespace {

QStringList names(const std::vector<WorldClockCity>& cities) {
    QStringList out;
    for (const WorldClockCity& city : cities) {
        out.append(city.name);
    }
    return out;
}

const WorldClockCity* findByName(const std::vector<WorldClockCity>& cities, const QString& name) {
    auto it = std::find_if(cities.begin(), cities.end(), [&](const WorldClockCity& c) { return c.name == name; });
    return it == cities.end() ? nullptr : &*it;
}

// A small system list: duplicates of curated names, left-out groups, a three-part identifier.
const QStringList zoneIds{
    QStringLiteral("America/Montreal"),   QStringLiteral("GMT"),
    QStringLiteral("Etc/GMT+5"),          QStringLiteral("US/Pacific"),
    QStringLiteral("Canada/Eastern"),     QStringLiteral("Brazil/East"),
    QStringLiteral("America/Argentina/Buenos_Aires"),
    QStringLiteral("Asia/Tokyo"),         QStringLiteral("Europe/Zurich"),
    QStringLiteral("Europe/BOSTON"),      QStringLiteral("America/New_York"),
    QStringLiteral("Europe/Ömsk"),        QStringLiteral("Asia/Omsk"),
    QStringLiteral("Australia/Zeehan"),   QStringLiteral("Pacific/Apia"),
    QStringLiteral("America/Newhaven"),   QStringLiteral("Asia//Oral"),
};

} // namespace

TEST(WorldClockCatalogue, DefaultsAreTheFourCities) {
    EXPECT_EQ(names(WorldClockCatalogue::defaults()),
              (QStringList{"San Francisco", "New York", "London", "Tokyo"}));
    EXPECT_EQ(WorldClockCatalogue::defaults()[0].id(), QStringLiteral("San Francisco|America/Los_Angeles"));
}

TEST(WorldClockCatalogue, CuratedAndGeneratedCitiesDeduplicatedAndSortedByCollation) {
    const auto catalogue = WorldClockCatalogue::build(zoneIds, QStringLiteral("en_US"));
    const auto& cities = catalogue.cities();

    // Curated wins over a generated name, also one that differs only in case.
    const WorldClockCity* montreal = findByName(cities, QStringLiteral("Montreal"));
    ASSERT_NE(montreal, nullptr);
    EXPECT_EQ(montreal->timeZone, QStringLiteral("America/Toronto"));
    EXPECT_EQ(std::count_if(cities.begin(), cities.end(),
                            [](const WorldClockCity& c) { return c.name.toLower() == QStringLiteral("boston"); }),
              1);
    EXPECT_EQ(findByName(cities, QStringLiteral("BOSTON")), nullptr);
    // Generated: last component with spaces; left-out groups and single names never yield a city.
    ASSERT_NE(findByName(cities, QStringLiteral("Buenos Aires")), nullptr);
    EXPECT_EQ(findByName(cities, QStringLiteral("Buenos Aires"))->timeZone,
              QStringLiteral("America/Argentina/Buenos_Aires"));
    ASSERT_NE(findByName(cities, QStringLiteral("Oral")), nullptr);
    for (const char* absent : {"GMT", "GMT+5", "Pacific", "Eastern", "East"}) {
        EXPECT_EQ(findByName(cities, QString::fromUtf8(absent)), nullptr) << absent;
    }
    // The 33 curated cities and the ten new generated names.
    EXPECT_EQ(cities.size(), 33u + 10u);

    // Localized, case-insensitive order: Ömsk sorts beside Omsk in English, after Z in Swedish.
    QStringList order = names(cities);
    EXPECT_EQ(order.front(), QStringLiteral("Abu Dhabi"));
    EXPECT_EQ(order.indexOf(QStringLiteral("Omsk")) + 1, order.indexOf(QStringLiteral("Ömsk")));
    EXPECT_LT(order.indexOf(QStringLiteral("New Delhi")), order.indexOf(QStringLiteral("Newhaven")));
    const auto swedish = WorldClockCatalogue::build(zoneIds, QStringLiteral("sv_SE"));
    EXPECT_EQ(names(swedish.cities()).back(), QStringLiteral("Ömsk"));
}

TEST(WorldClockCatalogue, SearchPutsPrefixMatchesFirstAndLeavesOutChosenIds) {
    const auto catalogue = WorldClockCatalogue::build(zoneIds, QStringLiteral("en_US"));
    struct Case {
        const char* query;
        std::vector<WorldClockCity> leaveOut;
        int limit;
        QStringList expected;
    };
    const std::vector<Case> cases{
        // Names that start with the query (any case) come before names that merely contain it.
        // (America/New_York contains it too).
        {"NEW", {}, 40, {"New Delhi", "New York", "Newhaven", "Atlanta", "Boston", "Miami", "Washington, D.C."}},
        {"  new\n", {}, 2, {"New Delhi", "New York"}},
        {"york", {}, 40, {"Atlanta", "Boston", "Miami", "New York", "Washington, D.C."}},
        // Matches through the zone, in catalogue order.
        {"Asia/Tokyo", {}, 40, {"Kyoto", "Osaka", "Tokyo"}},
        // A chosen city is left out only under its own name and zone.
        {"asia/tokyo", {{"Tokyo", "Asia/Tokyo"}, {"Kyoto", "Europe/Kyoto"}}, 40, {"Kyoto", "Osaka"}},
        // Accents count, case does not.
        {"omsk", {}, 40, {"Omsk"}},
        {"ÖMSK", {}, 40, {"Ömsk"}},
        {"zzz", {}, 40, {}},
        {"new", {}, 0, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(names(catalogue.find(QString::fromUtf8(c.query), c.leaveOut, c.limit)), c.expected) << c.query;
    }

    // A blank query lists the first N available cities in catalogue order.
    const auto all = names(catalogue.cities());
    EXPECT_EQ(names(catalogue.find(QStringLiteral("   "), {}, 3)), all.mid(0, 3));
    EXPECT_EQ(names(catalogue.find(QString(), {{"Abu Dhabi", "Asia/Dubai"}}, 2)), all.mid(1, 2));
}

TEST(WorldClockCatalogue, SystemCatalogueHoldsCuratedAndSystemCities) {
    const QStringList ids = WorldClockCatalogue::systemZones().ids;
    EXPECT_TRUE(ids.contains(QStringLiteral("Europe/Paris")));
    const auto& cities = WorldClockCatalogue::catalogue().cities();
    EXPECT_NE(findByName(cities, QStringLiteral("Paris")), nullptr);
    EXPECT_NE(findByName(cities, QStringLiteral("Cupertino")), nullptr);
    EXPECT_EQ(&WorldClockCatalogue::catalogue(), &WorldClockCatalogue::catalogue());
    EXPECT_EQ(WorldClockCatalogue::search(QStringLiteral("cupert"), {}, 40).size(), 1u);
    // In the C locale too, case does not count.
    testsupport::ScopedEnv posix("LC_ALL", QStringLiteral("C"));
    const auto c = WorldClockCatalogue::build(zoneIds, QStringLiteral("en_US_POSIX"));
    EXPECT_EQ(names(c.find(QStringLiteral("OMSK"), {}, 40)), QStringList{"Omsk"});
    EXPECT_EQ(names(c.cities()).indexOf(QStringLiteral("Omsk")) + 1, names(c.cities()).indexOf(QStringLiteral("Ömsk")));
}

// The generated cities are places under their current names: no backward-compatible alias
// ("Australia/North", "US/…", "Pacific/Samoa") and no old name beside the new one; the old name
// still finds the city.
TEST(WorldClockCatalogue, SystemCitiesAreCurrentPlacesOnceEach) {
    const auto& cities = WorldClockCatalogue::catalogue().cities();
    for (const char* alias : {"North", "NSW", "ACT", "Queensland", "Samoa", "Knox IN", "Timbuktu", "Calcutta", "Kiev",
                              "Saigon", "Faeroe", "Rangoon", "Katmandu", "Yukon", "Eastern", "Pacific", "Zulu"}) {
        EXPECT_EQ(findByName(cities, QString::fromUtf8(alias)), nullptr) << alias;
    }
    for (const char* city : {"Kolkata", "Kyiv", "Ho Chi Minh", "Faroe", "Paris", "Oslo", "Amsterdam"}) {
        EXPECT_NE(findByName(cities, QString::fromUtf8(city)), nullptr) << city;
    }
    struct Case {
        const char* query;
        const char* first;
    };
    for (const Case& c : {Case{"kyiv", "Kyiv"}, Case{"kiev", "Kyiv"}, Case{"Calcutta", "Kolkata"}, Case{"saigon", "Ho Chi Minh"}}) {
        const auto found = WorldClockCatalogue::search(QString::fromUtf8(c.query), {}, 40);
        ASSERT_FALSE(found.empty()) << c.query;
        EXPECT_EQ(found.front().name, QString::fromUtf8(c.first)) << c.query;
    }
}

// Without tzdata's tables the catalogue keeps ICU's canonical places as they are.
TEST(WorldClockCatalogue, WithoutTzdataTablesIcuNamesStay) {
    const auto zones = WorldClockCatalogue::systemZones(QStringLiteral("/nonexistent"));
    EXPECT_TRUE(zones.ids.contains(QStringLiteral("Europe/Paris")));
    EXPECT_FALSE(zones.ids.contains(QStringLiteral("Australia/North")));
    EXPECT_TRUE(zones.formerNames.isEmpty());
}
