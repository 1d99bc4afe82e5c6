/*
 * Checks SlotMap, whose keys pair a slot index with a version. In these tests a version is odd
 * while its slot is occupied and even while it is free, which is how an old key fails to match
 * after reuse. Freed slots are handed out again, last freed first, before a new one is added. The
 * tests follow this through insertion, in-place building, throwing constructors, growth, copying
 * and moving.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "vuro/base/slot_map.hpp"

namespace slot_map_test {
namespace {

TEST(SlotMap, SentinelAndFirstKeys) {
    vuro::SlotMap<std::string> map;
    auto a = map.insert("a");
    auto b = map.insert("b");
    // Index 0 belongs to the sentinel, so the first entry gets index 1.
    EXPECT_EQ(a, (vuro::SlotKey{1, 1}));
    EXPECT_EQ(b, (vuro::SlotKey{1, 2}));
    EXPECT_FALSE(map.contains({0, 0}));
    EXPECT_FALSE(map.contains(vuro::SlotKey::null()));
    EXPECT_EQ(map.size(), 2u);
}

TEST(SlotMap, StaleKeyNeverMatchesReusedSlot) {
    vuro::SlotMap<int> map;
    auto a = map.insert(1);
    EXPECT_EQ(map.remove(a), 1);
    EXPECT_EQ(map.remove(a), std::nullopt);
    // Removal takes the version from 1 to 2 and the next insert to 3, so the old key with version
    // 1 can't match.
    EXPECT_EQ(map.slot_version(a.index), 2u);
    auto c = map.insert(3);
    EXPECT_EQ(c.index, a.index);
    EXPECT_EQ(c.version, a.version + 2);
    EXPECT_EQ(map.get(a), nullptr);
    EXPECT_EQ(*map.get(c), 3);
}

TEST(SlotMap, MostRecentlyFreedReusedFirst) {
    vuro::SlotMap<int> map;
    auto a = map.insert(1), b = map.insert(2), c = map.insert(3);
    map.remove(a);
    map.remove(c);
    // Slot 3 was freed last and goes first, then slot 1; with none left free, the third insert
    // opens slot 4. for_each walks by index, not by age, hence 5, 2, 4, 6.
    EXPECT_EQ(map.insert(4).index, c.index);
    EXPECT_EQ(map.insert(5).index, a.index);
    EXPECT_EQ(map.insert(6).index, 4u);
    EXPECT_EQ(*map.get(b), 2);
    std::vector<int> seen;
    map.for_each([&](vuro::SlotKey, int v) { seen.push_back(v); });
    EXPECT_EQ(seen, (std::vector<int>{5, 2, 4, 6}));
}

// Counts moves and destructions, so in-place building and removal show.
struct Tracked {
    static inline int moves = 0;
    static inline int destroyed = 0;
    explicit Tracked(int v, bool fail = false) : value(v) {
        // A throw here means the destructor never runs, so destroyed doesn't count the failed
        // object.
        if (fail) throw std::runtime_error("refused");
    }
    Tracked(Tracked&& other) noexcept : value(other.value) { ++moves; }
    ~Tracked() { ++destroyed; }
    int value;
};

TEST(SlotMap, EmplaceAndEraseWorkInPlaceWithTheSameVersioning) {
    vuro::SlotMap<Tracked> map;
    auto a = map.emplace(1);
    auto b = map.emplace(2);
    EXPECT_EQ(a, (vuro::SlotKey{1, 1}));
    EXPECT_EQ(map.get(b)->value, 2);
    // Reset after the first two inserts, so moves made while the map was filling don't count.
    Tracked::moves = 0;
    Tracked::destroyed = 0;
    EXPECT_TRUE(map.erase(a));
    EXPECT_EQ(Tracked::destroyed, 1);
    EXPECT_FALSE(map.erase(a));
    EXPECT_EQ(map.get(a), nullptr);
    auto c = map.emplace(3);
    EXPECT_EQ(c, (vuro::SlotKey{3, 1}));
    EXPECT_EQ(map.get(c)->value, 3);
    EXPECT_EQ(&map.get_unchecked(c.index), map.get(c));
    EXPECT_EQ(map.slot_version_unchecked(c.index), c.version);
    EXPECT_EQ(Tracked::moves, 0);
    EXPECT_EQ(Tracked::destroyed, 1);

    // A constructor that fails leaves neither a slot nor a count behind.
    EXPECT_THROW(map.emplace(4, true), std::runtime_error);
    // The first failing emplace had no free slot to use; erasing b makes the second one fail on a
    // reused slot, the other path.
    EXPECT_TRUE(map.erase(b));
    EXPECT_THROW(map.emplace(5, true), std::runtime_error);
    EXPECT_EQ(map.size(), 1u);
    EXPECT_EQ(map.emplace(6), (vuro::SlotKey{3, 2}));  // the freed slot is still first in line
    EXPECT_EQ(map.emplace(7), (vuro::SlotKey{1, 3}));
    // Three slots used so far plus the sentinel; the failed attempts added none.
    EXPECT_EQ(map.capacity_slots(), 4u);

    // erase_live: the same removal, for a slot known to be occupied.
    Tracked::destroyed = 0;
    // Takes a bare index and no version, so the caller must know that the slot is occupied.
    map.erase_live(3);
    EXPECT_EQ(Tracked::destroyed, 1);
    EXPECT_EQ(map.slot_version(3), 2u);
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(map.emplace(9), (vuro::SlotKey{3, 3}));
}

TEST(SlotMap, GrowthCopiesAndMovesKeepEntriesVersionsAndFreeOrder) {
    vuro::SlotMap<std::string> map;
    std::vector<vuro::SlotKey> keys;
    // Keys get indexes 1 to 40, and entry 39 holds the letter 'a' + 39 % 26, which is 'n'.
    for (int i = 0; i < 40; ++i) keys.push_back(map.insert(std::string(30, static_cast<char>('a' + i % 26))));
    map.erase(keys[5]);
    map.remove(keys[17]);
    vuro::SlotMap<std::string> copy = map;
    vuro::SlotMap<std::string> moved = std::move(map);
    // Slot 18 was erased after slot 6, so both maps must hand it out first, at version 3.
    for (auto* m : {&copy, &moved}) {
        EXPECT_EQ(m->size(), 38u);
        EXPECT_EQ(m->get(keys[5]), nullptr);
        EXPECT_EQ(*m->get(keys[39]), std::string(30, 'n'));
        EXPECT_EQ(m->insert("x"), (vuro::SlotKey{3, keys[17].index}));
        EXPECT_EQ(m->insert("y"), (vuro::SlotKey{3, keys[5].index}));
    }
    EXPECT_EQ(map.insert("z"), (vuro::SlotKey{1, 1}));  // the moved-from map starts over
}

TEST(SlotKey, PackedFormRoundTripsAndSetsLowGenerationBit) {
    vuro::SlotKey k{3, 7};
    EXPECT_EQ(k.pack(), (3ull << 32) | 7);
    EXPECT_EQ(vuro::SlotKey::unpack(k.pack()), k);
    // Version 2 comes back as 3, because unpack sets the lowest version bit.
    EXPECT_EQ(vuro::SlotKey::unpack((2ull << 32) | 7), (vuro::SlotKey{3, 7}));
    EXPECT_EQ(vuro::SlotKey::null().pack(), 0x1FFFFFFFFull);
}

}  // namespace
}  // namespace slot_map_test
