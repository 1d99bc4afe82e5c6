/*
 * Tests the binding kept for a native list handle: its node, row source, selection, cells, header
 * and pending refresh. The fixture makes a container serve as the list, and register_list has to
 * run before the other binding calls take effect. A refresh takes two steps: a request answers the
 * node when a refresh has to be posted, and a snapshot later takes the pending state. Row gestures
 * go through tap, which updates the selection and hands back the resulting event. The move and
 * action helpers work on a ListSource alone and need no binding.
 */
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "toolkit_fixture.hpp"
#include "vuro/toolkit/list_binding.hpp"
#include "vuro/xaml/elements.h"

namespace vuro::testing {
namespace list_binding_test {
namespace {

// A list of `rows` rows whose listed rows are section headers.
ListSource rows_source(std::size_t rows, std::set<std::uint64_t> headers = {}) {
    ListSource source;
    source.row_count = [rows] { return rows; };
    // Keys differ from row numbers (row 2 has key 102), so a mix-up of the two shows up in the
    // results.
    source.row_key = [](std::uint64_t row) { return row + 100; };
    // Without headers the callback stays unset instead of answering false, so the tests also cover
    // sources that have no is_header.
    if (!headers.empty()) source.is_header = [headers](std::uint64_t row) { return headers.contains(row); };
    return source;
}

class ListBindingTest : public ToolkitTest {
protected:
    ListBindingTest() { list = vuro_xaml_container_new(); }
    ~ListBindingTest() override {
        // The binding is found by the handle, so it is removed while the handle still exists. This
        // also runs after tests that registered nothing.
        list_binding_remove(list);
        vuro_xaml_destroy(list);
    }

    // Flags are given in the order activate, select, multiple. Calling this again replaces the
    // binding, which the tests use to change flags midway.
    void register_list(bool activate, bool select, bool multiple) {
        ListBindingProps props;
        props.delete_label = "Delete";
        props.flags = {std::uint8_t(activate), std::uint8_t(select), std::uint8_t(multiple)};
        list_binding_register(list, node, props);
    }

    // Applies the gesture and answers the event's rows (-1 as all ones for none).
    std::optional<PieceEvent> tap(std::uint32_t gesture, std::int64_t row, const ListSource& source) {
        auto result = list_binding_row_event(list, gesture, row, source.row_count(), source);
        // No event means that the gesture was refused or the list is not registered. Callers that
        // go on to read the event rely on it being there.
        if (!result) return std::nullopt;
        EXPECT_EQ(result->first, node);
        return std::move(result->second);
    }

    // value() throws for an unregistered list, so call this only after register_list.
    std::vector<std::int32_t> selection() { return list_binding_selection_indices(list).value(); }

    VuroXamlHandle list = nullptr;
    // Tests use node + 1 as a node that the list is not bound to.
    PackedNode node = 0x0000000300000007;
};

TEST_F(ListBindingTest, UnregisteredListAnswersEmpty) {
    EXPECT_FALSE(list_binding_node(list));
    EXPECT_FALSE(list_binding_request_refresh(list, true));
    EXPECT_FALSE(list_binding_set_frame(list, 1, 1));
    EXPECT_FALSE(list_binding_selection_indices(list));
    // Setting a source does not create a binding: the source is dropped, as the next line shows.
    list_binding_set_source(list, rows_source(3));
    EXPECT_FALSE(list_binding_source(list));
    EXPECT_FALSE(tap(0, 0, rows_source(3)));
}

// The first request answers the node, telling the caller to post a refresh. Later ones answer
// nothing until a snapshot is taken, but they still count: the snapshot has the newest source (5
// rows, not 2) and keeps reload true although the last request passed false.
TEST_F(ListBindingTest, RefreshRequestsCoalesceAndKeepTheReload) {
    register_list(true, true, false);
    list_binding_set_source(list, rows_source(2));
    EXPECT_EQ(list_binding_request_refresh(list, true), node);
    list_binding_set_source(list, rows_source(5));
    EXPECT_EQ(list_binding_request_refresh(list, false), std::nullopt);  // one posted refresh

    // A refresh posted for another node takes nothing and leaves the flags alone.
    EXPECT_FALSE(list_binding_take_snapshot(list, node + 1));
    EXPECT_EQ(list_binding_request_refresh(list, false), std::nullopt);

    auto snapshot = list_binding_take_snapshot(list, node);
    ASSERT_TRUE(snapshot);
    EXPECT_TRUE(snapshot->reload);
    EXPECT_EQ(snapshot->source.row_count(), 5u);

    EXPECT_EQ(list_binding_request_refresh(list, false), node);
    // Taking the first snapshot cleared the reload flag, so this one reflects only the request
    // just made.
    EXPECT_FALSE(list_binding_take_snapshot(list, node)->reload);
}

TEST_F(ListBindingTest, SnapshotWithoutSourceClearsOnlyTheSchedule) {
    register_list(false, false, false);
    EXPECT_EQ(list_binding_request_refresh(list, true), node);
    // With no source there is nothing to hand out, but the schedule has to be cleared, or the next
    // request would wait for a refresh that has already run. The reload asked for earlier is kept
    // and appears in the last snapshot, though the second request passed false.
    EXPECT_FALSE(list_binding_take_snapshot(list, node));
    list_binding_set_source(list, rows_source(1));
    EXPECT_EQ(list_binding_request_refresh(list, false), node);
    EXPECT_TRUE(list_binding_take_snapshot(list, node)->reload);
}

TEST_F(ListBindingTest, CellsAndHeaderChangeOnlyForTheirNode) {
    register_list(false, false, false);
    // Calls for another node must leave the binding alone, since a handle can come to stand for a
    // different node while older work is still on its way.
    list_binding_store_cells(list, node + 1, {{1, {0, nullptr, 100, 320}}});
    list_binding_set_header(list, node + 1, {9, 0, 100, 320});
    EXPECT_FALSE(list_binding_header(list));
    list_binding_store_cells(list, node, {{1, {0, nullptr, 100, 320}}});
    list_binding_set_header(list, node, {9, 0, 100, 320});
    EXPECT_EQ(list_binding_header(list)->cell, 9u);
    list_binding_set_source(list, rows_source(1));
    list_binding_request_refresh(list, false);
    EXPECT_EQ(list_binding_take_snapshot(list, node)->cells.size(), 1u);
}

TEST_F(ListBindingTest, FrameChangesAreReportedOnce) {
    register_list(false, false, false);
    EXPECT_TRUE(list_binding_set_frame(list, 300, 200));
    EXPECT_FALSE(list_binding_set_frame(list, 300, 200));
    EXPECT_TRUE(list_binding_set_frame(list, 300, std::nan("")));
    // NaN is unequal to itself, so the same NaN size counts as a change each time.
    EXPECT_TRUE(list_binding_set_frame(list, 300, std::nan("")));
}

TEST_F(ListBindingTest, SetSelectionSortsAndAnchorsOnTheLastGiven) {
    register_list(false, true, true);
    // The rows are sorted and the second 2 is dropped, but the anchor is the last row given, 2,
    // and not the largest. Extending to row 4 then gives 2 to 4 and lets go of 5 and 9; from an
    // anchor at 9 the range would run the other way.
    list_binding_set_selection(list, {5, 2, 9, 2});
    EXPECT_EQ(selection(), (std::vector<std::int32_t>{2, 5, 9}));
    // Extending from the anchor 2 to row 4.
    auto event = tap(kRowExtend, 4, rows_source(10));
    EXPECT_EQ(event->get<PieceEvent::RowsSelected>()->rows, (std::vector<std::uint64_t>{2, 3, 4}));
}

TEST_F(ListBindingTest, RowEventsInSingleAndMultipleMode) {
    struct Case {
        const char* name;
        bool multiple;
        std::vector<std::uint64_t> before;
        std::uint32_t gesture;
        std::int64_t row;
        std::vector<std::int32_t> after;
    };
    // Gesture 0 is a plain tap. Without multiple, the add, toggle and select-all gestures act like
    // a tap on the given row. An extend with no anchor selects just its target, and rows outside 0
    // to 4 leave the selection as it was.
    const Case cases[] = {
        {"tap replaces", false, {1}, 0, 3, {3}},
        {"add replaces in single mode", false, {1}, kRowAdd, 3, {3}},
        {"add adds in multiple mode", true, {1}, kRowAdd, 3, {1, 3}},
        {"remove the only row", false, {1}, kRowRemove, 1, {}},
        {"toggle off", true, {1, 3}, kRowToggle, 3, {1}},
        {"toggle on", true, {1}, kRowToggle, 3, {1, 3}},
        {"toggle without multiple is a tap", false, {1}, kRowToggle, 3, {3}},
        {"extend without anchor", true, {}, kRowExtend, 4, {4}},
        {"extend skips headers", true, {0}, kRowExtend, 3, {0, 1, 3}},
        {"select all skips headers", true, {}, kRowSelectAll, 0, {0, 1, 3, 4}},
        {"select all without multiple is a tap", false, {}, kRowSelectAll, 4, {4}},
        {"out of range", true, {1}, 0, 5, {1}},
        {"negative row", true, {1}, 0, -1, {1}},
    };
    // Five rows with a header at 2, so a range from 0 to 3 comes out as 0, 1, 3.
    const ListSource source = rows_source(5, {2});
    for (const Case& c : cases) {
        // A fresh binding for each case, so that neither selection nor anchor is left over from
        // the one before. The anchor then comes from c.before, and an empty list gives none.
        register_list(false, true, c.multiple);
        list_binding_set_selection(list, c.before);
        tap(c.gesture, c.row, source);
        EXPECT_EQ(selection(), c.after) << c.name;
    }
}

TEST_F(ListBindingTest, EventsCarryTheSmallestRowOrAllRows) {
    register_list(false, true, false);
    EXPECT_EQ(tap(0, 3, rows_source(5))->get<PieceEvent::ItemSelected>()->index, 3u);
    // Removing the only selected row empties the selection, which the event reports as an index of
    // all ones. A tap outside the rows gives no event at all.
    EXPECT_EQ(tap(kRowRemove, 3, rows_source(5))->get<PieceEvent::ItemSelected>()->index, ~std::uint64_t{0});
    EXPECT_FALSE(tap(0, 7, rows_source(5)));
}

TEST_F(ListBindingTest, ExtendFromAnchorBeyondTheLastRowStartsThere) {
    register_list(false, true, true);
    // Row 8 does not exist in a source of 4 rows, as after rows were taken away. The anchor is cut
    // to the last row, 3, and the range down to row 1 is reported in ascending order.
    list_binding_set_selection(list, {8});
    auto event = tap(kRowExtend, 1, rows_source(4));
    EXPECT_EQ(event->get<PieceEvent::RowsSelected>()->rows, (std::vector<std::uint64_t>{1, 2, 3}));
}

TEST_F(ListBindingTest, ActivationNeedsItsFlagButNotSelection) {
    register_list(true, false, false);
    EXPECT_FALSE(tap(0, 1, rows_source(3)));
    auto event = tap(kRowActivate, 1, rows_source(3));
    EXPECT_EQ(event->get<PieceEvent::RowActivated>()->index, 1u);
    EXPECT_FALSE(tap(kRowActivate, 3, rows_source(3)));
    register_list(false, true, false);
    // Without the activate flag the gesture is ignored and does not fall back to a tap, so the
    // selection stays empty.
    EXPECT_FALSE(tap(kRowActivate, 1, rows_source(3)));
    EXPECT_TRUE(selection().empty());
}

TEST_F(ListBindingTest, RegisteringAgainStartsAFreshBinding) {
    register_list(false, true, false);
    list_binding_set_selection(list, {2});
    list_binding_request_refresh(list, true);
    register_list(false, true, false);
    EXPECT_TRUE(selection().empty());
    // The first refresh was never taken, yet the node is answered again: registering anew dropped
    // the pending schedule along with the selection.
    EXPECT_EQ(list_binding_request_refresh(list, false), node);
    EXPECT_EQ(list_binding_delete_label(list), "Delete");
}

TEST_F(ListBindingTest, MoveTargetIsClampedAndNeedsTheMovePair) {
    ListSource source = rows_source(4);
    EXPECT_EQ(tk_list_move_target(source, 0, 2), -1);
    // The answer is always past the end: for row 2 it is 7, which is cut to 3, the last of 4 rows.
    // A from or to outside the rows gives -1 instead of being cut.
    source.move_target = [](std::uint64_t, std::uint64_t to) { return std::int64_t(to) + 5; };
    // Does nothing, but has to be set: a target is offered only when move_target and move_row are
    // both there.
    source.move_row = [](std::uint64_t, std::uint64_t) {};
    EXPECT_EQ(tk_list_move_target(source, 0, 2), 3);
    EXPECT_EQ(tk_list_move_target(source, 0, 4), -1);
    EXPECT_EQ(tk_list_move_target(source, -1, 2), -1);
}

TEST_F(ListBindingTest, SourceCopiesShareClosures) {
    register_list(false, false, false);
    ListSource source = rows_source(3);
    list_binding_set_source(list, source);
    // same_as checks that both hold the same closure, not just closures that answer alike.
    EXPECT_TRUE(list_binding_source(list)->row_count.same_as(source.row_count));
}

}  // namespace
}  // namespace list_binding_test
}  // namespace vuro::testing

namespace vuro::testing {
namespace list_binding_test {
namespace {

// The arguments after the source are the row, the key it had when the action was offered, the
// action's index and its edge. Index -1 stands for the delete. The key guards against rows that
// moved in the meantime.
TEST(ListActions, ActionsApplyOnlyToTheRowStillShown) {
    std::vector<std::string> done;
    ListSource source = rows_source(3);
    source.can_delete = [](std::uint64_t row) { return row != 1; };
    source.delete_row = [&](std::uint64_t row) { done.push_back("delete " + std::to_string(row)); };
    source.swipe_actions = [](std::uint64_t, std::uint8_t) { return std::vector<SwipeAction>{}; };
    source.swipe_action_invoked = [&](std::uint64_t row, std::uint8_t edge, std::uint64_t index) {
        done.push_back("swipe " + std::to_string(row) + " " + std::to_string(edge) + " " + std::to_string(index));
    };
    EXPECT_TRUE(tk_list_invoke_action(source, 0, 100, -1, 1));
    EXPECT_FALSE(tk_list_invoke_action(source, 1, 101, -1, 1));  // may not be deleted
    EXPECT_FALSE(tk_list_invoke_action(source, 2, 999, -1, 1));  // the row shows another key now
    EXPECT_FALSE(tk_list_invoke_action(source, 3, 103, 0, 0));   // out of range
    // The callback receives index 4 unchanged, while edge -7 arrives as 1.
    EXPECT_TRUE(tk_list_invoke_action(source, 2, 102, 4, -7));
    // Just the two accepted calls are logged, so the refused ones never reached a callback.
    EXPECT_EQ(done, (std::vector<std::string>{"delete 0", "swipe 2 1 4"}));

    EXPECT_FALSE(tk_list_apply_move(source, 0, 2));  // no move pair
    source.move_target = [](std::uint64_t, std::uint64_t to) { return std::int64_t(to); };
    source.move_row = [&](std::uint64_t from, std::uint64_t to) {
        done.push_back("move " + std::to_string(from) + " " + std::to_string(to));
    };
    EXPECT_TRUE(tk_list_apply_move(source, 0, 2));
    // Row 3 is past the end of 3 rows, so move_row is not called and the last log entry is still
    // the move to 2.
    EXPECT_FALSE(tk_list_apply_move(source, 0, 3));
    EXPECT_EQ(done.back(), "move 0 2");
}

}  // namespace
}  // namespace list_binding_test
}  // namespace vuro::testing
