/*
 * Checks the outline attached to a tree node: which row moves are refused, when cells are built,
 * what heights are reported and which commands reach the native view. Rows is the shared model
 * behind a TreeSpec whose closures count and record their calls, so a test can tell which of them
 * ran. After tree_outline_install the tests either call the tree_outline functions or take the
 * OutlineCallbacks out of the fake's recorded setup and call them as the native view would.
 */
#include <map>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "installed_tree_fixture.hpp"
#include "vuro/core/outline.hpp"

namespace vuro {
namespace outline_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Rows by parent (0: the top level): 1 has 2 and 3, 2 has 4.
struct Rows {
    std::map<std::uint64_t, std::vector<std::uint64_t>> children{{0, {1}}, {1, {2, 3}}, {2, {4}}};
    // Returned by move_guard, where true means that the move is refused.
    bool deny = false;
    int guard_calls = 0;
    int built = 0;
    std::vector<OutlineMoveRequest> moves;
};

// The closures share ownership of the rows, so a spec stays usable after the test's own pointer is
// gone. With movable false both move callbacks stay unset, and that is what makes a tree fixed.
TreeSpec spec_for(const std::shared_ptr<Rows>& rows, bool movable = true) {
    TreeSpec spec;
    spec.child_count = [rows](bool has_parent, std::uint64_t parent) {
        // A request without a parent reads key 0. A row absent from the map, such as 3, is a leaf
        // and counts 0.
        const auto found = rows->children.find(has_parent ? parent : 0);
        return found == rows->children.end() ? std::uint64_t{0} : found->second.size();
    };
    spec.child_at = [rows](bool has_parent, std::uint64_t parent, std::uint64_t index) {
        // Both at calls throw when out of range, so an index must stay below child_count for the
        // same parent.
        return rows->children.at(has_parent ? parent : 0).at(index);
    };
    spec.cell_builder = [rows](std::uint64_t, NodeId cell) {
        ++rows->built;
        // Creating the node takes no parent, so the label joins the cell only with the append
        // below.
        const NodeId label =
            tree_create_node("vuro.label", AnyBox(LabelProps{"row", {}}), std::make_shared<NativeLeafLayout>(), {},
                             true, 0, reactive_current_owner());
        tree_append_child(cell, label);
        return BuiltCell{cell, {}};
    };
    if (movable) {
        spec.move_guard = [rows](const OutlineMoveRequest&) {
            ++rows->guard_calls;
            return rows->deny;
        };
        // Records the request and leaves children as they are, so the cases of one test all see
        // the same tree.
        spec.move = [rows](const OutlineMoveRequest& request) { rows->moves.push_back(request); };
    }
    return spec;
}

class OutlineTest : public testing::InstalledTreeTest {
protected:
    // Labels measure 30 high, unlike the fixed row height of 22 used later, so the two sources of
    // a height can be told apart.
    OutlineTest() { fake->kind_sizes["vuro.label"] = {100, 30}; }
    NodeId install(TreeSpec spec, bool native = true) {
        const NodeId outline = mount("vuro.tree", native);
        tree_outline_install(outline, std::move(spec));
        return outline;
    }
};

TEST_F(OutlineTest, MovesIntoTheRowsOwnSubtreeAreRefusedBeforeTheGuard) {
    auto rows = std::make_shared<Rows>();
    const NodeId outline = install(spec_for(rows));
    struct Case {
        OutlineMoveRequest request;
        std::string expected;
    };
    // Row 4 is under 2, which is under 1, so putting 2 or 1 under 4 would close a loop, as would
    // putting 2 under itself. Moving 3 under 2, or 4 to the top level, closes none.
    const Case cases[] = {
        {{2, true, 4, std::nullopt}, "move would make the row its own ancestor"},
        {{2, true, 2, 0}, "move would make the row its own ancestor"},
        {{1, true, 4, std::nullopt}, "move would make the row its own ancestor"},
        {{3, true, 2, 0}, "ok"},
        {{4, false, 0, 1}, "ok"},
    };
    for (const Case& c : cases) {
        const auto result = tree_outline_move(outline, c.request);
        EXPECT_EQ(result ? std::string("ok") : std::string(result.error()), c.expected)
            << "row " << c.request.row << " under " << c.request.parent;
    }
    // Five moves were tried, but the guard was asked about just the two that passed the ancestor
    // check.
    EXPECT_EQ(rows->guard_calls, 2);
    ASSERT_EQ(rows->moves.size(), 2u);
    EXPECT_EQ(rows->moves[0].row, 3u);
}

TEST_F(OutlineTest, RefusalsLeaveTheRowsAlone) {
    auto rows = std::make_shared<Rows>();
    rows->deny = true;
    const NodeId outline = install(spec_for(rows));
    EXPECT_EQ(tree_outline_move(outline, {3, true, 2, 0}).error(), "move denied by the guard");
    const NodeId fixed = install(spec_for(rows, false));
    EXPECT_EQ(tree_outline_move(fixed, {3, true, 2, 0}).error(), "tree is not movable");
    EXPECT_EQ(tree_outline_move(mount("vuro.container", true), {3, true, 2, 0}).error(), "no tree at this node");
    EXPECT_THAT(rows->moves, IsEmpty());
    // A move left unset in the spec must arrive unset in the native callbacks too, not wrapped in
    // a function that refuses.
    const OutlineCallbacks& callbacks = *fake->setups.at(host->node(fixed)->native_handle).get<OutlineCallbacks>();
    EXPECT_FALSE(callbacks.move_guard);
    EXPECT_FALSE(callbacks.move);
}

TEST_F(OutlineTest, AListShowingATreesRowsKeepsItsOutlineWithoutANativeSetup) {
    auto rows = std::make_shared<Rows>();
    const NodeId list = mount("vuro.list", true);
    tree_outline_install(list, spec_for(rows));
    EXPECT_TRUE(tree_outline_state_of(list));
    EXPECT_FALSE(fake->setups.contains(host->node(list)->native_handle)) << "the native list is no tree";
    // The outline state lives with the node, so moves work here even though the backend was never
    // handed a tree setup.
    EXPECT_TRUE(tree_outline_move(list, {3, true, 2, 0}));
    EXPECT_EQ(rows->moves.size(), 1u);
}

TEST_F(OutlineTest, CellsAreBuiltOnceAndAFixedRowHeightSkipsMeasuring) {
    auto rows = std::make_shared<Rows>();
    TreeSpec spec = spec_for(rows);
    spec.row_height = {0, 22};
    const NodeId outline = install(std::move(spec));
    const OutlineCallbacks& callbacks = *fake->setups.at(host->node(outline)->native_handle).get<OutlineCallbacks>();
    EXPECT_EQ(callbacks.child_count(false, 0), 1u);
    EXPECT_EQ(callbacks.cell_height(5), 0.0) << "a row never laid out";
    callbacks.bind_cell(1, 5, fake->make_handle());
    // Binding the same row again with a new handle reuses the first cell, so built stays at 1.
    callbacks.bind_cell(1, 5, fake->make_handle());
    EXPECT_EQ(rows->built, 1);
    // 22 comes from the spec, not from the label's measured 30. A size reported through
    // set_cell_size then takes its place.
    EXPECT_EQ(callbacks.cell_height(5), 22.0);
    callbacks.set_cell_size(5, 200, 30);
    EXPECT_EQ(callbacks.cell_height(5), 30.0);

    // Busy tree: the callbacks give up quietly.
    with_tree([&](TreeHost&) {
        // The tree is already borrowed while this body runs. bind_cell therefore builds nothing,
        // and cell_height gives nullopt, which differs from the 0.0 of a row never laid out.
        callbacks.bind_cell(2, 6, fake->make_handle());
        EXPECT_EQ(callbacks.cell_height(5), std::nullopt);
    });
    EXPECT_EQ(rows->built, 1);
}

TEST_F(OutlineTest, CommandsGoOnlyToANativeOutline) {
    auto rows = std::make_shared<Rows>();
    const NodeId outline = install(spec_for(rows));
    // Mounted without a native view, so there is nothing to send its commands to.
    const NodeId bare = install(spec_for(rows), false);
    for (NodeId node : {outline, bare}) {
        tree_outline_command(node);
        tree_outline_set_keys(node, {1, 2}, true);
        tree_outline_update(node, {3});
        tree_outline_send_value(node, 4);
    }
    std::vector<std::size_t> sent;
    for (const AnyBox& update : fake->updates)
        if (const auto* command = update.get<TreeCommand>()) sent.push_back(command->value.index());
    // The numbers are positions in the command's variant. All five commands come from the native
    // outline; the same four calls on the bare one add none.
    EXPECT_THAT(sent, ElementsAre(0u, 1u, 1u, 2u, 3u));
}

}  // namespace
}  // namespace outline_test
}  // namespace vuro
