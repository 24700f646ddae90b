// The message hash kept in the usage cache, and the scan's record of counted messages.
#include "ai/claude/ClaudeRecords.h"

#include <gtest/gtest.h>

using namespace kestrevane;

TEST(ClaudeRecords, TheMessageHashIsFnv1aOfRequestBarMessage) {
    // Hashes stored in existing cache files must keep matching: the hash is taken over the joined
    // text, whichever of the two ids is empty. (The first value is FNV-1a of the empty text.)
    EXPECT_EQ(fnv1a64(""), 0xcbf29ce484222325ull);
    EXPECT_EQ(fnv1a64("a"), 0xaf63dc4c8601ec8cull);
    const struct {
        const char* requestId;
        const char* messageId;
        const char* joined;
    } cases[] = {
        {"req_011CUa1", "msg_01XyZ", "req_011CUa1|msg_01XyZ"},
        {"", "msg_1", "|msg_1"},
        {"req_1", "", "req_1|"},
        {"", "", "|"},
        {"r|m", "", "r|m|"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(claudeMessageHash(c.requestId, c.messageId), fnv1a64(c.joined)) << c.joined;
    }
    EXPECT_NE(claudeMessageHash("ab", "c"), claudeMessageHash("a", "bc"));
}

TEST(ClaudeRecords, SeenIdsCountEachMessageOnceAcrossOwnAndLentSets) {
    ClaudeMessageIDs lentA{1, 2};
    ClaudeMessageIDs lentB{3};
    ClaudeSeenIDs seen;
    seen.accepted.insert(10);
    seen.borrowed = {&lentA, &lentB};

    const struct {
        std::uint64_t hash;
        bool counted;
    } steps[] = {
        {10, false},  // already accepted
        {2, false},   // in a lent set
        {3, false},
        {4, true},    // new: counted and remembered
        {4, false},
        {1ull << 63, true},
        {(1ull << 63) + 4, true},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(seen.insert(step.hash), step.counted) << step.hash;
        EXPECT_TRUE(seen.contains(step.hash));
    }
    EXPECT_EQ(seen.accepted, (ClaudeMessageIDs{10, 4, 1ull << 63, (1ull << 63) + 4})) << "lent hashes are not copied";
    EXPECT_EQ(lentA.size() + lentB.size(), 3u);
    EXPECT_FALSE(seen.contains(5));
}
