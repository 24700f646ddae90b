// A filter that throws json::StopParse ends the parse where it stands: nothing after that value is
// read, and nothing is returned.
#include "core/JsonValues.h"

#include <gtest/gtest.h>
#include <string>

using namespace kestrevane;

TEST(JsonParseStop, AFilterEndsAHugeParseAtOnce) {
    std::string document = "{\"logs\":[";
    for (int index = 0; index < 50000; ++index) {
        document += (index ? ",{\"path\":\"/x" : "{\"path\":\"/x") + std::to_string(index) + "\",\"size\":1}";
    }
    document += "]}";
    for (const int stopAt : {1, 1000}) {
        SCOPED_TRACE(stopAt);
        int events = 0;
        const auto filter = [&](int, nlohmann::json::parse_event_t, nlohmann::json&) {
            if (++events == stopAt) {
                throw json::StopParse{};
            }
            return true;
        };
        EXPECT_FALSE(json::parseSortedFiltered(document, filter).has_value());
        EXPECT_EQ(events, stopAt);
    }
    int events = 0;
    const auto counter = [&](int, nlohmann::json::parse_event_t, nlohmann::json&) { return ++events > 0; };
    EXPECT_TRUE(json::parseSortedFiltered(document, counter).has_value());
    EXPECT_GE(events, 6 * 50000);
}
