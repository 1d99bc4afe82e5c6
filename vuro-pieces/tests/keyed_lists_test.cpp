/*
 * Exercises list helpers on small fixed inputs: resolving names and ids, flagging items by a
 * classifier, and finding or splitting entries by an optional key. The tests share no state and
 * need no fixture. The expected vectors fix the order of the results as well as their content.
 */
#include "vuro/pieces/structure/keyed_lists.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vuro::pieces {
namespace keyed_lists_test {
namespace {

using Named = NamedId<std::uint64_t>;

TEST(KeyedListsTest, NamedIdsResolveOnlyWhatTheEntriesCarry) {
    const std::vector<NamedEntry<std::uint64_t>> tabs{{"a", 1}, {"b", std::nullopt}, {"c", 3}};
    const std::vector<Named> named = render_collect_named_ids(tabs);
    EXPECT_EQ(named, (std::vector<Named>{{"a", 1}, {"c", 3}}));
    // The result follows the order of the requested ids, 3 before 1, not that of the entries.
    EXPECT_EQ(render_names_for_ids<std::uint64_t>({3, 9, 1}, named), (std::vector<std::string>{"c", "a"}))
        << "an id no entry carries is left out";
    // Ids on the first list are dropped unless the second list pins them: 1 goes, 3 stays.
    EXPECT_EQ(render_ids_outside_or_pinned<std::uint64_t>(named, {1, 3}, {3}), std::vector<std::uint64_t>{3});
    EXPECT_EQ(render_ids_outside_or_pinned<std::uint64_t>(named, {}, {}), (std::vector<std::uint64_t>{1, 3}));
    EXPECT_EQ(render_ids_in_list<std::uint64_t>(named, {3, 7}), std::vector<std::uint64_t>{3});
    EXPECT_EQ(render_positions_in_list({"x", "A", "a", "x"}, {"x", "a"}), (std::vector<std::size_t>{0, 2, 3}))
        << "no case folding";
}

TEST(KeyedListsTest, FlagsFollowTheClassifier) {
    const std::vector<int> items{0, 1, 2, 3};
    auto same = [](int v) { return v; };
    EXPECT_EQ(render_collect_flags_eq2(items, same), (std::vector<bool>{false, false, true, false}));
    EXPECT_EQ(render_collect_flags_nonzero(items, same), (std::vector<bool>{false, true, true, true}));
}

TEST(KeyedListsTest, OptionalKeysFindAndPartition) {
    using Entry = OptKeyed<int>;
    auto empty = [](int v) { return v == 2; };
    const std::vector<Entry> entries{{std::nullopt, 2}, {"", 5}, {"k", 2}, {"k", 7}, {"k", 8}};
    struct Case {
        std::optional<std::string> key;
        std::optional<int> found;
    };
    // For k the lookup passes over the value 2, which the predicate calls empty, and returns 7,
    // the first of the two left.
    for (const Case& c : {Case{std::nullopt, 5}, Case{"", 5}, Case{"k", 7}, Case{"z", std::nullopt}})
        EXPECT_EQ(render_find_value_by_opt_key(entries, c.key, empty), c.found) << c.key.value_or("<none>");

    auto key_of = [](const Entry& e) { return e.key.value_or(""); };
    const auto by_none = render_partition_by_opt_key(entries, key_of, std::nullopt);
    EXPECT_TRUE(by_none.first.empty()) << "an absent key matches no entry";
    EXPECT_EQ(by_none.second, entries);
    // Partitioning ignores the value, so {k, 2} is matched here although the lookup skips it.
    const auto by_k = render_partition_by_opt_key(entries, key_of, std::string("k"));
    EXPECT_EQ(by_k.first, (std::vector<Entry>{{"k", 2}, {"k", 7}, {"k", 8}}));
    EXPECT_EQ(by_k.second.size(), 2u);

    // The separate key adds to the list: it brings in the three k entries, and the list one more.
    const auto listed = render_partition_by_listed_key(entries, {""}, std::string("k"));
    EXPECT_EQ(listed.first.size(), 4u);
    EXPECT_EQ(listed.second, (std::vector<Entry>{{std::nullopt, 2}})) << "no key matches no listed key";
    EXPECT_EQ(render_partition_by_listed_key(entries, {"k"}, std::nullopt).first.size(), 3u);
}

}  // namespace
}  // namespace keyed_lists_test
}  // namespace vuro::pieces
