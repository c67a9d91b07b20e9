// The CHIPVERSION: test of ICams.Add: an entry equal to the chip's part name,
// not one that contains it or differs in letter case.
#include "automation/Objects.h"

#include <gtest/gtest.h>

namespace automation {
namespace {

TEST(ChipVersions, OnlyAnEqualEntryCounts) {
    const struct {
        std::vector<std::string> entries;
        bool listed;
    } rows[] = {
        {{"KV641R4"}, true},
        {{"KV541R4", "KV641R4", "KV642R4"}, true},
        {{"KV641R4X"}, false},          // holds the name
        {{"XKV641R4"}, false},
        {{"KV641R4, KV642R4"}, false},  // two names in one entry
        {{"kv641r4"}, false},
        {{"KV641R4 "}, false},
        {{}, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ListsChipPart(row.entries, "KV641R4"), row.listed)
            << (row.entries.empty() ? "(none)" : row.entries.front());
}

} // namespace
} // namespace automation
