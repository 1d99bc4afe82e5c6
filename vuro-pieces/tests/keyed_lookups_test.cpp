/*
 * Checks lookups that join ids, keys or indices with the entries they refer to. Looking up
 * positions, rows or fractions passes over a reference that finds nothing, whereas taking from an
 * empty or missing slot throws. The expected values also fix whether results follow the request or
 * the items.
 */
#include "vuro/pieces/structure/keyed_lookups.hpp"

#include <limits>
#include <string>
#include <unordered_set>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vuro::pieces {
namespace keyed_lookups_test {
namespace {

struct Named {
    std::string name;
    int payload = 0;
};

TEST(KeyedLookupsTest, PositionsAndTakenEntriesFollowTheIdOrder) {
    const std::vector<Named> entries{{"a", 1}, {"b", 2}};
    // Ordered by the requested ids: b is at 1, x is unknown and skipped, a is at 0.
    EXPECT_EQ(render_positions_of_ids({"b", "x", "a"}, entries, [](const Named& e) { return e.name; }),
              (std::vector<std::size_t>{1, 0}));

    std::vector<std::optional<int>> slots{10, 20, 30};
    EXPECT_EQ(render_take_entries_at<int>({2, 0}, slots), (std::vector<int>{30, 10}));
    // Taking empties the slot, which is how a second take of slot 0 is noticed below; 3 is past
    // the end.
    EXPECT_EQ(slots, (std::vector<std::optional<int>>{std::nullopt, 20, std::nullopt}));
    EXPECT_THROW(render_take_entries_at<int>({0}, slots), std::exception) << "a slot taken twice stops";
    EXPECT_THROW(render_take_entries_at<int>({3}, slots), std::exception);
}

TEST(KeyedLookupsTest, RowsAtIndicesSkipMissingOnes) {
    const std::vector<int> items{7, 8};
    int calls = 0;
    EXPECT_EQ(render_map_rows_at({5, 0}, items,
                                 [&](int v) {
                                     ++calls;
                                     return std::uint64_t(v);
                                 }),
              std::vector<std::uint64_t>{7});
    EXPECT_EQ(calls, 1);
    // The range from 3 to 3 is empty, so the aborting predicate must not be called.
    EXPECT_TRUE(render_indices_where(3, 3, [](std::size_t) -> bool { std::abort(); }).empty());
    EXPECT_EQ(render_row_texts_at({0, 1}, items,
                                  [](int v) { return v == 7 ? std::optional<std::string>() : std::to_string(v); }),
              std::vector<std::string>{"8"});
}

TEST(KeyedLookupsTest, FractionsClampAndStatesSkipEmptyEntries) {
    const double inf = std::numeric_limits<double>::infinity();
    // zz has no position and yields no result, so five inputs give four. The infinite fraction and
    // the false flag keep their places but come out as not present.
    const auto positions = render_key_fractions_to_positions(
        {{"b", true, 1.7}, {"zz", true, 0.5}, {"a", true, -0.2}, {"a", true, inf}, {"b", false, 0.3}}, {"a", "b"});
    ASSERT_EQ(positions.size(), 4u);
    EXPECT_EQ(positions[0], (KeyPosition{1, true, 1.0}));
    EXPECT_EQ(positions[1], (KeyPosition{0, true, 0.0}));
    EXPECT_FALSE(positions[2].present);
    EXPECT_FALSE(positions[3].present);

    // An entry in state 2 is passed over, so the second a supplies payload 5; a failed lookup
    // reports state 2 as well.
    const std::vector<KeyedState> states{{"a", 2, 1}, {"a", 0, 5}};
    EXPECT_EQ(render_find_item_by_key(states, "a").payload, 5u);
    EXPECT_EQ(render_find_item_by_key(states, "b").state, 2);
}

TEST(KeyedLookupsTest, KeySetsAndRanges) {
    const std::vector<std::uint64_t> items{5, 6, 7, 8};
    const std::unordered_set<std::uint64_t> chosen{6, 7, 8};
    // The 10 is added to the index in items: 6 gives 11, 8 gives 13, and 7 is left out by the
    // predicate.
    EXPECT_EQ(render_collect_ids_in_set(
                  items, [](std::uint64_t v) { return v; }, chosen, [](std::uint64_t v) { return v == 7; }, 10),
              (std::vector<std::size_t>{11, 13}));
    std::unordered_set<std::uint64_t> grown{1};
    render_set_extend_from_vec(grown, {2, 1});
    EXPECT_THAT(render_collect_set_difference(grown, std::unordered_set<std::uint64_t>{1}), ::testing::ElementsAre(2u));
    EXPECT_EQ(render_collect_range_mapped(2, 4, [](std::size_t i) { return i * 10; }),
              (std::vector<std::uint64_t>{20, 30}));
}

}  // namespace
}  // namespace keyed_lookups_test
}  // namespace vuro::pieces
