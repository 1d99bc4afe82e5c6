/*
 * Exercises the tree piece from its row source to the commands and events it exchanges with a
 * native tree, and to the outline list it becomes when the tree capability is set to 1. Tests feed
 * rows through a signal of keys and parent keys, post events that name rows by key hash, and then
 * read the recorded commands or the outline state of the mounted node. Effects run when the
 * reactive queue is drained, so most checks follow a drain. Across both forms the same rules are
 * tested: parents open before children, unknown rows are ignored, and a row cannot move into its
 * own subtree.
 */
#include "vuro/pieces/structure/tree_piece.hpp"

#include <string>
#include <vector>

#include "pieces_fixture.hpp"
#include "vuro/core/lists.hpp"
#include "vuro/core/outline.hpp"

namespace vuro::pieces::testing {
namespace tree_piece_test {
namespace {

// A row names its parent by key. No parent, or a parent that is not among the rows, makes it a
// top-level row.
struct Node {
    std::string key;
    std::optional<std::string> parent;
    bool operator==(const Node&) const = default;
};
using Nodes = std::vector<Node>;

// The rows are read with a tracked get, so a tree built on this source follows the signal. The
// other two functions tell the store each row's key and parent.
TreeRowSource<Node> source_of(Signal<Nodes> rows) {
    return tree_row_source([rows] { return rows.get(); }, [](const Node& n) { return n.key; },
                           [](const Node& n) { return n.parent; });
}
// Events and commands name rows by this hash, while the app's callbacks get the string key back. A
// test therefore posts h("a") and expects "a".
std::uint64_t h(std::string_view key) { return key_hash(key); }

// Builds trees over a row signal and reads back what they did: expansion and reveal commands from
// the recorded updates, or the nodes of a row built by hand.
class TreePieceTest : public PiecesTest {
protected:
    // Created under the fixture's owner, so the signal lives as long as the trees mounted there.
    Signal<Nodes> rows_signal(Nodes initial) {
        return with_owner(owner, [&] { return signal_new(std::move(initial)); });
    }
    TreePiece<Node> tree_of(Signal<Nodes> rows) {
        TreePiece<Node> piece;
        piece.row = [](const CellSignals<Node, std::string>& cell) {
            // Each row is one label holding its key, which is how later tests recognize a row. The
            // read is untracked, so the label does not follow the cell.
            return box_piece(Leaf{cell.key.get_untracked()});
        };
        piece.rows = source_of(rows);
        return piece;
    }
    // Expansion commands as (key, expanded), in order.
    std::vector<std::pair<std::uint64_t, bool>> expansions() const {
        // The list grows over the whole test, so tests that look at a later step compare with a
        // count taken before it.
        std::vector<std::pair<std::uint64_t, bool>> out;
        for (const TreeCommand& command : updates_of<TreeCommand>())
            if (const auto* set = std::get_if<TreeCommand::SetExpanded>(&command.value))
                out.emplace_back(set->row_key, set->expanded);
        return out;
    }
    std::vector<std::uint64_t> reveals() const {
        std::vector<std::uint64_t> out;
        for (const TreeCommand& command : updates_of<TreeCommand>())
            if (const auto* reveal = std::get_if<TreeCommand::Reveal>(&command.value)) out.push_back(reveal->row_key);
        return out;
    }
    // Drains after the event, so the callbacks and effects it sets off have run when the caller
    // checks.
    void post(NodeId tree, PieceEvent event) {
        tree_post_node_event(tree.pack(), std::move(event));
        reactive_drain();
    }
    // Builds the outline list's row at `position` into a fresh cell; every
    // node of the cell, depth first.
    std::vector<NodeId> row_nodes(const ListSpec& spec, std::size_t position) {
        // Each call mounts a new cell under the root, so building the same position twice gives
        // separate nodes and an earlier result is not reused.
        const NodeId cell = with_owner(
            owner, [&] { return app_mount_layout_node(root, std::make_shared<PassThroughLayout>(), {}, 0); });
        with_owner(owner, [&] { (void)spec.row_cell(position, cell); });
        std::vector<NodeId> all;
        std::vector<NodeId> todo{cell};
        while (!todo.empty()) {
            const NodeId at = todo.back();
            todo.pop_back();
            all.push_back(at);
            const std::vector<NodeId> below = children(at);
            // Children are pushed in reverse so that the first child is taken next. That gives
            // parents before children and siblings in order, and lets a test expect the glyph
            // before the key.
            todo.insert(todo.end(), below.rbegin(), below.rend());
        }
        return all;
    }
};

TEST_F(TreePieceTest, RowStoreIndexesParentsChildrenAndDepth) {
    // "c" comes before its parent "b", and "b" after its parent "a", so the index cannot depend on
    // list order. "x" names a parent that does not exist.
    const auto rows = rows_signal({{"c", "b"}, {"a", std::nullopt}, {"b", "a"}, {"x", "nobody"}, {"d", "a"}});
    RowStore<Node> store(source_of(rows));
    // Reading the source touches the signal, and untrack keeps that read from being tracked. The
    // returned pairs keep the order of the list, so pairs[0] is "c".
    const auto pairs = untrack([&] { return store.replace(); });
    ASSERT_EQ(pairs.size(), 5u);
    EXPECT_EQ(pairs[0].second, std::optional(h("b"))) << "a parent later in the list still counts";
    // The two are "a" and "x".
    EXPECT_EQ(store.child_count(std::nullopt), 2u);
    EXPECT_EQ(store.child_at(std::nullopt, 1), h("x")) << "an unknown parent makes a top-level row";
    // Children keep list order: under "a" come "b" and then "d". Index 2 is past the end and gives
    // 0 instead of failing.
    EXPECT_EQ(store.child_at(h("a"), 1), h("d"));
    EXPECT_EQ(store.child_at(h("a"), 2), 0u);
    // An unknown row and a top-level row both lack a parent, but the store tells them apart by
    // tag.
    EXPECT_EQ(store.parent_of(h("zz")).tag, RowParent::Tag::unknown);
    EXPECT_EQ(store.parent_of(h("a")).tag, RowParent::Tag::top_level);
    EXPECT_EQ(store.with_row(h("d")), std::optional<std::string>("d"));
    EXPECT_FALSE(store.new_signals(h("zz")).has_value());

    std::vector<std::uint64_t> keys{h("c"), h("x"), h("b"), h("a"), h("zz")};
    store.sort_by_depth(keys);
    // The depths are c 2, x 0, b 1, a 0, and the unknown "zz" sorts as 0. Rows of equal depth keep
    // their order, so x, a and zz stay as they were given, followed by b and c.
    EXPECT_EQ(keys, (std::vector<std::uint64_t>{h("x"), h("a"), h("zz"), h("b"), h("c")}));
}

TEST_F(TreePieceTest, ParentCycleEndsDepthSortAndReveal) {
    // "a", "b" and "c" form a loop through their parents and "self" is its own parent. A walk up
    // the ancestors that did not watch for repeats would never return.
    const auto rows = rows_signal({{"a", "c"}, {"b", "a"}, {"c", "b"}, {"self", "self"}, {"top", std::nullopt}});
    auto piece = tree_of(rows);
    auto reveal = with_owner(owner, [] { return signal_new(std::optional<std::string>{}); });
    // The expanded set mixes a row in the loop, the self-parented row and an ordinary one; each
    // gets one command.
    auto expanded = with_owner(owner, [] { return signal_new(list_model_new({"a", "self", "top"})); });
    piece.reveal = reveal;
    piece.expanded = expanded;
    const NodeId tree = mount(std::move(piece));
    reactive_drain();
    EXPECT_EQ(expansions().size(), 3u) << "the replay finished";

    reveal.set("b");
    reactive_drain();
    // The ancestors of "b" lead back to "b", yet the walk ends and the row is revealed once.
    EXPECT_EQ(reveals(), std::vector<std::uint64_t>{h("b")});
    EXPECT_TRUE(tree_outline_state_of(tree) != nullptr);
}

TEST_F(TreePieceTest, ExpansionIsRememberedAndReplayedParentsFirst) {
    const auto rows = rows_signal({{"a", std::nullopt}});
    std::vector<std::pair<std::string, bool>> told;
    auto piece = tree_of(rows);
    piece.on_expand = [&](const std::string& key, bool open) { told.emplace_back(key, open); };
    const NodeId tree = mount(std::move(piece));
    post(tree, PieceEvent::TreeRowFlag{h("a"), 1});
    post(tree, PieceEvent::TreeRowFlag{h("a"), 1});
    post(tree, PieceEvent::TreeRowFlag{h("nobody"), 1});
    // The second event repeats the state that "a" already has and the third names no row, so the
    // app is told once.
    EXPECT_EQ(told, (std::vector<std::pair<std::string, bool>>{{"a", true}}));

    // The child is listed before its parent, so the replay below cannot get its order from the
    // list.
    rows.set({{"b", "a"}, {"a", std::nullopt}});
    reactive_drain();
    post(tree, PieceEvent::TreeRowFlag{h("b"), 1});
    // Removes both expanded rows. Their expansion has to outlive them for the replay when they
    // come back.
    rows.set({{"x", std::nullopt}});
    reactive_drain();
    fake->clear_calls();
    // Counted after the clear and used as the base, so only commands from the rows' return are
    // judged: "a" first, then "b".
    const std::size_t before = expansions().size();
    rows.set({{"b", "a"}, {"a", std::nullopt}});
    reactive_drain();
    const auto all = expansions();
    ASSERT_EQ(all.size(), before + 2);
    EXPECT_EQ(all[before].first, h("a")) << "gone rows stay remembered and parents come first";
    EXPECT_EQ(all[before + 1].first, h("b"));
}

TEST_F(TreePieceTest, BindingOwnsExpansionAndSelectionSkipsSections) {
    const auto rows = rows_signal({{"s", std::nullopt}, {"a", "s"}, {"b", "s"}});
    // The app keeps this model and reads it directly. With a binding the expanded keys live here,
    // not in the piece.
    const SharedListModel model = with_owner(owner, [] { return list_model_new(); });
    auto expanded = with_owner(owner, [&] { return signal_new(model); });
    std::vector<std::vector<std::string>> selected;
    int told = 0;
    auto piece = tree_of(rows);
    piece.expanded = expanded;
    piece.sections = true;
    piece.on_expand = [&](const std::string&, bool) { ++told; };
    piece.on_select = [&](const std::vector<std::string>& keys) { selected.push_back(keys); };
    const NodeId tree = mount(std::move(piece));
    reactive_drain();
    const std::size_t before = expansions().size();

    post(tree, PieceEvent::TreeRowFlag{h("s"), 1});
    post(tree, PieceEvent::TreeRowFlag{h("s"), 1});
    // The event is written into the bound model by key. The repeat changes nothing, so there is
    // one callback and one command.
    EXPECT_EQ(model->key_set_for_edit(), ExpandedKeys{"s"});
    EXPECT_EQ(told, 1);
    ASSERT_EQ(expansions().size(), before + 1) << "the binding's effect tells the native tree, once";

    post(tree, PieceEvent::TreeRows{{h("a"), h("s"), h("zz"), h("b")}});
    // "s" is the section and "zz" is unknown; both are dropped, and the rest keep the order in
    // which they were selected.
    EXPECT_EQ(selected, (std::vector<std::vector<std::string>>{{"a", "b"}}));
}

TEST_F(TreePieceTest, ARowsMenuIsBuiltWhenItOpensAndTheLastMenuEndsFirst) {
    const auto rows = rows_signal({{"a", std::nullopt}, {"b", "a"}});
    auto ended = std::make_shared<std::vector<std::string>>();
    auto piece = tree_of(rows);
    piece.row_menu = [ended](const std::string& key) {
        // Registered on whichever owner is current while the menu is built, so `ended` shows when
        // that owner ends, not when the builder returns.
        on_cleanup(reactive_current_owner(), [ended, key] { ended->push_back(key); });
        return std::vector<MenuItem>{MenuItem{MenuItem::Command{"Open " + key}}};
    };
    const NodeId tree = mount(std::move(piece));
    const auto spec = tree_outline_state_of(tree);
    const NodeId cell =
        with_owner(owner, [&] { return app_mount_layout_node(root, std::make_shared<PassThroughLayout>(), {}, 0); });
    // Builds the cell for "a" by hand, since the menu is attached to the row's node inside the
    // cell.
    with_owner(owner, [&] { (void)spec->cell_builder(h("a"), cell); });
    const auto menu = host->context_menu_for(only_child(cell));
    ASSERT_TRUE(menu);
    // The stored value is a function that builds the menu anew on each call. The test keeps it and
    // calls it as the platform would on opening.
    const MenuBuilder open = std::get<MenuBuilder>(menu->value);
    const auto first = open();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(std::get<MenuItem::Command>(first[0].value).title, "Open a");
    EXPECT_TRUE(ended->empty());
    open();
    EXPECT_EQ(*ended, std::vector<std::string>{"a"}) << "the previous menu's owner ended";
    set(rows, Nodes{{"b", std::nullopt}});
    // The kept builder can outlast its row, so it looks the row up on each opening and gives an
    // empty menu when "a" is gone.
    EXPECT_TRUE(open().empty()) << "a row that has gone has no menu";
}

TEST_F(TreePieceTest, WithoutNativeTreesTheVisibleRowsShowAsAList) {
    // Must be set before the mount, because the piece chooses between a native tree and a list
    // while it is built.
    fake->capability_levels[kCapTree] = 1;
    const auto rows = rows_signal({{"a", std::nullopt}, {"b", "a"}, {"c", "b"}, {"d", std::nullopt}});
    std::vector<std::string> expansions;
    auto piece = tree_of(rows);
    piece.on_expand = [&](const std::string& key, bool open) { expansions.push_back(key + (open ? "+" : "-")); };
    const NodeId list = mount(std::move(piece));
    ASSERT_EQ(kind(list), "vuro.list");
    const auto spec = tree_list_state_of(list);
    ASSERT_TRUE(spec);
    auto texts_of_row = [&](std::size_t position) {
        std::vector<std::string> texts;
        // Collects label texts in depth-first order, so the glyph comes first and then the key.
        for (const NodeId at : row_nodes(*spec, position))
            if (kind(at) == "vuro.label") texts.push_back(node(at).text);
        return texts;
    };
    // Nothing is expanded, so just the top-level rows "a" and "d" show.
    EXPECT_EQ(spec->row_count(), 2u);
    EXPECT_EQ(texts_of_row(0), (std::vector<std::string>{"\u25B6", "a"}));
    EXPECT_EQ(texts_of_row(1), (std::vector<std::string>{"", "d"})) << "no children: no glyph";

    post(list, PieceEvent::TreeRowFlag{h("a"), 1});
    post(list, PieceEvent::TreeRowFlag{h("b"), 1});
    // Opening "a" adds "b", and opening "b" adds "c": a, b, c, d. A flag of 1 opens a row and 0
    // closes it.
    EXPECT_EQ(spec->row_count(), 4u);
    EXPECT_EQ(texts_of_row(1), (std::vector<std::string>{"\u25BC", "b"}));
    post(list, PieceEvent::TreeRowFlag{h("a"), 0});
    EXPECT_EQ(spec->row_count(), 2u) << "collapsing hides the whole subtree";
    post(list, PieceEvent::TreeRowFlag{h("a"), 1});
    EXPECT_EQ(spec->row_count(), 4u) << "the child's own expansion is kept";
    // Closing and reopening "a" reports "a" alone; "b" kept its state throughout and is not
    // reported again.
    EXPECT_EQ(expansions, (std::vector<std::string>{"a+", "b+", "a-", "a+"}));
}

TEST_F(TreePieceTest, OutlineRowsTakeTheirIdsAndMenusFromTheRowStore) {
    fake->capability_levels[kCapTree] = 1;
    const auto rows = rows_signal({{"a", std::nullopt}, {"b", std::nullopt}});
    auto piece = tree_of(rows);
    piece.row_id = [](const std::string& key) -> std::optional<std::string> {
        // Leaves "b" without an id, which the check on position 1 relies on.
        if (key == "b") return std::nullopt;
        return "row_" + key;
    };
    piece.row_menu = [](const std::string& key) {
        return std::vector<MenuItem>{MenuItem{MenuItem::Command{"Open " + key}}};
    };
    const NodeId list = mount(std::move(piece));
    const auto spec = tree_list_state_of(list);
    ASSERT_TRUE(spec);
    // The nodes of the row built at `position` that carry an element id.
    auto decorated_nodes = [&](std::size_t position) {
        std::vector<NodeId> found;
        for (const NodeId at : row_nodes(*spec, position))
            if (node(at).element_id) found.push_back(at);
        return found;
    };
    const std::vector<NodeId> first = decorated_nodes(0);
    // Exactly one node of the row may carry the id, or a lookup by element id would be ambiguous.
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(node(first[0]).element_id, "row_a");
    EXPECT_TRUE(node(first[0]).tweaked);
    // Taken from the node with the id, so automation that finds "row_a" can open its menu there.
    const auto menu = host->context_menu_for(first[0]);
    ASSERT_TRUE(menu) << "the menu sits on the row's own node too";
    const MenuBuilder open = std::get<MenuBuilder>(menu->value);
    ASSERT_EQ(open().size(), 1u);
    EXPECT_EQ(std::get<MenuItem::Command>(open()[0].value).title, "Open a");

    EXPECT_TRUE(decorated_nodes(1).empty()) << "no id for a row the callback leaves out";

    set(rows, Nodes{{"b", std::nullopt}});
    // `open` was taken while "a" existed, and it checks the current rows when called.
    EXPECT_TRUE(open().empty()) << "a row that has gone has no menu";
}

TEST_F(TreePieceTest, AnOutlineListsNodeAnswersForTheTreeToAutomation) {
    fake->capability_levels[kCapTree] = 1;
    const auto rows = rows_signal({{"a", std::nullopt}, {"b", std::nullopt}, {"c", "a"}});
    std::vector<std::string> moves;
    auto piece = tree_of(rows);
    piece.movable = true;
    piece.row_id = [](const std::string& key) -> std::optional<std::string> { return "row_" + key; };
    piece.on_move = [&](const std::string& row, const std::optional<std::string>& parent, MoveDestination at) {
        // The words "top" and 99 make an absent parent and an absent index visible in the recorded
        // string.
        moves.push_back(row + ">" + parent.value_or("top") + "@" + std::to_string(at.value_or(99)));
    };
    const NodeId list = mount(std::move(piece));
    const auto spec = tree_outline_state_of(list);
    ASSERT_TRUE(spec);
    // Turns an element id back into a row key hash, the form in which the move calls below name
    // rows.
    EXPECT_EQ(spec->resolve_key("row_c"), h("c"));
    EXPECT_EQ(spec->attributes[0](h("a")), 1) << "a row with children can expand";
    // The flag says that a parent is given; when it is false, as in the last move below, the key
    // beside it is passed as 0.
    EXPECT_EQ(spec->child_count(true, h("a")), 1u);
    // "c" is the child of "a", so this would cut the branch off from the top level. The answer is
    // false and on_move is not called.
    EXPECT_FALSE(tree_outline_move(list, {h("a"), true, h("c"), 0})) << "under its own child";
    EXPECT_FALSE(tree_outline_move(list, {h("b"), true, h("b"), 0})) << "under itself";
    EXPECT_TRUE(tree_outline_move(list, {h("b"), true, h("a"), 1}));
    // A move to the top level without an index is accepted, and the callback gets the absence as
    // it is, hence the 99 in the record.
    EXPECT_TRUE(tree_outline_move(list, {h("c"), false, 0, std::nullopt})) << "no index named";
    reactive_drain();
    EXPECT_EQ(moves, (std::vector<std::string>{"b>a@1", "c>top@99"}));
}

TEST_F(TreePieceTest, AnOutlineListRevealsARowByOpeningItsAncestors) {
    fake->capability_levels[kCapTree] = 1;
    const auto rows = rows_signal({{"a", std::nullopt}, {"b", "a"}, {"c", "b"}});
    const auto reveal = with_owner(owner, [] { return signal_new(std::optional<std::string>("c")); });
    auto piece = tree_of(rows);
    piece.reveal = reveal;
    const NodeId list = mount(std::move(piece));
    const auto spec = tree_list_state_of(list);
    EXPECT_EQ(spec->row_count(), 1u) << "a value there before the build is not revealed";
    set(reveal, std::optional<std::string>("b"));
    // Revealing "b" opens "a" and shows two rows. Revealing "c" then opens "b" as well and shows
    // the third. The target itself is not opened.
    EXPECT_EQ(spec->row_count(), 2u);
    set(reveal, std::optional<std::string>("c"));
    EXPECT_EQ(spec->row_count(), 3u);
}

TEST_F(TreePieceTest, MovesIntoOwnSubtreeOrUnknownRowsAreRefused) {
    const auto rows = rows_signal({{"a", std::nullopt}, {"b", "a"}, {"c", "b"}, {"leaf", std::nullopt}});
    std::vector<std::string> moved;
    auto piece = tree_of(rows);
    piece.movable = true;
    // "leaf" refuses children, which is a rule of its own, apart from the cycle check and the
    // app's guard.
    piece.can_expand = [](const std::string& key) { return key != "leaf"; };
    piece.move_guard = [](const std::string&, const std::optional<std::string>& parent, MoveDestination) {
        // True means refuse. This guard turns down moves to the top level, so the only case under
        // no parent is refused by the app and not by the tree.
        return !parent.has_value();
    };
    piece.on_move = [&](const std::string& key, const std::optional<std::string>& parent, MoveDestination) {
        moved.push_back(key + ">" + parent.value_or("-"));
    };
    const NodeId tree = mount(std::move(piece));
    const auto spec = tree_outline_state_of(tree);
    struct Case {
        std::string row;
        std::optional<std::string> parent;
        bool refused;
    };
    // In order: onto itself, under its own descendant, under a row that cannot expand, under an
    // unknown parent, an unknown row, refused by the app's guard, and one that is allowed.
    for (const Case& c : std::vector<Case>{{"a", "a", true},
                                           {"a", "c", true},
                                           {"c", "leaf", true},
                                           {"c", "zz", true},
                                           {"zz", "a", true},
                                           {"c", std::nullopt, true},
                                           {"c", "a", false}}) {
        OutlineMoveRequest request{h(c.row), c.parent.has_value(), c.parent ? h(*c.parent) : 0, std::nullopt};
        EXPECT_EQ(spec->move_guard(request), c.refused) << c.row << " under " << c.parent.value_or("-");
        // The move is asked for even when the guard refused it, so move has to apply the rules
        // itself. The record at the end holds just the allowed case.
        spec->move(request);
    }
    reactive_drain();
    EXPECT_EQ(moved, std::vector<std::string>{"c>a"});
}

TEST_F(TreePieceTest, ARecordBuildsOnce) {
    auto piece = tree_of(rows_signal({}));
    // Building uses the record up, which is why build is called on a moved value; a second call on
    // the same record must throw and not mount an empty tree.
    with_owner(owner, [&] { (void)std::move(piece).build(root); });
    EXPECT_THROW(with_owner(owner, [&] { (void)std::move(piece).build(root); }), std::exception);
}

TEST_F(TreePieceTest, RevealExpandsAncestorsTopFirstAfterTheFirstValue) {
    const auto rows = rows_signal({{"a", std::nullopt}, {"b", "a"}, {"c", "b"}});
    auto reveal = with_owner(owner, [] { return signal_new(std::optional<std::string>("c")); });
    auto piece = tree_of(rows);
    piece.reveal = reveal;
    mount(std::move(piece));
    reactive_drain();
    EXPECT_TRUE(reveals().empty()) << "the value at build is not revealed";
    // Writes the value that the signal already held. It still counts as a request, because the
    // value seen at build was only taken as the starting point.
    reveal.set("c");
    reactive_drain();
    // The row "c" needs "a" and "b" open, in that order from the top. "c" itself gets a reveal
    // command and no expansion.
    EXPECT_EQ(expansions(), (std::vector<std::pair<std::uint64_t, bool>>{{h("a"), true}, {h("b"), true}}));
    EXPECT_EQ(reveals(), std::vector<std::uint64_t>{h("c")});
}

}  // namespace
}  // namespace tree_piece_test
}  // namespace vuro::pieces::testing
