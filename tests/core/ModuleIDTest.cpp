/*
 * Pins the module list and what hangs on it: numbering, raw strings, names and descriptions,
 * accent colours, default order and visibility, JSON form and hashing. Most tests walk
 * allModuleIDs() or compare a table's size with it, so a new module has to be entered in the
 * tables here before they pass again. The raw string is the common thread, since text conversion,
 * JSON and hashing are all checked against it.
 */
#include "core/ModuleID.h"
#include "core/ModuleMeta.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QHash>
#include <QSet>

#include <unordered_set>

using namespace kestrevane;

namespace {

// Kept in enumerator order, because entry i is compared with the module whose ordinal is i;
// gpuTemp, for example, must be number 13.
const char* const expectedRawValues[] = {
    "dash", "cpu", "gpu", "mem", "dsk", "net", "sen", "bat", "cc",
    "cx", "mus", "clk", "fan", "gpuTemp", "power", "diskIO", "app",
};

} // namespace

TEST(ModuleID, AllCasesAreInDeclarationOrderAndRoundTripTheirRawValues)
{
    const auto& all = allModuleIDs();
    ASSERT_EQ(all.size(), std::size(expectedRawValues));
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(expectedRawValues[i]);
        EXPECT_EQ(ordinal(all[i]), static_cast<int>(i));
        EXPECT_EQ(rawValue(all[i]), QString::fromLatin1(expectedRawValues[i]));
        EXPECT_EQ(moduleIDFromRawValue(QString::fromLatin1(expectedRawValues[i])), all[i]);
    }
}

TEST(ModuleID, RawValueConversionIsExactAndCaseSensitive)
{
    // Near misses of real raw values: wrong case, and a space or newline at either end. The
    // conversion neither trims nor folds case, and an empty string gives no module.
    const char* const rejected[] = {"GPUTEMP", "gputemp", "diskio", "DiskIO", "", "cpu ", " cpu", "Dash", "none", "cpu\n"};
    for (const char* raw : rejected) {
        SCOPED_TRACE(raw);
        EXPECT_FALSE(moduleIDFromRawValue(QString::fromLatin1(raw)).has_value());
    }
    // A UTF-16 literal is accepted as it is, without building a QString first.
    EXPECT_EQ(moduleIDFromRawValue(u"diskIO"), ModuleID::diskIO);
}

TEST(ModuleID, MetaIsTheCatalogueRowAndAppGetsItsCapitalisedRawValue)
{
    struct Row {
        ModuleID id;
        const char* name;
        const char* desc;
    };
    // Rows are looked up by id, so their order is free; gpuTemp follows sen here although its
    // ordinal is higher than bat's.
    const Row rows[] = {
        {ModuleID::dash, "Dashboard", "Everything at a glance"},
        {ModuleID::cpu, "CPU", "Usage, cores, top processes"},
        {ModuleID::gpu, "GPU", "Activity, memory, temperature"},
        {ModuleID::mem, "Memory", "Pressure, swap, per-app"},
        {ModuleID::dsk, "Disk", "R/W activity, capacity"},
        {ModuleID::net, "Network", "Throughput, Wi-Fi, IP"},
        {ModuleID::sen, "Sensors", "CPU temperature, sensors and fans"},
        {ModuleID::gpuTemp, "GPU Temperature", "GPU die temperature"},
        {ModuleID::fan, "Fan Speed", "The fastest fan, in rpm"},
        {ModuleID::power, "Power Draw", "What the whole computer draws, in watts"},
        {ModuleID::diskIO, "Disk Activity", "Read and write speed"},
        {ModuleID::bat, "Battery", "Charge, health, energy"},
        {ModuleID::cc, "Claude Code", "Tokens, costs and usage"},
        {ModuleID::cx, "Codex", "Usage limits and token activity"},
        {ModuleID::mus, "Now Playing", "Playback controls"},
        {ModuleID::clk, "Clock & Calendar", "Date, events, world clocks"},
        {ModuleID::app, "App", ""},
    };
    ASSERT_EQ(std::size(rows), allModuleIDs().size());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The whole struct is compared, so meta() must also return the id it was asked for.
        const ModuleMeta expected{row.id, QString::fromUtf8(row.name), QString::fromUtf8(row.desc)};
        EXPECT_EQ(meta(row.id), expected);
    }
}

TEST(ModuleID, AccentsFollowTheTableAndLaterModulesShareTheirParents)
{
    struct Row {
        ModuleID id;
        OKLCH accent;
    };
    const Row rows[] = {
        {ModuleID::dash, {0.72, 0.10, 260}}, {ModuleID::cpu, {0.72, 0.17, 22}},
        {ModuleID::gpu, {0.70, 0.18, 305}}, {ModuleID::mem, {0.72, 0.15, 175}},
        {ModuleID::dsk, {0.75, 0.16, 120}}, {ModuleID::net, {0.70, 0.16, 240}},
        {ModuleID::sen, {0.75, 0.15, 55}}, {ModuleID::bat, {0.72, 0.17, 145}},
        {ModuleID::cc, {0.68, 0.14, 45}}, {ModuleID::cx, {0.72, 0.13, 190}},
        {ModuleID::mus, {0.70, 0.17, 340}}, {ModuleID::clk, {0.72, 0.06, 260}},
        {ModuleID::fan, {0.75, 0.15, 55}}, {ModuleID::gpuTemp, {0.75, 0.15, 55}},
        {ModuleID::power, {0.72, 0.17, 145}}, {ModuleID::diskIO, {0.75, 0.16, 120}},
        {ModuleID::app, {0.72, 0.06, 260}},
    };
    ASSERT_EQ(std::size(rows), allModuleIDs().size());
    for (const Row& row : rows) {
        SCOPED_TRACE(rawValue(row.id).toStdString());
        EXPECT_EQ(accent(row.id), row.accent);
    }
    // These pairs are compared with each other and not with numbers, so a child that drifts from
    // its parent fails even if the table above is edited to match.
    EXPECT_EQ(accent(ModuleID::fan), accent(ModuleID::sen));
    EXPECT_EQ(accent(ModuleID::gpuTemp), accent(ModuleID::sen));
    EXPECT_EQ(accent(ModuleID::power), accent(ModuleID::bat));
    EXPECT_EQ(accent(ModuleID::diskIO), accent(ModuleID::dsk));
    EXPECT_EQ(accent(ModuleID::app), accent(ModuleID::clk));
}

TEST(ModuleID, DefaultOrderHiddenSetAndDisplayModeSet)
{
    // Holds 16 of the 17 modules, app being left out. It departs from enumerator order to keep
    // relatives together: diskIO comes after dsk, gpuTemp and fan after sen, and power after bat.
    const std::vector<ModuleID> order{
        ModuleID::dash, ModuleID::cpu, ModuleID::gpu, ModuleID::mem, ModuleID::dsk, ModuleID::diskIO,
        ModuleID::net, ModuleID::sen, ModuleID::gpuTemp, ModuleID::fan, ModuleID::bat, ModuleID::power,
        ModuleID::cc, ModuleID::cx, ModuleID::mus, ModuleID::clk,
    };
    EXPECT_EQ(defaultModuleOrder(), order);

    // All four also appear in the default order above, so a hidden module still has a position.
    const std::set<ModuleID> hidden{ModuleID::fan, ModuleID::gpuTemp, ModuleID::power, ModuleID::diskIO};
    EXPECT_EQ(defaultHiddenModules(), hidden);

    const std::set<ModuleID> withoutModes{ModuleID::dash, ModuleID::mus, ModuleID::clk, ModuleID::app};
    int offering = 0;
    for (ModuleID id : allModuleIDs()) {
        SCOPED_TRACE(rawValue(id).toStdString());
        EXPECT_EQ(offersDisplayModes(id), withoutModes.count(id) == 0);
        offering += offersDisplayModes(id) ? 1 : 0;
    }
    // The 17 modules less the 4 exceptions leave 13.
    EXPECT_EQ(offering, 13);
}

TEST(ModuleID, EncodesAsRawValueStringsInJson)
{
    const std::vector<ModuleID> list{ModuleID::gpuTemp, ModuleID::dash};
    const nlohmann::json encoded = list;
    // The list is written as plain strings in its own order, so gpuTemp stays ahead of dash
    // despite its higher ordinal.
    EXPECT_EQ(encoded.dump(), R"(["gpuTemp","dash"])");
    EXPECT_EQ(encoded.get<std::vector<ModuleID>>(), list);

    for (ModuleID id : allModuleIDs())
        EXPECT_EQ(nlohmann::json(id).get<ModuleID>(), id);
}

TEST(ModuleID, DecodingAnythingButAKnownRawValueFails)
{
    // The number 3 is the ordinal of mem and the array holds a valid raw value, yet both are
    // refused: only a bare string decodes.
    const nlohmann::json bad[] = {"GPUTEMP", "", 3, nullptr, nlohmann::json::array({"cpu"}), true};
    for (const nlohmann::json& j : bad) {
        SCOPED_TRACE(j.dump());
        // The same bad input fails in two ways: get() throws, while moduleIDFromJson() returns an
        // empty optional.
        EXPECT_THROW(j.get<ModuleID>(), nlohmann::json::exception);
        EXPECT_FALSE(moduleIDFromJson(j).has_value());
    }
    EXPECT_EQ(moduleIDFromJson("mus"), ModuleID::mus);
}

TEST(ModuleID, HashesAsItsRawValueAndWorksInHashedContainers)
{
    for (ModuleID id : allModuleIDs())
        EXPECT_EQ(qHash(id, 7), qHash(rawValue(id), 7));

    // QSet hashes through qHash and std::unordered_set through std::hash, so both are tried. A
    // size of 17 in each shows that no two modules compare equal.
    QSet<ModuleID> qset;
    std::unordered_set<ModuleID> stdset;
    for (ModuleID id : allModuleIDs()) {
        qset.insert(id);
        stdset.insert(id);
    }
    EXPECT_EQ(qset.size(), 17);
    EXPECT_EQ(stdset.size(), 17u);
    EXPECT_TRUE(qset.contains(ModuleID::diskIO));
}
