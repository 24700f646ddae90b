/*
 * Pins the fixed text of each history metric and the links between metrics and modules. Expected
 * tables are walked beside allHistoryMetrics() and allModuleIDs(), and a size check comes first,
 * so an entry added to either list without a matching table row stops the test.
 */
#include "core/HistoryMetric.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace kestrevane;

TEST(HistoryMetric, RawValuesInDeclarationOrderAndExactParsing)
{
    const char* const expected[] = {"cpu", "gpu", "memPressure", "cpuTemp", "download",
                                    "upload", "diskRead", "battery", "codexWeekly"};
    const auto& all = allHistoryMetrics();
    ASSERT_EQ(all.size(), std::size(expected));
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(expected[i]);
        // Ties number, position and string together: index 4 must hold the enumerator numbered 4,
        // and its raw value must be "download".
        EXPECT_EQ(static_cast<std::size_t>(all[i]), i);
        EXPECT_EQ(rawValue(all[i]), QString::fromLatin1(expected[i]));
        EXPECT_EQ(historyMetricFromRawValue(QString::fromLatin1(expected[i])), all[i]);
        EXPECT_EQ(nlohmann::json(all[i]).get<HistoryMetric>(), all[i]);
        // A metric has to hash like its raw string under the same seed.
        EXPECT_EQ(qHash(all[i], 3), qHash(rawValue(all[i]), 3));
    }
    for (const char* raw : {"mem", "MemPressure", "", "cpu ", "tmp"}) {
        SCOPED_TRACE(raw);
        EXPECT_FALSE(historyMetricFromRawValue(QString::fromLatin1(raw)).has_value());
    }
    EXPECT_THROW(nlohmann::json("mem").get<HistoryMetric>(), nlohmann::json::exception);
    // A number is refused even though 4 is the position of download: only the string form decodes.
    // This call reports failure as an empty optional, where get() above throws.
    EXPECT_FALSE(historyMetricFromJson(nlohmann::json(4)).has_value());
}

TEST(HistoryMetric, ModulesOfTheMetrics)
{
    struct Case {
        ModuleID module;
        std::optional<HistoryMetric> metric;
    };
    const Case cases[] = {
        {ModuleID::cpu, HistoryMetric::cpu},        {ModuleID::gpu, HistoryMetric::gpu},
        {ModuleID::mem, HistoryMetric::memPressure}, {ModuleID::dsk, HistoryMetric::diskRead},
        {ModuleID::net, HistoryMetric::download},   {ModuleID::sen, HistoryMetric::cpuTemp},
        {ModuleID::bat, HistoryMetric::battery},    {ModuleID::cx, HistoryMetric::codexWeekly},
        {ModuleID::dash, std::nullopt},             {ModuleID::cc, std::nullopt},
        {ModuleID::mus, std::nullopt},              {ModuleID::clk, std::nullopt},
        {ModuleID::fan, std::nullopt},              {ModuleID::gpuTemp, std::nullopt},
        {ModuleID::power, std::nullopt},            {ModuleID::diskIO, std::nullopt},
        {ModuleID::app, std::nullopt},
    };
    ASSERT_EQ(std::size(cases), allModuleIDs().size());
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.module).toStdString());
        EXPECT_EQ(historyMetricForModule(c.module), c.metric);
    }

    // Every metric is coloured by a module; upload shares download's network module.
    for (HistoryMetric m : allHistoryMetrics()) {
        SCOPED_TRACE(rawValue(m).toStdString());
        // Module net maps back to download, so the round trip in the else branch would turn upload
        // into download.
        if (m == HistoryMetric::upload)
            EXPECT_EQ(colourModule(m), ModuleID::net);
        else
            EXPECT_EQ(historyMetricForModule(colourModule(m)), m);
    }
}
