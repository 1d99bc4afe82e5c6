/*
 * Checks TaggedKey, a slot key whose tag type keeps keys of different maps apart at compile time,
 * along with its conversions, null value, packing, order and hashing. Overloaded, which joins
 * several lambdas into one visitor for std::visit, is checked at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <unordered_set>
#include <variant>

#include "vuro/base/overloaded.hpp"
#include "vuro/base/slot_map.hpp"
#include "vuro/base/tagged_key.hpp"

struct NullByDefaultTag;
// Stands outside the test namespace because a specialization must be declared in a namespace that
// encloses vuro. It also has to come before the first use of TaggedKey with this tag.
template <>
inline constexpr bool vuro::kTaggedKeyDefaultsToNull<NullByDefaultTag> = true;

namespace tagged_key_test {
namespace {

// The tags are never defined; they serve purely as distinct type names.
struct NodeTag;
struct OwnerTag;
using NodeKey = vuro::TaggedKey<NodeTag>;
using OwnerKey = vuro::TaggedKey<OwnerTag>;

TEST(TaggedKey, KeysOfDifferentArenasDoNotMix) {
    // Checked by the compiler, so an implicit conversion between key kinds would break the build,
    // not a test run. Crossing over takes an explicit from, as or slot call.
    static_assert(!std::is_convertible_v<NodeKey, OwnerKey>);
    static_assert(!std::is_convertible_v<vuro::SlotKey, NodeKey>);
    vuro::SlotMap<int> map;
    const vuro::SlotKey slot = map.insert(7);
    const auto node = NodeKey::from(slot);
    EXPECT_EQ(node.version, slot.version);
    EXPECT_EQ(node.index, slot.index);
    EXPECT_EQ(node.as<vuro::SlotKeyTag>(), slot);
    EXPECT_EQ(*map.get(node.as<vuro::SlotKeyTag>()), 7);
    EXPECT_EQ(node.slot(), slot);
    EXPECT_EQ(NodeKey::from_slot(slot), node);
}

TEST(TaggedKey, DefaultIsVersionZeroUnlessTheTagAsksForNull) {
    // Version 0 with index 0 is a different value from null, which packs as version 1 with index
    // 0xFFFFFFFF.
    EXPECT_EQ(NodeKey{}, (NodeKey{0, 0}));
    using NullByDefault = vuro::TaggedKey<NullByDefaultTag>;
    EXPECT_TRUE(NullByDefault{}.is_null());
    EXPECT_EQ(NullByDefault{}.pack(), NullByDefault::null().pack());
    EXPECT_EQ((NullByDefault{3, 7}.slot()), (vuro::SlotKey{3, 7}));  // explicit values still win
}

TEST(TaggedKey, NullPackingAndHashing) {
    EXPECT_TRUE(NodeKey::null().is_null());
    EXPECT_FALSE(NodeKey{}.is_null());
    EXPECT_EQ(NodeKey::null().pack(), 0x1FFFFFFFFull);
    const NodeKey live{3, 7};
    EXPECT_EQ(NodeKey::unpack(live.pack()), live);
    EXPECT_EQ(NodeKey::unpack((2ull << 32) | 7), live);  // bit 0 of the version comes back set
    // The version is compared before the index: 1 is less than 3 although 9 is greater than 0.
    EXPECT_LT((NodeKey{1, 9}), (NodeKey{3, 0}));
    // The repeated key collapses, while {5, 7} stays separate from {3, 7} because the version
    // counts in equality.
    std::unordered_set<NodeKey> seen{live, NodeKey{5, 7}, live};
    EXPECT_EQ(seen.size(), 2u);
}

// For int and string the exact lambda wins over the generic one, which is left with double.
TEST(Overloaded, PicksTheLambdaForEachAlternative) {
    const auto describe = [](const std::variant<int, std::string, double>& v) {
        return std::visit(vuro::Overloaded{
                              [](int i) { return "int " + std::to_string(i); },
                              [](const std::string& s) { return "text " + s; },
                              [](auto) { return std::string("other"); },
                          },
                          v);
    };
    EXPECT_EQ(describe(4), "int 4");
    EXPECT_EQ(describe(std::string("x")), "text x");
    EXPECT_EQ(describe(1.5), "other");
}

}  // namespace
}  // namespace tagged_key_test
