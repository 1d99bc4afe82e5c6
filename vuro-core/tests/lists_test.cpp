/*
 * Tests rows, sections and row operations of the "vuro.list" piece against a fake backend. A
 * shared Rows record feeds the closures of a ListSpec, and applying that spec to a mounted node
 * gives a list that is driven from two sides: through the ListCallbacks that the backend received,
 * and through the app_list functions, whose effects come back as ListCommand updates or return
 * values. Two numberings meet here: rows count data only, while display positions count section
 * headers as well. The closures read Rows at call time, so a test can change the data after
 * installing the list. The callbacks can be fetched only once a list with a native view is
 * installed.
 */
#include <climits>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "installed_tree_fixture.hpp"
#include "vuro/core/list_sections.hpp"
#include "vuro/core/lists.hpp"

namespace vuro {
namespace lists_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A list piece's rows: keys 100 + row, each cell a label.
struct Rows {
    std::vector<std::string> titles;
    // One section key per row. The lookup uses at(), which throws for a row without an entry, so a
    // test that adds a title to a sectioned list must add a key too.
    std::vector<std::uint64_t> sections;  // empty: no sections
    // Counts runs of the cell builder, so it stands still when a cell is recycled. Header cells
    // use the same builder and raise it as well.
    int built = 0;
    // The numbers passed to a cell's rebind closure. They are row indexes, not keys: row 1 is
    // logged as 1, not 101.
    std::vector<std::uint64_t> rebound;
    std::vector<std::pair<std::size_t, std::size_t>> moves;
    std::vector<std::size_t> removed;
};

// Each closure that needs the data holds the shared pointer, so Rows outlives the calling test's
// own reference, and edits to titles reach an installed list without a new spec.
ListSpec spec_for(const std::shared_ptr<Rows>& rows) {
    ListSpec spec;
    spec.row_count = [rows] { return rows->titles.size(); };
    spec.row_key = [](std::size_t row) { return 100 + row; };
    spec.row_cell = [rows](std::uint64_t row, NodeId cell) {
        ++rows->built;
        // The label belongs to whatever reactive owner is current while the cell is being built,
        // so the builder has to run inside the owner that should own the cell's content.
        const NodeId label =
            tree_create_node("vuro.label", AnyBox(LabelProps{rows->titles.at(row), {}}),
                             std::make_shared<NativeLeafLayout>(), {}, true, 0, reactive_current_owner());
        tree_append_child(cell, label);
        // The second half of the result is what a recycled cell runs in place of the builder. Here
        // it logs the new row and leaves the label's text alone.
        return BuiltCell{cell, [rows](std::uint64_t to) { rows->rebound.push_back(to); }};
    };
    // Whether the list has sections is settled here, once, by the vector being non-empty. A list
    // with section keys but no titles still counts as sectioned, which two tests use to get an
    // empty sectioned list.
    if (!rows->sections.empty()) {
        spec.sections = ListSections{[rows](std::size_t row) { return rows->sections.at(row); }, spec.row_cell};
    }
    return spec;
}

class ListTest : public testing::InstalledTreeTest {
protected:
    // Gives each label a size of 100 by 30. The expected heights below follow from it, and a test
    // that needs another size overwrites the entry before the measurement.
    ListTest() { fake->kind_sizes["vuro.label"] = {100, 30}; }

    NodeId install(ListSpec spec, bool native = true) {
        const NodeId list = mount("vuro.list", native);
        app_list_apply_spec(list, std::move(spec));
        return list;
    }
    // Finds the setup by the node's native handle, so it works only for a list with a native view;
    // at() throws when the backend got no setup for that handle.
    const ListCallbacks& callbacks(NodeId list) {
        return *fake->setups.at(host->node(list)->native_handle).get<ListCallbacks>();
    }
    // Picks the list commands out of the recorded updates in their order. The result is a copy and
    // covers everything since the updates were last cleared, not just the latest step.
    std::vector<ListCommand> commands() {
        std::vector<ListCommand> sent;
        for (const AnyBox& update : fake->updates)
            if (const auto* command = update.get<ListCommand>()) sent.push_back(*command);
        return sent;
    }
    std::vector<std::uint64_t> cell_keys(NodeId list) {
        return with_tree([&](TreeHost& tree) { return tree.list_cell_keys(list); });
    }
};

TEST(ListRowKeysTest, KeysOfTheRowsAtTheIndicesLeavingOutThoseOutsideTheRows) {
    auto rows = std::make_shared<Rows>();
    rows->titles = {"a", "b", "c"};
    const ListSpec spec = spec_for(rows);
    // Order and duplicates survive: 2, 0 and 2 give 102, 100 and 102. Index 3 is the first one
    // past three rows, and INT64_MIN is the far end of the negative range.
    const std::vector<std::int64_t> indices{2, -1, 0, 3, 2, INT64_MIN};
    EXPECT_THAT(app_list_row_keys(indices, spec), ElementsAre(102u, 100u, 102u));
}

TEST_F(ListTest, CellsAreBuiltOnceAndRecycledPerRowKey) {
    auto rows = std::make_shared<Rows>(Rows{{"a", "b", "c"}});
    const NodeId list = install(spec_for(rows));
    const ListCallbacks& list_callbacks = callbacks(list);
    EXPECT_EQ(list_callbacks.row_count(), 3u);
    EXPECT_EQ(list_callbacks.key_at(2), 102u);

    list_callbacks.bind_cell(0, 100, fake->make_handle());
    EXPECT_EQ(rows->built, 1);
    EXPECT_EQ(list_callbacks.cell_height(100), 40.0) << "a 30 high label in a row of at least 40";
    // Unbinding takes the key out of the live cells, so its height reads 0, but the built cell is
    // kept for the rebind below.
    list_callbacks.unbind_cell(100);
    EXPECT_THAT(cell_keys(list), IsEmpty());
    EXPECT_EQ(list_callbacks.cell_height(100), 0.0);

    // The cell stays filed under key 100 although it now shows position 1, whose own row key would
    // be 101. Only the rebind closure learns of row 1.
    list_callbacks.rebind_cell(1, 100, fake->make_handle());
    EXPECT_EQ(rows->built, 1) << "the released cell is reused, not rebuilt";
    EXPECT_THAT(rows->rebound, ElementsAre(1u));
    EXPECT_THAT(cell_keys(list), ElementsAre(100u));
    EXPECT_EQ(list_callbacks.cell_height(100), 40.0);
}

TEST_F(ListTest, ReleasedCellsStashTheirElementIdsUnlessHidden) {
    auto rows = std::make_shared<Rows>(Rows{{"a", "b"}});
    const NodeId list = install(spec_for(rows));
    const ListCallbacks& list_callbacks = callbacks(list);
    list_callbacks.bind_cell(0, 100, fake->make_handle());
    list_callbacks.bind_cell(1, 101, fake->make_handle());
    // Asks for a cell that is already bound, with no view and no header flag. std::get throws on
    // any other alternative, so the helper also fails if the list would have to create the cell;
    // call it only while the key is bound.
    auto cell_of = [&](std::uint64_t key) {
        return std::get<CellAcquisition::Reused>(*with_tree([&](TreeHost& tree) {
                   return std::optional(tree.list_acquire_cell(list, key, nullptr, 0).value);
               }))
            .cell;
    };
    for (std::uint64_t key : {100u, 101u}) {
        const NodeId cell = cell_of(key);
        with_tree([&](TreeHost& tree) { tree.set_element_id(cell, fmt::format("row:{}", key)); });
    }

    list_callbacks.unbind_cell(100);
    // Hiding has to come before the unbind, because the release of key 101 must find the cell
    // hidden. Both ids vanish from the lookup; the difference shows only after the next bind.
    with_tree([&](TreeHost& tree) { tree.list_hide_cell(list, 101); });
    list_callbacks.unbind_cell(101);
    EXPECT_EQ(tree_find_element("row:100"), std::nullopt);
    EXPECT_EQ(tree_find_element("row:101"), std::nullopt);

    list_callbacks.bind_cell(0, 100, fake->make_handle());
    list_callbacks.bind_cell(1, 101, fake->make_handle());
    EXPECT_EQ(tree_element_id_of(cell_of(100).pack()), "row:100");
    EXPECT_EQ(tree_element_id_of(cell_of(101).pack()), std::nullopt) << "a hidden cell keeps its ids stashed";
}

// The native list keeps its cell's view when the row there turns into a
// header: the old row's label leaves that view, where it stayed drawn under
// the header.
TEST_F(ListTest, AHeaderFlagChangeReplacesTheCell) {
    auto rows = std::make_shared<Rows>(Rows{{"a", "b"}});
    const NodeId list = install(spec_for(rows));
    const VuroXamlHandle cell_view = fake->make_handle();
    callbacks(list).bind_cell(0, 100, cell_view);
    // Counted before the swap. Losing the old cell and its label and gaining one new cell makes
    // minus 2 plus 1, hence one node fewer afterwards.
    const std::size_t nodes = host->node_count();
    const NodeId cell = std::get<CellAcquisition::Reused>(with_tree([&](TreeHost& tree) {
                                                              return tree.list_acquire_cell(list, 100, nullptr, 0);
                                                          }).value)
                            .cell;
    // The name of the label's view is read now, since the label's node no longer exists once the
    // cell is replaced.
    const std::string label_view =
        FakeBackend::handle_name(host->node(host->node(cell)->children.at(0))->native_handle);
    fake->clear_calls();
    // Same key and same view, but the last argument is now 1 for a header where the bind had a
    // plain row. That difference alone turns the answer from Reused into Created.
    const auto acquired = with_tree([&](TreeHost& tree) { return tree.list_acquire_cell(list, 100, cell_view, 1); });
    ASSERT_TRUE(std::holds_alternative<CellAcquisition::Created>(acquired.value));
    EXPECT_EQ(host->node_count(), nodes - 1) << "the old cell and its label went, the new cell came";
    EXPECT_THAT(fake->calls_of("tk_detach_child"),
                ElementsAre("tk_detach_child(" + FakeBackend::handle_name(cell_view) + ", " + label_view + ")"));
}

TEST_F(ListTest, RowHeightChangesAreReportedAboveAQuarterPixel) {
    auto rows = std::make_shared<Rows>(Rows{{"a"}});
    const NodeId list = install(spec_for(rows));
    const ListCallbacks& list_callbacks = callbacks(list);
    // Set before the bind, which takes the first measurement. A height of 50 lies above the row
    // minimum of 40; with the usual 30 high label the small changes would disappear under that
    // minimum.
    fake->kind_sizes["vuro.label"] = {100, 50};
    list_callbacks.bind_cell(0, 100, fake->make_handle());
    auto heights = [&] {
        std::vector<double> reported;
        for (const ListCommand& command : commands())
            if (const auto* height = std::get_if<ListCommand::RowHeight>(&command.value))
                reported.push_back(height->height);
        return reported;
    };
    EXPECT_THAT(heights(), IsEmpty()) << "the first measurement is never reported";
    fake->kind_sizes["vuro.label"] = {100, 50.2};
    // A new width makes the cell measure again, which is when the changed label size is seen. From
    // 50 to 50.2 is a step of 0.2 and stays silent; the later 51 is well over a quarter pixel away
    // and is sent.
    list_callbacks.set_cell_width(100, 300);
    EXPECT_THAT(heights(), IsEmpty());
    fake->kind_sizes["vuro.label"] = {100, 51};
    list_callbacks.set_cell_width(100, 310);
    EXPECT_THAT(heights(), ElementsAre(51.0));
}

TEST_F(ListTest, FixedRowsAreNotMeasuredButHeadersAndUnplacedListsAre) {
    auto rows = std::make_shared<Rows>(Rows{{"a", "b"}, {1, 1}});
    ListSpec spec = spec_for(rows);
    // Rows get a fixed height of 25, so the 30 high label must not show in the height of row 0.
    // The header ignores the setting and reports the label's 30.
    spec.row_height = {0, 25};
    const NodeId list = install(std::move(spec));
    const ListCallbacks& list_callbacks = callbacks(list);
    ASSERT_TRUE(list_callbacks.is_header);
    EXPECT_TRUE(list_callbacks.is_header(0));
    list_callbacks.bind_cell(0, list_callbacks.key_at(0), fake->make_handle());
    // Both rows share one section, so position 0 is the header and position 1 is row 0, which has
    // key 100.
    list_callbacks.bind_cell(1, 100, fake->make_handle());
    EXPECT_EQ(list_callbacks.cell_height(list_callbacks.key_at(0)), 30.0) << "a header is measured, without minimum";
    EXPECT_EQ(list_callbacks.cell_height(100), 25.0);

    // Without a native view there are no callbacks to go through, so the tree is called directly,
    // in the order setup, acquire, register, layout.
    const NodeId bare = mount("vuro.list", false);
    with_tree([&](TreeHost& tree) { tree.list_setup(bare, spec_for(std::make_shared<Rows>(Rows{{"x"}}))); });
    const auto created =
        with_tree([&](TreeHost& tree) { return tree.list_acquire_cell(bare, 7, fake->make_handle(), 0); });
    const NodeId cell = std::get<CellAcquisition::Created>(created.value).cell;
    // Created hands back an empty cell that the caller must fill and register. This owner takes
    // the builder's place: it owns the label and is handed over with the registration. The label
    // is appended before the layout so that the measurement sees it.
    const OwnerKey owner = reactive_owner_new();
    with_tree([&](TreeHost& tree) {
        const NodeId label = tree.create_node("vuro.label", AnyBox(LabelProps{"x", {}}),
                                              std::make_shared<NativeLeafLayout>(), {}, true, false, owner);
        tree.append_child(cell, label);
        tree.list_register_cell(bare, 7, cell, {owner, nullptr}, 0);
        tree.list_layout_cell(bare, 7);
    });
    EXPECT_EQ(with_tree([&](TreeHost& tree) { return tree.list_cell_height(bare, 7); }), 30.0)
        << "a list without native view gives its cells no insets and no minimum height";
}

TEST_F(ListTest, CommandsReachTheNativeListThroughTheRowMap) {
    // Sections 1, 2, 2 give the display order header, row 0, header, row 1, row 2, so rows 0, 1
    // and 2 sit at positions 1, 3 and 4.
    auto rows = std::make_shared<Rows>(Rows{{"a", "b", "c"}, {1, 2, 2}});
    const NodeId list = install(spec_for(rows));
    // Scrolling clamps a row past the end to the last one, here 1000 to row 2. Selecting drops
    // such rows instead: of 0, 2 and 9 only the first two become positions.
    app_list_scroll_to_row(list, 1000);
    app_list_select_rows(list, {0, 2, 9});
    app_list_reload_rows(list);
    app_list_initial_scroll(list);
    app_list_set_editing(list, true);
    const std::vector<ListCommand> sent = commands();
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(std::get<ListCommand::RevealRow>(sent[0].value).position, 4u) << "row 2 is shown at position 4";
    EXPECT_THAT(std::get<ListCommand::Select>(sent[1].value).positions, ElementsAre(1u, 4u));
    EXPECT_TRUE(std::holds_alternative<ListCommand::Reload>(sent[2].value));
    EXPECT_TRUE(std::holds_alternative<ListCommand::InitialScroll>(sent[3].value));
    EXPECT_TRUE(std::get<ListCommand::SetEditing>(sent[4].value).editing);

    fake->updates.clear();
    // Only the titles go. The row count is read live, so the list is empty at once without a new
    // spec or a reload.
    rows->titles.clear();
    app_list_scroll_to_row(list, 3);
    app_list_initial_scroll(list);
    EXPECT_THAT(commands(), IsEmpty()) << "an empty list is neither scrolled nor revealed";
}

TEST_F(ListTest, FirstVisibleRowIsReportedWhenItChanges) {
    auto rows = std::make_shared<Rows>(Rows{{"a", "b", "c"}, {1, 2, 2}});
    ListSpec spec = spec_for(rows);
    spec.track_first_visible = true;
    const NodeId list = install(std::move(spec));
    std::vector<double> reported;
    // Collects the number of each named event and ignores other kinds, so the vector shows exactly
    // how many reports came and in which order.
    struct Seen : NodeHandler {
        std::vector<double>* rows;
        void invoke(const PieceEvent& event) override {
            if (const auto* named = std::get_if<PieceEvent::Named>(&event.value)) rows->push_back(named->number);
        }
    };
    auto handler = std::make_shared<Seen>();
    handler->rows = &reported;
    tree_attach_to_node(list, handler);
    const ListCallbacks& list_callbacks = callbacks(list);
    // A header stands for the first row of its section, so position 2 reports row 1. Position 3 is
    // row 1 itself and adds nothing, position 0 reports row 0, and 99 lies past the end and is
    // ignored.
    list_callbacks.first_visible(2);  // header of the second section
    list_callbacks.first_visible(3);
    list_callbacks.first_visible(0);
    list_callbacks.first_visible(99);
    EXPECT_THAT(reported, ElementsAre(1.0, 0.0));
}

// Automation's row operations on one list, case by case.
struct RowOperation {
    // Becomes the suffix of the test's name, so it must be unique and hold only characters that
    // GoogleTest accepts there.
    const char* name;
    bool deletable, reorderable;
    // Only the exact text "delete" takes the delete path; any other text runs the reorder.
    std::string op;  // "delete r", "reorder f t"
    // The row to delete, or the source and target of a reorder. A delete ignores the second
    // number.
    std::size_t first, second;
    // For a reorder this is the target row the guard decides on, which replaces the requested one.
    std::int64_t guard_answer;  // also the delete guard: negative denies
    std::string expected;       // "ok <n>" or the error text
    std::vector<std::string> titles_after;
};

class ListRowOperationTest : public ListTest, public ::testing::WithParamInterface<RowOperation> {};

TEST_P(ListRowOperationTest, FollowsTheRulesInOrder) {
    const RowOperation& c = GetParam();
    auto rows = std::make_shared<Rows>(Rows{{"a", "b", "c"}});
    ListSpec spec = spec_for(rows);
    // The operation is put into the spec only when the case allows it. Leaving it out is what
    // makes the list answer that it is not deletable or not reorderable.
    if (c.deletable)
        spec.remove = ListDelete{[&c](std::size_t) { return c.guard_answer >= 0; },
                                 [rows](std::size_t row) { rows->titles.erase(rows->titles.begin() + row); }};
    if (c.reorderable)
        spec.reorder = ListReorder{[&c](std::size_t, std::size_t) { return c.guard_answer; },
                                   [rows](std::size_t from, std::size_t to) {
                                       // The target index counts in the vector after the erase.
                                       // Moving row 0 to 2 turns a, b, c into b, c and then
                                       // inserts a at index 2, its end.
                                       std::string moved = rows->titles[from];
                                       rows->titles.erase(rows->titles.begin() + from);
                                       rows->titles.insert(rows->titles.begin() + to, moved);
                                   }};
    const NodeId list = install(std::move(spec));
    // Success and failure are folded into one string, so a case can state either. The titles are
    // compared as well, which shows that a refused operation changed nothing.
    std::string answer;
    if (c.op == "delete") {
        const auto result = app_list_delete_row(list, c.first);
        answer = result ? "ok" : std::string(result.error());
    } else {
        const auto result = app_list_reorder_row(list, c.first, c.second);
        answer = result ? "ok " + std::to_string(*result) : std::string(result.error());
    }
    EXPECT_EQ(answer, c.expected);
    EXPECT_EQ(rows->titles, c.titles_after);
}

// Several cases break two rules or bend one to pin the order of checks. Row 9 on a list that
// cannot delete still gets the "not deletable" answer. A guard answer of 40 for a requested target
// of 1 ends as row 2, the last of three.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListRowOperationTest,
    ::testing::Values(
        RowOperation{"Delete", true, false, "delete", 1, 0, 0, "ok", {"a", "c"}},
        RowOperation{"DeleteNotDeletableComesBeforeBounds",
                     false,
                     false,
                     "delete",
                     9,
                     0,
                     0,
                     "list is not deletable",
                     {"a", "b", "c"}},
        RowOperation{"DeleteOutOfBounds", true, false, "delete", 3, 0, 0, "row index out of bounds", {"a", "b", "c"}},
        RowOperation{"DeleteDenied", true, false, "delete", 0, 0, -1, "delete denied by the guard", {"a", "b", "c"}},
        RowOperation{"Reorder", false, true, "reorder", 0, 2, 2, "ok 2", {"b", "c", "a"}},
        RowOperation{"ReorderOntoItself", false, true, "reorder", 1, 1, 1, "ok 1", {"a", "b", "c"}},
        RowOperation{"ReorderGuardBeyondTheEndIsClamped", false, true, "reorder", 0, 1, 40, "ok 2", {"b", "c", "a"}},
        RowOperation{"ReorderDenied", false, true, "reorder", 0, 1, -1, "reorder denied by the guard", {"a", "b", "c"}},
        RowOperation{
            "ReorderNotReorderable", false, false, "reorder", 0, 1, 0, "list is not reorderable", {"a", "b", "c"}},
        RowOperation{
            "ReorderOutOfBounds", false, true, "reorder", 0, 3, 0, "row index out of bounds", {"a", "b", "c"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListTest, ARowOperationOnANodeWithoutListHasNoList) {
    const NodeId node = mount("vuro.container", true);
    EXPECT_EQ(app_list_delete_row(node, 0).error(), "no list at this node");
    EXPECT_EQ(app_list_reorder_row(node, 0, 1).error(), "no list at this node");
    EXPECT_EQ(app_list_swipe_row(node, 0, 0, 0, std::nullopt).error(), "no list at this node");
    // The handler gets the two row numbers as passed, with no guard or bounds check from a list in
    // between: target 1 plus 10 gives 11.
    app_list_register_reorder_handler(
        node, [](std::size_t, std::size_t to) -> std::expected<std::size_t, std::string_view> { return to + 10; });
    EXPECT_EQ(app_list_reorder_row(node, 0, 1), 11u) << "a registered handler answers even without a list";
}

TEST_F(ListTest, AReorderThatLeavesItsSectionIsRefused) {
    auto rows = std::make_shared<Rows>(Rows{{"a", "b", "c", "d"}, {1, 1, 2, 2}});
    ListSpec spec = spec_for(rows);
    std::int64_t guard_answer = 0;
    std::vector<std::pair<std::size_t, std::size_t>> guarded;
    // The guard reads its answer from a local and logs what it was asked, so the test can change
    // the verdict between two calls on the same list.
    spec.reorder = ListReorder{[&](std::size_t from, std::size_t to) {
                                   guarded.emplace_back(from, to);
                                   return guard_answer;
                               },
                               [rows](std::size_t from, std::size_t to) { rows->moves.emplace_back(from, to); }};
    const NodeId list = install(std::move(spec));
    guard_answer = 3;
    // Row 0 belongs to the section of rows 0 and 1, so the requested target 3 reaches the guard as
    // 1. The guard's own answer of 3 is not pulled back in the same way: it falls outside the
    // section and the move is refused before it is carried out.
    EXPECT_EQ(app_list_reorder_row(list, 0, 3).error(), "reorder would leave the row's section");
    EXPECT_THAT(guarded, ElementsAre(std::pair<std::size_t, std::size_t>(0, 1)))
        << "the target is clamped into the section";
    EXPECT_THAT(rows->moves, IsEmpty());
    guard_answer = 1;
    EXPECT_EQ(app_list_reorder_row(list, 0, 1), 1u);
    EXPECT_THAT(rows->moves, ElementsAre(std::pair<std::size_t, std::size_t>(0, 1)));
    EXPECT_FALSE(callbacks(list).can_delete) << "a list with sections offers no native delete";
}

TEST_F(ListTest, SwipesPressTheOfferedActionOnlyWhenItsLabelMatches) {
    auto rows = std::make_shared<Rows>(Rows{{"a"}});
    ListSpec spec = spec_for(rows);
    std::vector<std::size_t> pressed;
    spec.swipe = ListSwipe{[](std::size_t, std::uint8_t) {
                               return std::vector<ListSwipeAction>{{{}, "Archive"}, {{}, "Delete \"all\""}};
                           },
                           [&](std::size_t, std::uint8_t, std::size_t action) { pressed.push_back(action); }};
    const NodeId list = install(std::move(spec));
    // Action 1 exists but carries the other label, so the call fails, and the quotes inside the
    // label come back escaped. Passing no label, as below, skips this comparison.
    EXPECT_EQ(app_list_swipe_row(list, 0, 1, 1, std::string_view("Archive")).error(),
              "the offer holds \"Delete \\\"all\\\"\", expected \"Archive\" — not pressed");
    EXPECT_EQ(app_list_swipe_row(list, 0, 1, 2, std::nullopt).error(), "no such action in this row's offer");
    EXPECT_EQ(app_list_swipe_row(list, 1, 1, 0, std::nullopt).error(), "row index out of bounds");
    EXPECT_THAT(pressed, IsEmpty());
    // On success the label of the pressed action is returned. Until here nothing was pressed, so
    // all three failures stopped before the press.
    EXPECT_EQ(app_list_swipe_row(list, 0, 1, 0, std::nullopt), "Archive");
    EXPECT_THAT(pressed, ElementsAre(0u));
}

// Sections A, A, B, A: three sections, the two A sections with different header keys.
TEST(ListSectionsTest, HeadersPrecedeEachRunOfOneSectionKey) {
    auto rows = std::make_shared<Rows>(Rows{{"r0", "r1", "r2", "r3"}, {'A', 'A', 'B', 'A'}});
    auto spec = std::make_shared<const ListSpec>(spec_for(rows));
    ListRowMap map(spec);
    // Four rows plus one header for each of the three runs. A header's entry carries the first row
    // of its run, which is why h2 stands before r2.
    ASSERT_EQ(map.display_count(), 7u);
    std::vector<std::string> shown;
    for (std::size_t position = 0; position < 7; ++position) {
        const ListDisplayEntry entry = *map.entry_at(position);
        shown.push_back(fmt::format("{}{}", entry.header ? 'h' : 'r', entry.row));
    }
    EXPECT_THAT(shown, ElementsAre("h0", "r0", "r1", "h2", "r2", "h3", "r3"));
    // The second argument numbers the runs of one section key from 0. Position 5 heads the second
    // run of A, so it gets 1; with equal keys the two headers could not be told apart.
    EXPECT_EQ(map.header_key_at(0), app_list_header_key('A', 0));
    EXPECT_EQ(map.header_key_at(5), app_list_header_key('A', 1));
    EXPECT_NE(map.header_key_at(0), map.header_key_at(5));
    EXPECT_EQ(app_list_header_key(0, 0), 0xD1B54A32D192ED03ULL);
    EXPECT_EQ(map.row_position(2), 4u);
    EXPECT_EQ(map.row_position(4), std::nullopt);
    // The argument and the bounds are display positions. Position 2 is row 1, its section spans
    // positions 1 to 2, and taking off the one header before it gives the row: 2 - 1 = 1.
    const ListSectionRange range = *map.section_range(2);
    EXPECT_EQ(range.first, 1u);
    EXPECT_EQ(range.last, 2u);
    EXPECT_EQ(range.headers_before, 1u);
    EXPECT_EQ(map.section_range(3), std::nullopt) << "a header has no section range";

    // The new row continues the last run of A, so it brings no header: five rows and three headers
    // make 8.
    rows->titles.push_back("r4");
    rows->sections.push_back('A');
    EXPECT_EQ(map.display_count(), 8u) << "a new row count rebuilds without a reload";

    ListRowMap empty(std::make_shared<const ListSpec>(spec_for(std::make_shared<Rows>(Rows{{}, {1}}))));
    EXPECT_EQ(empty.display_count(), 0u);
    EXPECT_EQ(empty.entry_at(0), std::nullopt);
}

TEST_F(ListTest, ListEventsAreTranslatedFromPositionsToRows) {
    auto rows = std::make_shared<Rows>(Rows{{"r0", "r1", "r2"}, {1, 2, 2}});
    const NodeId list = install(spec_for(rows));
    const std::uint64_t packed = list.pack();
    auto selected = [&](std::uint64_t position) {
        // An empty result means that the event is dropped, which the helper keeps apart from a
        // translated index.
        const auto event = app_list_translate_event(packed, PieceEvent::ItemSelected{position});
        return event ? std::optional(std::get<PieceEvent::ItemSelected>(event->value).index) : std::nullopt;
    };
    EXPECT_EQ(selected(4), 2u);
    EXPECT_EQ(selected(2), std::nullopt) << "a header";
    EXPECT_EQ(selected(5), std::nullopt) << "past the end";
    EXPECT_EQ(selected(~0ULL), ~0ULL) << "no selection passes";
    // Positions 0 and 2 are both headers. Unlike a single selection on a header, the event is
    // still delivered, with no rows left in it.
    const auto many = app_list_translate_event(packed, PieceEvent::RowsSelected{{0, 2}});
    ASSERT_TRUE(many);
    EXPECT_THAT(std::get<PieceEvent::RowsSelected>(many->value).rows, IsEmpty());
    // This list was mounted but never given a spec, so there is no row map and index 9 passes
    // unchanged.
    const auto other = app_list_translate_event(mount("vuro.list", true).pack(), PieceEvent::ItemSelected{9});
    EXPECT_EQ(std::get<PieceEvent::ItemSelected>(other->value).index, 9u);
}

}  // namespace
}  // namespace lists_test
}  // namespace vuro
