/*
 * Drives the link cache through insert, forget and forget-store calls, then reads its queue,
 * entries and total directly. The queue holds keys from oldest to newest, and the total is the sum
 * of the sizes of the entries kept. The budget comes in with each insert, so one cache can be
 * filled and trimmed without setup.
 */
#include <gtest/gtest.h>

#include "support.hpp"
#include "vuro/persistence/link_cache.hpp"

namespace link_cache_test {
namespace {

using namespace persist_test;
using Keys = std::vector<vp::LinkCacheKey>;

vp::LinkCacheKey key(std::uint64_t store, vuro::RecordKey record) { return {store, {record}}; }

std::shared_ptr<const vp::LinkCacheEntry> sized(std::uint64_t size) {
    return std::make_shared<const vp::LinkCacheEntry>(vp::LinkCacheEntry{{}, size});
}

Keys held(const vp::LinkCache& cache) { return {cache.queue.begin(), cache.queue.end()}; }

TEST(LinkCache, EvictsTheOldestBeyondTheBudgetAndReinsertedKeysBecomeNewest) {
    vp::LinkCache cache;
    // Sizes run 4, 8, 12 against a budget of 10, so the third insert pushes out record 1 and
    // leaves 8.
    for (vuro::RecordKey r : {1, 2, 3}) vp::query_link_cache_insert(cache, key(1, r), sized(4), 10);
    EXPECT_EQ(held(cache), (Keys{key(1, 2), key(1, 3)}));
    EXPECT_EQ(cache.total, 8u);
    vp::query_link_cache_insert(cache, key(1, 2), sized(4), 10);
    EXPECT_EQ(held(cache), (Keys{key(1, 3), key(1, 2)}));

    // An entry exactly as large as the budget is still kept, but everything else has to go.
    vp::query_link_cache_insert(cache, key(1, 4), sized(10), 10);
    EXPECT_EQ(held(cache), (Keys{key(1, 4)}));
    EXPECT_EQ(cache.total, 10u);
}

TEST(LinkCache, AnEntryOverTheBudgetIsNotKeptAndItsStaleEntryGoes) {
    vp::LinkCache cache;
    vp::query_link_cache_insert(cache, key(1, 5), sized(3), 10);
    vp::query_link_cache_insert(cache, key(1, 6), sized(2), 10);
    // Size 11 exceeds 10, so the new entry is refused, yet the old size 3 entry under that key
    // goes too, leaving 2.
    vp::query_link_cache_insert(cache, key(1, 5), sized(11), 10);
    EXPECT_EQ(held(cache), (Keys{key(1, 6)}));
    EXPECT_EQ(cache.entries.size(), 1u);
    EXPECT_EQ(cache.total, 2u);
}

TEST(LinkCache, ForgettingARecordOrAStoreTakesOnlyItsEntries) {
    const auto filled = [] {
        vp::LinkCache cache;
        // The second key lists records 5 and 9, so forgetting record 5 must also take it.
        for (const auto& k : {key(1, 5), vp::LinkCacheKey{1, {5, 9}}, key(1, 6), key(2, 5)}) {
            vp::query_link_cache_insert(cache, k, sized(1), 100);
        }
        return cache;
    };
    vp::LinkCache cache = filled();
    vp::query_link_cache_forget(cache, 1, 5);
    EXPECT_EQ(held(cache), (Keys{key(1, 6), key(2, 5)}));
    EXPECT_EQ(cache.total, 2u);
    cache = filled();
    vp::query_link_cache_forget_store(cache, 1);
    EXPECT_EQ(held(cache), (Keys{key(2, 5)}));
    EXPECT_EQ(cache.entries.size(), 1u);
}

}  // namespace
}  // namespace link_cache_test
