/*
 * Checks that a keyed list, when its items change, keeps the children whose keys survive, builds
 * the missing ones and drops the rest, and pins the bytes that the key hash covers. The fixture
 * mounts a list over a signal of strings, and its builder logs what it makes. Tests compare those
 * logs with the container's children and the fake backend's calls. A change takes two steps: set
 * the signal, then drain the reactive queue. Mounting fills the logs too, so refresh counts need
 * them cleared first.
 */
#include "vuro/pieces/structure/keyed_for_each.hpp"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "pieces_fixture.hpp"
#include "vuro/base/hash.hpp"
#include "vuro/core/node_accessors.hpp"
#include "vuro/reactive/signal.hpp"

namespace vuro::pieces::testing {
namespace keyed_for_each_test {
namespace {

using Keys = std::vector<std::string>;

class KeyedForEachTest : public PiecesTest {
protected:
    // A for-each over `items`, keyed by the text itself; each child is a
    // label and records the owner it was built under.
    NodeId mount_texts(Keys initial) {
        items = with_owner(owner, [&] { return signal_new(std::move(initial)); });
        return mount(keyed_for_each([s = items] { return s.get(); }, [](const std::string& text) { return text; },
                                    [this](const CellSignals<std::string, std::string>& cell, NodeId parent) {
                                        ++builds;
                                        const std::string text = cell.item.get_untracked();
                                        built.push_back(text);
                                        // Children with the same text share this slot and the
                                        // later build wins. The copy outlives the child, so a test
                                        // can probe its signals after removal.
                                        cells[text] = cell;
                                        const NodeId node = render_piece(Leaf{text}, parent);
                                        texts[node] = text;
                                        return node;
                                    }));
    }
    std::string label_text(NodeId node) const { return texts.at(node); }
    // Reaches the list mounted last, because mount_texts replaces items with a new signal.
    void set_items(Keys keys) {
        items.set(std::move(keys));
        reactive_drain();
    }

    Signal<Keys> items;
    int builds = 0;
    std::vector<std::string> built;
    std::map<std::string, CellSignals<std::string, std::string>> cells;
    std::map<NodeId, std::string> texts;
};

struct RefreshCase {
    Keys before;
    Keys after;
    Keys built;  // keys whose child is made by the refresh
    // Number of detached children; one that merely changes place must not count.
    std::size_t removed;
};

TEST_F(KeyedForEachTest, RefreshKeepsSurvivorsAndTouchesOnlyChangedChildren) {
    // In the last row d and b survive in swapped order, y is built, and a and c are detached.
    // Repeated keys are matched by count: two a's growing to three build one child, and shrinking
    // to one detach one.
    const std::vector<RefreshCase> cases = {
        {{"a", "b", "c"}, {"a", "b", "c"}, {}, 0},
        {{"a", "b", "c"}, {"c", "a"}, {}, 1},
        {{"a", "b", "c"}, {"c", "b", "a"}, {}, 0},
        {{"a", "b", "c"}, {"a", "c"}, {}, 1},
        {{"a", "b"}, {"x", "a", "b"}, {"x"}, 0},
        {{"a", "b"}, {}, {}, 2},
        {{}, {"a", "b"}, {"a", "b"}, 0},
        {{"a", "a"}, {"a", "a", "a"}, {"a"}, 0},
        {{"a", "a"}, {"a"}, {}, 1},
        {{"a", "b", "c", "d"}, {"d", "y", "b"}, {"y"}, 2},
    };
    for (const RefreshCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.before) + " -> " + ::testing::PrintToString(c.after));
        builds = 0;
        built.clear();
        const NodeId container = mount_texts(c.before);
        std::map<std::string, NodeId> before_nodes;
        // try_emplace keeps the first node of a repeated key, so when {a, a} shrinks to {a} the
        // survivor has to be the first of the pair.
        for (std::size_t i = 0; i < c.before.size(); ++i) before_nodes.try_emplace(c.before[i], children(container)[i]);
        builds = 0;
        built.clear();
        fake->clear_calls();

        set_items(c.after);

        EXPECT_EQ(built, c.built);
        ASSERT_EQ(children(container).size(), c.after.size());
        for (std::size_t i = 0; i < c.after.size(); ++i) {
            const NodeId now = children(container)[i];
            // A key that was built again is exempt from the identity check: when {a, a} grows to
            // {a, a, a}, the key does not tell which a is new.
            const bool new_key = std::count(c.built.begin(), c.built.end(), c.after[i]) > 0;
            if (!new_key && before_nodes.contains(c.after[i])) {
                EXPECT_EQ(now, before_nodes[c.after[i]]);
            }
        }
        for (std::size_t i = 0; i < c.after.size(); ++i) EXPECT_EQ(label_text(children(container)[i]), c.after[i]);
        // These counts catch work that the final child list would hide, such as detaching a kept
        // child and putting it back to move it.
        EXPECT_EQ(fake->calls_of("tk_create_element").size(), c.built.size());
        EXPECT_EQ(fake->calls_of("tk_detach_child").size(), c.removed);
        tree_remove_node(container);
    }
}

// Each refresh matches against the children the last one left, whatever
// the earlier refreshes held.
TEST_F(KeyedForEachTest, SuccessiveRefreshesMatchTheLastChildren) {
    const NodeId container = mount_texts({"a", "b", "c"});
    const NodeId a = children(container)[0];
    // b is dropped in the second step, so the fourth has to build it anew. The third step needs a
    // second a, built after e, and the fourth returns to one, which must still be the original
    // node.
    const std::vector<std::pair<Keys, Keys>> steps = {
        {{"b", "c", "a", "d"}, {"d"}},
        {{"d", "a"}, {}},
        {{"a", "d", "e", "a"}, {"e", "a"}},
        {{"a", "b"}, {"b"}},
    };
    for (const auto& [after, made] : steps) {
        SCOPED_TRACE(::testing::PrintToString(after));
        built.clear();
        set_items(after);
        EXPECT_EQ(built, made);
        const std::vector<NodeId> now = children(container);
        ASSERT_EQ(now.size(), after.size());
        for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(label_text(now[i]), after[i]);
        EXPECT_EQ(std::count(now.begin(), now.end(), a), 1);
    }
    tree_remove_node(container);
}

TEST_F(KeyedForEachTest, RemovedChildIsDisposedAndReturningKeyGetsNewChild) {
    const NodeId container = mount_texts({"a", "b"});
    const NodeId b_node = children(container)[1];
    set_items({"a"});
    EXPECT_FALSE(cells.at("b").item.try_get().has_value()) << "signals go with the child's owner";
    EXPECT_FALSE(tree_contains_node(b_node));
    builds = 0;
    set_items({"a", "b"});
    EXPECT_EQ(builds, 1);
    EXPECT_NE(children(container)[1], b_node);
}

TEST_F(KeyedForEachTest, BuildMakesChildrenOnceAndDeadContainerIgnoresChanges) {
    const NodeId container = mount_texts({"a", "b"});
    // Lets the list's effect run once. Mounting already built both children, so building again
    // here would bring the count to four.
    reactive_drain();
    EXPECT_EQ(builds, 2) << "the effect's first run only records the keys";
    tree_remove_node(container);
    set_items({"a", "b", "c"});
    EXPECT_EQ(builds, 2);
}

struct Tab {
    std::uint64_t id;
    std::string title;
    bool operator==(const Tab&) const = default;
};

TEST_F(KeyedForEachTest, KeptChildSeesChangedItemAndDisposingOwnerEndsChildren) {
    // The signal belongs to owner and the list to piece_owner, so disposing piece_owner ends the
    // list while tabs can still be set.
    const OwnerKey piece_owner = with_owner(owner, [] { return reactive_owner_new(); });
    auto tabs = with_owner(owner, [] { return signal_new(std::vector<Tab>{{7, "one"}, {9, "two"}}); });
    std::vector<std::string> seen;
    int made = 0;
    const NodeId container = with_owner(piece_owner, [&] {
        return render_piece(keyed_for_each([tabs] { return tabs.get(); }, [](const Tab& tab) { return tab.id; },
                                           [&](const CellSignals<Tab, std::uint64_t>& cell, NodeId parent) {
                                               ++made;
                                               reactive_effect_new(
                                                   [&seen, cell] { seen.push_back(cell.item.get().title); }, 0);
                                               return render_piece(Leaf{}, parent);
                                           }),
                            root);
    });
    reactive_drain();
    const NodeId first = children(container)[0];
    seen.clear();
    tabs.set({{7, "renamed"}, {9, "two"}});
    reactive_drain();
    EXPECT_EQ(made, 2);
    EXPECT_EQ(children(container)[0], first);
    EXPECT_THAT(seen, ::testing::UnorderedElementsAre("renamed", "two")) << "kept children are always rewritten";
    reactive_owner_dispose(piece_owner);
    seen.clear();
    // A live list would rewrite the child of tab 7 here, so the empty log shows that its effect
    // has ended.
    tabs.set({{7, "again"}});
    reactive_drain();
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(made, 2);
}

// Strings are hashed as their bytes plus 0xff, numbers as eight bytes with the lowest first, and a
// NumberTextKey as the number followed by the text.
TEST(KeyHashTest, KeyFormsHashTheirByteForm) {
    EXPECT_EQ(key_hash(std::string_view("ab")), siphash13(std::string("ab\xff")));
    // The length is passed because a std::string built from a bare literal stops at the first zero
    // byte.
    EXPECT_EQ(key_hash(std::uint64_t{1}), siphash13(std::string("\x01\0\0\0\0\0\0\0", 8)));
    EXPECT_EQ(key_hash(NumberTextKey{1, "a"}), siphash13(std::string("\x01\0\0\0\0\0\0\0a\xff", 10)));
    EXPECT_NE(key_hash(std::string_view("")), key_hash(std::uint64_t{0}));
}

}  // namespace
}  // namespace keyed_for_each_test
}  // namespace vuro::pieces::testing
