/*
 * Checks the helpers that reconcile ids read from the database with changes not yet flushed. They
 * decide which ids still need loading, which new children belong to a parent, and which ids are
 * both unknown and free of pending changes. Input order is kept in the results.
 */
#include <gtest/gtest.h>

#include "support.hpp"
#include "vuro/persistence/pending_filters.hpp"

namespace pending_filters_test {
namespace {

using namespace persist_test;
using vp::ChangeKind;
using Keys = std::vector<vuro::RecordKey>;

constexpr std::uint64_t kStore = 3;

vp::ChangeSet pending(std::vector<std::pair<vuro::RecordKey, ChangeKind>> ops, std::uint64_t store = kStore) {
    return change_set_of(store, std::move(ops));
}

TEST(PendingFilters, IdsToLoadSkipHeldRowsAndPendingDeletesOfTheirOwnStore) {
    const Keys ids{1, 2, 3, 4};
    const auto held = [](vuro::RecordKey id) { return id == 2; };
    // Record 2 is already held and record 3 is about to be deleted. Record 4 has a pending update
    // but is not in memory, so it still has to be loaded.
    EXPECT_EQ(
        vp::persist_ids_to_load(ids, held, pending({{3, ChangeKind::deleted()}, {4, ChangeKind::updated()}}), kStore),
        (Keys{1, 4}));
    // The delete of 3 belongs to store 4, not store 3, so it does not hide record 3 here.
    EXPECT_EQ(vp::persist_ids_to_load(ids, held, pending({{3, ChangeKind::deleted()}}, kStore + 1), kStore),
              (Keys{1, 3, 4}));
    EXPECT_EQ(vp::persist_ids_to_load(
                  ids, [](vuro::RecordKey) { return false; }, {}, kStore),
              ids);
}

TEST(PendingFilters, OnlyInsertedChildrenOfTheParentAreListed) {
    const auto parent_of = [](vuro::RecordKey child) -> std::optional<vuro::RecordKey> {
        if (child == 9) return std::nullopt;
        return child < 5 ? 100 : 200;
    };
    const std::vector<std::pair<vuro::RecordKey, ChangeKind>> ops{
        {4, ChangeKind::upserted()}, {1, ChangeKind::updated({"folder"})}, {2, ChangeKind::deleted()},
        {6, ChangeKind::upserted()}, {9, ChangeKind::upserted()},          {3, ChangeKind::upserted()}};
    // Record 1 has the right parent but is an update, 2 is a delete, 6 belongs to parent 200 and 9
    // has none. That leaves 4 and 3, in the order of the changes.
    EXPECT_EQ(vp::query_pending_inserted_children(ops, parent_of, 100), (Keys{4, 3}));
}

TEST(PendingFilters, NewAndCleanIdsAreUnknownAndNotPendingInAnyWay) {
    const std::unordered_set<vuro::RecordKey> known{1};
    const auto set = pending({{2, ChangeKind::updated({"title"})}, {3, ChangeKind::deleted()}});
    EXPECT_EQ(vp::persist_ids_new_and_clean(Keys{1, 2, 3, 4, 5}, known, set, kStore), (Keys{4, 5}));
}

}  // namespace
}  // namespace pending_filters_test
