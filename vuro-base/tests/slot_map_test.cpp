#include <gtest/gtest.h>

#include <string>

#include "vuro/base/slot_map.hpp"

namespace {

TEST(SlotMap, SentinelAndFirstKeys) {
    vuro::SlotMap<std::string> map;
    auto a = map.insert("a");
    auto b = map.insert("b");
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
    EXPECT_EQ(map.insert(4).index, c.index);
    EXPECT_EQ(map.insert(5).index, a.index);
    EXPECT_EQ(map.insert(6).index, 4u);
    EXPECT_EQ(*map.get(b), 2);
    std::vector<int> seen;
    map.for_each([&](vuro::SlotKey, int v) { seen.push_back(v); });
    EXPECT_EQ(seen, (std::vector<int>{5, 2, 4, 6}));
}

TEST(SlotKey, PackedFormRoundTripsAndSetsLowGenerationBit) {
    vuro::SlotKey k{3, 7};
    EXPECT_EQ(k.pack(), (3ull << 32) | 7);
    EXPECT_EQ(vuro::SlotKey::unpack(k.pack()), k);
    EXPECT_EQ(vuro::SlotKey::unpack((2ull << 32) | 7), (vuro::SlotKey{3, 7}));
    EXPECT_EQ(vuro::SlotKey::null().pack(), 0x1FFFFFFFFull);
}

}  // namespace
