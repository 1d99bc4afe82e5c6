/*
 * Mounts a list piece over a signal of names and plays both sides of it: the host, which asks the
 * list's spec for rows, guards and edits, and the application, which writes signals and receives
 * callbacks. The tests that mount a list share one path: names_list makes the piece, the test sets
 * the options it needs, mount consumes it, and the checks read the spec or the recorded list
 * commands. Signal writes reach the list through reactive effects, so the queue is drained before
 * a check that depends on them. The last test needs no list and checks the number conversions
 * alone.
 */
#include "vuro/pieces/structure/list_piece.hpp"

#include <string>
#include <vector>

#include "pieces_fixture.hpp"
#include "vuro/core/lists.hpp"

namespace vuro::pieces::testing {
namespace list_piece_test {
namespace {

using Names = std::vector<std::string>;
using Cell = CellSignals<std::string, std::string>;

class ListPieceTest : public PiecesTest {
protected:
    // Options such as deletion or selection have to be set on the returned piece before it is
    // mounted. Each name is its own key, so the names in one list should differ.
    ListPiece<std::string, std::string> names_list(Names initial) {
        // The signal is made under the test's owner, which ties its lifetime to that owner and not
        // to the piece.
        names = with_owner(owner, [&] { return signal_new(std::move(initial)); });
        ListPiece<std::string, std::string> piece;
        piece.row = [this](const Cell& cell) {
            ++rows_built;
            // An untracked read keeps the row's build from subscribing to the item.
            return box_piece(Leaf{cell.item.get_untracked()});
        };
        // The tracked read of the signal is what lets the list follow set_names. The lambda copies
        // the signal handle, so names must be assigned first, as it is above.
        piece.items = keyed_items([s = names] { return s.get(); }, [](const std::string& name) { return name; });
        return piece;
    }
    std::shared_ptr<const ListSpec> spec_of(NodeId list) const { return tree_list_state_of(list); }
    // The count runs from the start of the test, so checks compare running totals: 1 after the
    // build, 2 after the next reload.
    std::size_t reloads() const {
        std::size_t count = 0;
        for (const ListCommand& command : updates_of<ListCommand>())
            count += std::holds_alternative<ListCommand::Reload>(command.value) ? 1 : 0;
        return count;
    }
    // Keeps one entry per Select command in the order sent, so back() is the latest. An empty
    // entry is a command that selects no row.
    std::vector<std::vector<std::uint64_t>> selections() const {
        std::vector<std::vector<std::uint64_t>> out;
        for (const ListCommand& command : updates_of<ListCommand>())
            if (const auto* select = std::get_if<ListCommand::Select>(&command.value)) out.push_back(select->positions);
        return out;
    }
    std::size_t reveals() const {
        std::size_t count = 0;
        for (const ListCommand& command : updates_of<ListCommand>())
            count += std::holds_alternative<ListCommand::RevealRow>(command.value) ? 1 : 0;
        return count;
    }
    // Drains after posting, so effects set off by the event's handlers have run before the caller
    // checks anything.
    void post(NodeId list, PieceEvent event) {
        tree_post_node_event(list.pack(), std::move(event));
        reactive_drain();
    }
    void set_names(Names value) {
        names.set(std::move(value));
        reactive_drain();
    }

    // Unset until names_list runs, so set_names and callbacks that read it are only usable
    // afterwards.
    Signal<Names> names;
    int rows_built = 0;
};

// The list applies its own deletion or move at once and then compares what the source delivers
// with the result. An equal delivery costs no reload, while a different one makes the source win.
TEST_F(ListPieceTest, OwnEditsEchoedBySourceDoNotReload) {
    std::vector<std::size_t> deleted;
    std::vector<std::pair<std::size_t, std::size_t>> moved;
    auto piece = names_list({"a", "b", "c"});
    // The arguments are the label, the callback, the guard and the enabling flag. With no guard,
    // the flag alone decides.
    piece.deletion = RowDeletion{std::nullopt, [&](std::size_t at) { deleted.push_back(at); }, std::nullopt, true};
    piece.reorder =
        RowReorder{[&](std::size_t from, std::size_t to) { moved.emplace_back(from, to); }, std::nullopt, true};
    const NodeId list = mount(std::move(piece));
    reactive_drain();
    EXPECT_EQ(reloads(), 1u) << "the build reloads once; the effect's first run sends nothing";
    const auto spec = spec_of(list);
    ASSERT_TRUE(spec && spec->remove && spec->reorder);

    // Three rows become two before the source has changed, and the callback gets the position 2.
    spec->remove->remove(2);
    reactive_drain();
    EXPECT_EQ(deleted, std::vector<std::size_t>{2});
    EXPECT_EQ(spec->row_count(), 2u);
    set_names({"a", "b"});
    EXPECT_EQ(reloads(), 1u) << "the source repeats the list's own deletion";

    // Turns a, b into b, a. With two rows left the last position is 1, so the next call's target 2
    // is refused and the callback sees just one move.
    spec->reorder->move(0, 1);
    spec->reorder->move(0, 2);  // past the end: nothing
    reactive_drain();
    EXPECT_EQ((moved), (std::vector<std::pair<std::size_t, std::size_t>>{{0, 1}}));
    EXPECT_EQ(spec->row_key(0), key_hash(std::string_view("b")));
    // The list now holds b, a, so this delivery contradicts the move and has to be shown again by
    // a reload.
    set_names({"a", "b"});
    EXPECT_EQ(reloads(), 2u) << "a source that differs from the own edit reloads";
    set_names({"a", "b", "x"});
    EXPECT_EQ(reloads(), 3u);
}

// A move guard answers with a target position or -1 for a refusal. Target 0 is redirected to 0 + 1
// = 1 and target 2 is denied. When the flag is off, both guards refuse whatever the application's
// own function would say.
TEST_F(ListPieceTest, GuardsAndFlagsDecideMovesAndDeletions) {
    auto enabled = with_owner(owner, [] { return signal_new(true); });
    int flag_reads_tracked = 0;
    auto piece = names_list({"a", "b", "c"});
    piece.reorder =
        RowReorder{[](std::size_t, std::size_t) {},
                   [](std::size_t, std::size_t to) {
                       return to == 2 ? MoveVerdict{MoveVerdict::Deny{}} : MoveVerdict{MoveVerdict::Redirect{to + 1}};
                   },
                   FlagFn([enabled] { return enabled.get(); })};
    piece.deletion = RowDeletion{PieceText("Remove"), [](std::size_t) {}, [](std::size_t at) { return at != 1; },
                                 FlagFn([enabled] { return enabled.get(); })};
    const NodeId list = mount(std::move(piece));
    // Calls the deletion guard from inside an effect. If the guard read the flag tracked, the
    // later enabled.set(false) would run this effect again and the count would be 2.
    reactive_effect_new(
        [&] {
            (void)spec_of(list)->remove->guard(0);
            ++flag_reads_tracked;
        },
        0);
    const auto spec = spec_of(list);
    EXPECT_EQ(spec->reorder->guard(0, 0), 1);
    EXPECT_EQ(spec->reorder->guard(0, 2), -1);
    EXPECT_TRUE(spec->remove->guard(0));
    EXPECT_FALSE(spec->remove->guard(1));
    enabled.set(false);
    reactive_drain();
    EXPECT_EQ(flag_reads_tracked, 1) << "callbacks read flags untracked";
    EXPECT_EQ(spec->reorder->guard(0, 0), -1);
    EXPECT_FALSE(spec->remove->guard(0));
}

// The host speaks in row positions and the application in keys. Position 9 in a list of two rows
// is dropped, and so is 7 in the selection 1, 7, 0, which arrives as b, a with its order kept. A
// single selected item calls both on_select and on_selection_change, and an empty selection is
// still reported.
TEST_F(ListPieceTest, RowEventsReachTheApplicationByKey) {
    std::vector<std::string> activated, selected;
    std::vector<std::vector<std::string>> changes;
    auto piece = names_list({"a", "b"});
    piece.on_activate = [&](const std::string& key) { activated.push_back(key); };
    piece.on_select = [&](const std::string& key) { selected.push_back(key); };
    piece.on_selection_change = [&](const std::vector<std::string>& keys) { changes.push_back(keys); };
    const NodeId list = mount(std::move(piece));

    post(list, PieceEvent::RowActivated{1});
    post(list, PieceEvent::RowActivated{9});
    post(list, PieceEvent::ItemSelected{0});
    post(list, PieceEvent::RowsSelected{{1, 7, 0}});
    post(list, PieceEvent::RowsSelected{{}});
    EXPECT_EQ(activated, Names{"b"});
    EXPECT_EQ(selected, Names{"a"});
    EXPECT_EQ(changes, (std::vector<Names>{{"a"}, {"b", "a"}, {}}));
}

TEST_F(ListPieceTest, SelectionBindingScrollsOnlyForApplicationValues) {
    auto chosen = with_owner(owner, [] { return signal_new(std::optional<std::uint64_t>{}); });
    std::vector<std::optional<std::uint64_t>> written;
    auto piece = names_list({"a", "b", "c"});
    // The binding holds a read, a write and a function from row key to hash. Only the write
    // records into written, so values the test sets directly on chosen do not show up there.
    piece.selection =
        ListSelectionBinding<std::string>{[chosen] { return chosen.get(); },
                                          [&, chosen](std::optional<std::uint64_t> value) {
                                              written.push_back(value);
                                              chosen.set(value);
                                          },
                                          [](const std::string& key) { return key_hash(std::string_view(key)); }};
    const NodeId list = mount(std::move(piece));
    reactive_drain();
    run_posted();
    // With nothing chosen, the first run still sends one Select, and it is empty.
    EXPECT_EQ(selections(), (std::vector<std::vector<std::uint64_t>>{{}}));

    chosen.set(key_hash(std::string_view("c")));
    reactive_drain();
    run_posted();
    EXPECT_EQ(selections().back(), std::vector<std::uint64_t>{2});
    EXPECT_EQ(reveals(), 1u) << "a value set by the application scrolls to its row";

    post(list, PieceEvent::ItemSelected{1});
    run_posted();
    EXPECT_EQ(written, (std::vector<std::optional<std::uint64_t>>{key_hash(std::string_view("b"))}));
    EXPECT_EQ(selections().back(), std::vector<std::uint64_t>{1});
    EXPECT_EQ(reveals(), 1u) << "the list's own write-back does not scroll";

    // No row has this key, so the selection is cleared on the list while chosen keeps the value.
    // Once the row z arrives at position 3, the kept value selects it.
    chosen.set(key_hash(std::string_view("z")));
    reactive_drain();
    run_posted();
    EXPECT_TRUE(selections().back().empty());
    set_names({"a", "b", "c", "z"});
    run_posted();
    EXPECT_EQ(selections().back(), std::vector<std::uint64_t>{3});
    EXPECT_EQ(reveals(), 2u) << "a row that arrives later is selected and revealed";
}

TEST_F(ListPieceTest, CellsActionsAndFirstVisible) {
    auto first = with_owner(owner, [] { return signal_new(std::uint64_t{0}); });
    int first_writes = 0;
    // Counts runs of an effect that reads first. Its initial run is the first of the two expected
    // below.
    with_owner(owner, [&] {
        reactive_effect_new(
            [&, first] {
                (void)first.get();
                ++first_writes;
            },
            0);
    });
    std::vector<std::string> ran;
    auto piece = names_list({"a", "b"});
    piece.first_visible = first;
    piece.trailing_actions = RowActionsFn([&](std::size_t row) {
        return std::vector<RowAction>{{std::nullopt, "Pin", [&, row] { ran.push_back("pin " + std::to_string(row)); }}};
    });
    // As the browser's callback does: a row still in the list has its action run by the list.
    piece.perform_row_action =
        RowActionPerform([](std::size_t rows, NodeId list, std::uint64_t row, std::uint8_t side, std::uint64_t action) {
            if (row < rows) tree_post_node_event(list.pack(), PieceEvent::RowAction{row, action, side});
        });
    const NodeId list = mount(std::move(piece));
    reactive_drain();
    const auto spec = spec_of(list);

    ASSERT_TRUE(spec->swipe);
    EXPECT_TRUE(spec->swipe->offers(0, 0).empty()) << "no leading actions";
    ASSERT_EQ(spec->swipe->offers(0, 1).size(), 1u);
    // Only this call runs an action. The next asks for action 5 where the row offers one, and the
    // last names row 4 in a list of two.
    spec->swipe->perform(1, 1, 0);
    spec->swipe->perform(1, 1, 5);
    spec->swipe->perform(4, 1, 0);
    reactive_drain();
    EXPECT_EQ(ran, Names{"pin 1"});

    // 3.7 is cut to 3 and written. -1 and NaN are ignored, and 3.0 gives the position already
    // held, so the effect runs just once more.
    for (double number : {3.7, -1.0, 3.0, std::numeric_limits<double>::quiet_NaN()})
        post(list, PieceEvent::Named{"", kFirstVisibleEvent, number});
    EXPECT_EQ(first.get_untracked(), 3u);
    EXPECT_EQ(first_writes, 2) << "one write for the same position";

    rows_built = 0;
    const NodeId cell =
        with_owner(owner, [&] { return app_mount_layout_node(root, std::make_shared<PassThroughLayout>(), {}, 0); });
    // A row past the end still returns a cell that can be rebound, but the row function is not
    // called for it.
    BuiltCell past = with_owner(owner, [&] { return spec->row_cell(5, cell); });
    EXPECT_EQ(rows_built, 0);
    past.rebind(0);
    with_owner(owner, [&] { (void)spec->row_cell(1, cell); });
    EXPECT_EQ(rows_built, 1);
    EXPECT_EQ(children(cell).size(), 1u);
}

// The source is never changed here, so after the deletion names still has b1 at position 2. The
// answer 0 for that position therefore has to come from the list's own record of its rows.
TEST_F(ListPieceTest, SectionIdsFollowRowsAndOwnDeletions) {
    auto piece = names_list({"a1", "a2", "b1"});
    // Indexes the source without a bounds check, so the list must answer 0 for a position past the
    // end without calling it.
    piece.sections = RowSections<std::string, std::string>{
        [this](std::size_t at) -> std::uint64_t { return names.get()[at][0] == 'a' ? 1 : 2; },
        [](const Cell&) { return box_piece(Leaf{"header"}); }};
    piece.deletion = RowDeletion{std::nullopt, [](std::size_t) {}, std::nullopt, true};
    const NodeId list = mount(std::move(piece));
    const auto spec = spec_of(list);
    ASSERT_TRUE(spec->sections);
    EXPECT_EQ(spec->sections->section_key(2), 2u);
    EXPECT_EQ(spec->sections->section_key(3), 0u);
    spec->remove->remove(2);
    EXPECT_EQ(spec->sections->section_key(2), 0u) << "the deleted row's section id goes with it";
    EXPECT_EQ(spec->sections->section_key(1), 1u);
}

// build consumes the piece, so a second build of the same object throws. The throw comes after the
// list's node was made, which leaves one extra child under the root.
TEST_F(ListPieceTest, ARecordBuildsOnce) {
    auto piece = names_list({"a"});
    with_owner(owner, [&] { (void)std::move(piece).build(root); });
    const std::size_t lists = children(root).size();
    EXPECT_THROW(with_owner(owner, [&] { (void)std::move(piece).build(root); }), std::exception);
    EXPECT_EQ(children(root).size(), lists + 1) << "the second node exists before the stop";
}

// A missing height becomes 44, and anything below 1 or not a number becomes 1. A finite position
// too large for 64 bits saturates at the maximum, while infinity gives no position.
TEST(ListRowsTest, RowHeightAndFirstVisibleNumbers) {
    EXPECT_EQ(list_row_height(std::nullopt).height, 44.0);
    for (double bad : {0.5, -3.0, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(list_row_height(bad).height, 1.0);
    EXPECT_EQ(list_row_height(30.0).height, 30.0);
    EXPECT_EQ(first_visible_position(1e30), std::numeric_limits<std::uint64_t>::max());
    EXPECT_FALSE(first_visible_position(std::numeric_limits<double>::infinity()).has_value());
}

}  // namespace
}  // namespace list_piece_test
}  // namespace vuro::pieces::testing
