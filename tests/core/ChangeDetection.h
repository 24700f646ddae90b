#pragma once
// Checks that a record's equality notices every field: each change in a table must make a copy
// differ from the base record.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace testsupport {

template <class Record>
using Change = std::pair<const char*, std::function<void(Record&)>>;

// Whether each changed copy must also still equal itself.
enum class AlsoSelfEqual { no, yes };

// Each change must make the record differ from `base`; a plain copy must not.
template <class Record>
void expectEachChangeIsSeen(const Record& base, const std::vector<Change<Record>>& changes,
                            AlsoSelfEqual selfEqual = AlsoSelfEqual::no)
{
    Record copy = base;
    EXPECT_TRUE(copy == base);
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        Record changed = base;
        change(changed);
        EXPECT_FALSE(changed == base);
        if (selfEqual == AlsoSelfEqual::yes) {
            EXPECT_TRUE(changed == changed);
        }
    }
}

// The same, and each changed copy must still equal itself.
template <class Record>
void expectEachChangeIsSeenSelfEqual(const Record& base, const std::vector<Change<Record>>& changes)
{
    expectEachChangeIsSeen(base, changes, AlsoSelfEqual::yes);
}

} // namespace testsupport
