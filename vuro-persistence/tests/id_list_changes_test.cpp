/*
 * Checks how live_query_id_changes describes the way from a plan's ids to a new list, and that the
 * plan holds the new ids afterwards.
 */
#include <gtest/gtest.h>

#include "vuro/persistence/id_list_changes.hpp"

namespace id_list_changes_test {
namespace {

namespace vp = vuro::persist;
using Keys = std::vector<vuro::RecordKey>;
using Steps = std::vector<vp::IdChange>;

struct Case {
    Keys old_ids;
    Keys new_ids;
    vp::IdListChange expected;
};

TEST(IdListChanges, StepsFromOldToNew) {
    // Steps apply one after another, removals from the back first. For {1, 2, 3} to {3, 4}:
    // removing 2 at 1 leaves {1, 3}, removing 1 at 0 leaves {3}, and 4 goes in at 1. Two swapped
    // pairs or repeated ids give a reset.
    const std::vector<Case> cases = {
        {{1, 2, 3}, {1, 2, 3}, vp::IdListUnchanged{}},
        {{1, 2, 3}, {1, 3}, Steps{vp::IdRemove{1, 2}}},
        {{1, 2, 3}, {3, 1, 2}, Steps{vp::IdMove{2, 0, 3}}},
        {{1, 2, 3, 4}, {2, 1, 4, 3}, vp::IdListReset{}},
        {{1, 2}, {4, 1, 2, 5}, Steps{vp::IdInsert{0, 4}, vp::IdInsert{3, 5}}},
        {{1, 2, 3}, {3, 4}, Steps{vp::IdRemove{1, 2}, vp::IdRemove{0, 1}, vp::IdInsert{1, 4}}},
        {{}, {7, 8}, Steps{vp::IdInsert{0, 7}, vp::IdInsert{1, 8}}},
        {{7, 8}, {}, Steps{vp::IdRemove{1, 8}, vp::IdRemove{0, 7}}},
        {{1, 1}, {1}, vp::IdListReset{}},
    };
    for (const Case& c : cases) {
        vp::LiveQueryPlan plan;
        vp::live_query_set_ids(plan, c.old_ids);
        EXPECT_EQ(vp::live_query_id_changes(plan, c.new_ids), c.expected)
            << ::testing::PrintToString(c.old_ids) << " -> " << ::testing::PrintToString(c.new_ids);
        EXPECT_EQ(plan.ids, c.new_ids);
    }
}

}  // namespace
}  // namespace id_list_changes_test
