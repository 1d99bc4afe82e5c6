#include "vuro/toolkit/list_native.hpp"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "toolkit_fixture.hpp"
#include "vuro/core/container_layouts.hpp"
#include "vuro/core/native_tree_host.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/testing/support.hpp"
#include "vuro/toolkit/xaml_backend.hpp"
#include "vuro/xaml/elements.h"
#include "vuro/xaml/fake_controls.hpp"
#include "vuro/xaml/fake_list.hpp"

namespace vuro::testing {
namespace list_native_test {
namespace {

using Calls = std::vector<std::string>;

// Rows as a shared count (so a test may insert and remove rows under the
// list), keys row + 100, the listed rows as section headers, and a log of
// what the binding asked of the rows.
struct Rows {
    std::shared_ptr<std::size_t> count = std::make_shared<std::size_t>(0);
    std::shared_ptr<Calls> log = std::make_shared<Calls>();
    std::shared_ptr<std::uint64_t> key_offset = std::make_shared<std::uint64_t>(100);

    ListSource source(std::set<std::uint64_t> headers = {}) const {
        ListSource s;
        s.row_count = [count = count] { return *count; };
        s.row_key = [offset = key_offset](std::uint64_t row) { return row + *offset; };
        s.bind_cell = [log = log](std::uint64_t row, std::uint64_t) { log->push_back("bind " + std::to_string(row)); };
        s.bind_header = [log = log](std::uint64_t row, std::uint64_t) {
            log->push_back("header " + std::to_string(row));
        };
        s.release_cell = [log = log](std::uint64_t) { log->push_back("release"); };
        s.set_cell_width = [](std::uint64_t, double) {};
        s.cell_height = [](std::uint64_t) { return 50.0; };
        s.rows_shown = [log = log](std::uint64_t row) { log->push_back("shown " + std::to_string(row)); };
        if (!headers.empty()) s.is_header = [headers](std::uint64_t row) { return headers.contains(row); };
        return s;
    }
};

class ListNativeTest : public ToolkitTest {
protected:
    ~ListNativeTest() override {
        if (list) tk_list_destroy(list);
    }

    void create(bool multiple = false, ListRowHeight mode = ListRowHeight::Fixed, double height = 30) {
        ListBindingProps props;
        props.row_height = mode;
        props.fixed_height = height;
        props.flags = {1, 1, std::uint8_t(multiple), 0};
        list = tk_list_create(node, props);
        refs[ref_of_last()] = "L";
    }

    // A cell host, named in the call log as given.
    VuroXamlHandle cell(const std::string& name) {
        VuroXamlHandle handle = vuro_xaml_container_new();
        refs[ref_of_last()] = name;
        return handle;
    }

    static std::string ref_of_last() {
        const std::string& last = xaml::fake::calls().back();
        return last.substr(last.rfind("-> ") + 3);
    }

    // The list's native calls since the last look, queries left out, with handles
    // by name.
    Calls list_calls() {
        Calls out;
        for (std::string call : xaml::fake::calls()) {
            if (!call.starts_with("vuro_winui_list_") || call.starts_with("vuro_winui_list_cells") ||
                call.starts_with("vuro_winui_list_pinned_header") ||
                call.starts_with("vuro_winui_list_content_height")) {
                continue;
            }
            call.erase(0, std::string("vuro_winui_list_").size());
            for (const auto& [ref, name] : refs) {
                for (auto at = call.find(ref + ","); at != std::string::npos; at = call.find(ref + ",")) {
                    call.replace(at, ref.size(), name);
                }
                for (auto at = call.find(ref + ")"); at != std::string::npos; at = call.find(ref + ")")) {
                    call.replace(at, ref.size(), name);
                }
                if (call.ends_with("-> " + ref)) call.replace(call.size() - ref.size(), ref.size(), name);
            }
            out.push_back(call);
        }
        xaml::fake::clear_calls();
        return out;
    }

    Calls source_log() { return std::exchange(*rows.log, {}); }

    const std::uint64_t node = 41;
    VuroXamlHandle list = nullptr;
    Rows rows;
    std::map<std::string, std::string> refs;
};

TEST_F(ListNativeTest, CreationTakesTheEstimatedRowHeightAndTheFlags) {
    struct Case {
        ListRowHeight mode;
        double height;
        const char* expected;
    };
    for (const Case& c : {Case{ListRowHeight::Fixed, 30, "new(30, 1, 1, 0) -> L"},
                          Case{ListRowHeight::Fixed, 0.25, "new(1, 1, 1, 0) -> L"},
                          Case{ListRowHeight::Measured, 30, "new(44, 1, 1, 0) -> L"}}) {
        xaml::fake::clear_calls();
        create(false, c.mode, c.height);
        EXPECT_EQ(list_calls(), Calls{c.expected});
        EXPECT_EQ(list_binding_node(list), node);
        tk_list_destroy(list);
        EXPECT_EQ(list_calls(), Calls{"destroy(L)"});
        EXPECT_FALSE(list_binding_node(list));
        list = nullptr;
    }
}

// Every change of rows the list service forwards comes to the native list as
// one reload of the whole row count, with the headers given again and the
// selection pushed back; a row height change only lays the list out again.
TEST_F(ListNativeTest, RowChangesReachTheNativeListAsReloads) {
    struct Case {
        const char* name;
        ListCommand command;
        std::size_t rows_after;
        Calls expected;
    };
    const std::vector<Case> cases = {
        {"insert",
         {ListCommand::Changes{{{0, 1, 2}}}},
         6,
         {"headers(L, 1)", "reload(L, 6)", "layout(L)", "select(L, 1)"}},
        // The chosen row (key 102) is gone, so nothing is chosen.
        {"remove",
         {ListCommand::Changes{{{1, 1, 3}}}},
         1,
         {"headers(L, 1)", "reload(L, 1)", "layout(L)", "select(L, 0)"}},
        {"move",
         {ListCommand::Changes{{{2, 1, 1}}}},
         4,
         {"headers(L, 1)", "reload(L, 4)", "layout(L)", "select(L, 1)"}},
        {"reload", {ListCommand::Reload{}}, 4, {"headers(L, 1)", "reload(L, 4)", "layout(L)", "select(L, 1)"}},
        {"row height", {ListCommand::RowHeight{101, 80}}, 4, {"layout(L)", "select(L, 1)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        create();
        *rows.count = 4;
        tk_list_set_source(list, rows.source({0}));
        tk_list_command(list, ListCommand{ListCommand::Select{{2}}});
        xaml::fake::run_posted();
        EXPECT_EQ(xaml::fake::control_prop(list, "headers"), "0");
        EXPECT_EQ(xaml::fake::control_prop(list, "selected"), "2");
        list_calls();

        *rows.count = c.rows_after;
        tk_list_command(list, c.command);
        EXPECT_EQ(xaml::fake::run_posted(), 1u);
        EXPECT_EQ(list_calls(), c.expected);
        tk_list_destroy(list);
        list = nullptr;
    }
}

TEST_F(ListNativeTest, RequestsBeforeTheRefreshCoalesceAndKeepTheReload) {
    create();
    *rows.count = 3;
    tk_list_set_source(list, rows.source());
    Rows second;
    *second.count = 7;
    tk_list_set_source(list, second.source());
    tk_list_on_content_changed(list);
    tk_list_set_frame(list, 300, 200);
    tk_list_set_frame(list, 300, 200);  // unchanged: no call, no request
    EXPECT_EQ(xaml::fake::queued_posts(), 1u);
    EXPECT_EQ(xaml::fake::run_posted(), 1u);
    EXPECT_EQ(list_calls(), (Calls{"new(30, 1, 1, 0) -> L", "frame(L, 300, 200)", "headers(L, 0)", "reload(L, 7)",
                                   "layout(L)", "select(L, 0)"}));
}

TEST_F(ListNativeTest, ARefreshPostedForAnotherNodeTakesNothing) {
    create();
    *rows.count = 3;
    tk_list_set_source(list, rows.source());
    // The handle now stands for another node before the refresh runs.
    list_binding_register(list, node + 1, ListBindingProps{});
    list_binding_set_source(list, rows.source());
    list_calls();
    xaml::fake::run_posted();
    EXPECT_EQ(list_calls(), Calls{});
    // The new node's own request still posts, as nothing was scheduled for it.
    tk_list_request_refresh(list, true);
    EXPECT_EQ(xaml::fake::run_posted(), 1u);
    EXPECT_EQ(list_calls(), (Calls{"headers(L, 0)", "reload(L, 3)", "layout(L)", "select(L, 0)"}));
}

// Cells are bound when their row, key or token moved; a kept cell is laid
// out again only when its width moved by more than a quarter point.
TEST_F(ListNativeTest, RealisedCellsAreBoundOnlyWhenTheyShowSomethingNew) {
    create();
    *rows.count = 10;
    VuroXamlHandle a = cell("A");
    VuroXamlHandle b = cell("B");
    list_calls();
    xaml::fake::set_list_cells(list, {{a, 0, 1, 300, 0}, {b, 1, 1, 300, 1}});
    tk_list_set_source(list, rows.source({0}));
    xaml::fake::run_posted();
    EXPECT_EQ(source_log(), (Calls{"bind 0", "bind 1", "shown 1"}));
    // The header row is measured; the other rows take the fixed height.
    EXPECT_EQ(list_calls(), (Calls{"headers(L, 1)", "reload(L, 10)", "layout(L)", "bind_cell(L, A, 1, 300, 50)",
                                   "bind_cell(L, B, 1, 300, 30)", "select(L, 0)"}));

    struct Step {
        const char* name;
        std::vector<VuroListCellInfo> cells;
        Calls source;
        Calls native;
    };
    const std::vector<Step> steps = {
        {"nothing moved", {{a, 0, 1, 300, 0}, {b, 1, 1, 300.2, 1}}, {"shown 1"}, {"layout(L)", "select(L, 0)"}},
        {"wider",
         {{a, 0, 1, 310, 0}, {b, 1, 1, 300, 1}},
         {"shown 1"},
         {"layout(L)", "bind_cell(L, A, 1, 310, 50)", "select(L, 0)"}},
        {"recycled",
         {{a, 0, 1, 310, 0}, {b, 5, 2, 300, 1}},
         {"bind 5", "shown 5"},
         {"layout(L)", "bind_cell(L, B, 2, 300, 30)", "select(L, 0)"}},
        {"freed", {{b, 5, 2, 300, 1}}, {"release", "shown 5"}, {"layout(L)", "select(L, 0)"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        list_calls();
        xaml::fake::set_list_cells(list, step.cells);
        tk_list_on_content_changed(list);
        xaml::fake::run_posted();
        EXPECT_EQ(source_log(), step.source);
        EXPECT_EQ(list_calls(), step.native);
    }

    // A reload binds every cell again, also one that shows the same row.
    tk_list_command(list, ListCommand{ListCommand::Reload{}});
    xaml::fake::run_posted();
    EXPECT_EQ(source_log(), (Calls{"bind 5", "shown 5"}));
    // A row whose key changed under a kept cell is bound again too.
    *rows.key_offset = 500;
    tk_list_on_content_changed(list);
    xaml::fake::run_posted();
    EXPECT_EQ(source_log(), (Calls{"bind 5", "shown 5"}));
}

// A list is as tall as its rows (bound rows at their height, the others at
// the estimate, headers included), never taller than it is offered.
TEST_F(ListNativeTest, TheMeasuredHeightIsTheRowsHeightUpToTheProposal) {
    create(false, ListRowHeight::Measured);
    EXPECT_EQ(tk_list_measure_height(list, std::nullopt), 0);
    *rows.count = 4;
    VuroXamlHandle a = cell("A");
    VuroXamlHandle b = cell("B");
    xaml::fake::set_list_cells(list, {{a, 0, 1, 300, 1}, {b, 1, 1, 300, 1}});
    tk_list_set_source(list, rows.source({0}));
    xaml::fake::run_posted();
    // Two rows bound at 50, two at the estimate of 44.
    struct Case {
        std::optional<double> proposed;
        double expected;
    };
    for (const Case& c : {Case{std::nullopt, 188}, Case{600, 188}, Case{120, 120}, Case{0, 0}}) {
        EXPECT_EQ(tk_list_measure_height(list, c.proposed), c.expected) << c.proposed.value_or(-1);
    }
    // With an open proposal seen, any change of the rows' height moves an answer.
    EXPECT_TRUE(list_binding_answer_moved(list, 240));
    EXPECT_TRUE(list_binding_answer_moved(list, 100));
    EXPECT_FALSE(list_binding_answer_moved(list, 188.3));

    // Measured only squeezed (to 100) since its rows last changed: rows that
    // stay taller than that move nothing.
    *rows.count = 3;
    tk_list_request_refresh(list, true);
    xaml::fake::run_posted();
    EXPECT_EQ(tk_list_measure_height(list, 100), 100);
    EXPECT_FALSE(list_binding_answer_moved(list, 300));
    EXPECT_TRUE(list_binding_answer_moved(list, 60));
}

// Under the tree host: a list under a container that sizes to its content
// ends after its last row and follows its rows as they come and go; under a
// container that fills, it keeps the whole height.
TEST_F(ListNativeTest, UnderTheTreeAListEndsAfterItsRowsUnlessItsContainerFills) {
    on_fresh_thread([&] {
        tree_install(
            std::make_unique<NativeTreeHost>(std::make_unique<XamlBackend>(), vuro_xaml_container_new(), 400, 600));
        struct Case {
            const char* name;
            SharedLayout wrapper;
            double three_rows;
            double five_rows;
        };
        const std::vector<Case> cases = {
            {"aligned at the top", std::make_shared<AlignLayout>(1), 90, 150},
            {"filling", std::make_shared<FillLayout>(), 600, 600},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            auto count = std::make_shared<std::size_t>(3);
            ListBindingProps props;
            props.row_height = ListRowHeight::Fixed;
            props.fixed_height = 30;
            const auto [wrapper, list_node] = with_tree([&](TreeHost& tree) {
                // Both sit in the whole area, as the address bar's card does.
                const NodeId outer =
                    tree.create_node("vuro.layout", AnyBox(), std::make_shared<AxisFlagsLayout>(true, true), {}, false,
                                     false, reactive_root_owner());
                const NodeId middle =
                    tree.create_node("vuro.layout", AnyBox(), c.wrapper, {}, false, false, reactive_root_owner());
                const NodeId inner = tree.create_node("vuro.list", AnyBox(props), std::make_shared<NativeLeafLayout>(),
                                                      {}, true, false, reactive_root_owner());
                tree.append_child(tree.root_node(), outer);
                tree.append_child(outer, middle);
                tree.append_child(middle, inner);
                return std::pair{outer, inner};
            });
            const auto frame = [&] {
                return with_tree([&](TreeHost& tree) {
                    return dynamic_cast<NativeTreeHost&>(tree).node(list_node)->frame.value_or(Rect{}).height;
                });
            };
            with_tree([&](TreeHost& tree) {
                auto& host = dynamic_cast<NativeTreeHost&>(tree);
                ListSource source;
                source.row_count = [count] { return *count; };
                host.backend().tk_list_setup(host.node(list_node)->native_handle, AnyBox(source));
                tree.layout_pass();
            });
            xaml::fake::run_posted();
            EXPECT_EQ(frame(), c.three_rows);
            *count = 5;
            with_tree([&](TreeHost& tree) {
                auto& host = dynamic_cast<NativeTreeHost&>(tree);
                tk_list_request_refresh(host.node(list_node)->native_handle, true);
            });
            xaml::fake::run_posted();
            EXPECT_EQ(frame(), c.five_rows);
            with_tree([&](TreeHost& tree) {
                tree.remove_node(wrapper);
                tree.layout_pass();
            });
        }
        tree_install(nullptr);
    });
}

// Rows added at the estimate make a list that sizes to its rows taller than
// it stands: it grows before its cells are laid out, which the Qt list lays
// out beside a scroll bar while the rows overflow it (and again once the
// growth takes the bar away).
TEST_F(ListNativeTest, AListThatGrowsWithItsRowsGrowsBeforeItsCellsAreLaidOut) {
    on_fresh_thread([&] {
        tree_install(
            std::make_unique<NativeTreeHost>(std::make_unique<XamlBackend>(), vuro_xaml_container_new(), 400, 600));
        auto count = std::make_shared<std::size_t>(2);
        ListBindingProps props;
        props.row_height = ListRowHeight::Fixed;
        props.fixed_height = 30;
        const NodeId list_node = with_tree([&](TreeHost& tree) {
            const NodeId wrapper = tree.create_node("vuro.layout", AnyBox(), std::make_shared<AlignLayout>(1), {},
                                                    false, false, reactive_root_owner());
            const NodeId inner = tree.create_node("vuro.list", AnyBox(props), std::make_shared<NativeLeafLayout>(), {},
                                                  true, false, reactive_root_owner());
            tree.append_child(tree.root_node(), wrapper);
            tree.append_child(wrapper, inner);
            return inner;
        });
        VuroXamlHandle native = nullptr;
        with_tree([&](TreeHost& tree) {
            auto& host = dynamic_cast<NativeTreeHost&>(tree);
            native = host.node(list_node)->native_handle;
            ListSource source;
            source.row_count = [count] { return *count; };
            host.backend().tk_list_setup(native, AnyBox(source));
            tree.layout_pass();
        });
        xaml::fake::run_posted();
        xaml::fake::set_list_cells(
            native, {{vuro_xaml_container_new(), 0, 1, 400, 1}, {vuro_xaml_container_new(), 1, 1, 400, 1}});
        *count = 4;
        xaml::fake::clear_calls();
        tk_list_request_refresh(native, true);
        xaml::fake::run_posted();
        // The frames given and the cells laid out, in order.
        Calls sizing;
        for (const std::string& call : xaml::fake::calls()) {
            if (call.starts_with("vuro_winui_list_frame")) sizing.push_back(call.substr(call.rfind(", ") + 2));
            if (call.starts_with("vuro_winui_list_bind_cell")) sizing.push_back("cell");
        }
        EXPECT_EQ(sizing, (Calls{"120)", "cell", "cell"}));
        tree_install(nullptr);
    });
}

TEST_F(ListNativeTest, ThePinnedHeaderIsFilledWhenItsRowChanges) {
    create();
    *rows.count = 10;
    VuroXamlHandle host = cell("H");
    list_calls();
    xaml::fake::set_pinned_header(list, 0, host, 280);
    tk_list_set_source(list, rows.source({0, 5}));
    xaml::fake::run_posted();
    EXPECT_EQ(source_log(), Calls{"header 0"});
    EXPECT_EQ(list_calls(), (Calls{"headers(L, 2)", "reload(L, 10)", "layout(L)", "place_pinned_header(L, 0, 280, 50)",
                                   "select(L, 0)"}));
    tk_list_on_content_changed(list);
    xaml::fake::run_posted();
    EXPECT_EQ(source_log(), Calls{});
    xaml::fake::set_pinned_header(list, 5, host, 280);
    tk_list_on_content_changed(list);
    xaml::fake::run_posted();
    EXPECT_EQ(source_log(), Calls{"header 5"});
    EXPECT_EQ(list_binding_header(list)->row, 5);
}

TEST_F(ListNativeTest, RowEventsSelectAndEmit) {
    create(/*multiple=*/true);
    *rows.count = 6;
    tk_list_set_source(list, rows.source({0}));
    xaml::fake::run_posted();
    tk_list_on_row_event(list, 2, 0);
    tk_list_on_row_event(list, 4, 2);  // Shift: the range from the anchor
    tk_list_on_row_event(list, 0, 0);  // a header: nothing
    tk_list_on_row_event(list, 9, 0);  // beyond the end: nothing
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].event.get<PieceEvent::RowsSelected>()->rows, (std::vector<std::uint64_t>{2, 3, 4}));
    EXPECT_EQ(xaml::fake::control_prop(list, "selected"), "2,3,4");
    tk_list_on_row_event(list, 3, 4);
    EXPECT_EQ(events.back().event.get<PieceEvent::RowActivated>()->index, 3u);
}

// Rows given anew keep the choice on the rows it was made on, found by their
// keys (row + offset here), as a search narrows a list and widens it again:
// a chosen row the new rows lack is chosen no longer, and is again once it is
// back; the anchor of a range goes with its row too.
TEST_F(ListNativeTest, TheSelectionFollowsItsRowsKeysThroughReloads) {
    create(/*multiple=*/true);
    *rows.count = 6;
    tk_list_set_source(list, rows.source());
    xaml::fake::run_posted();
    tk_list_on_row_event(list, 2, 0);
    tk_list_on_row_event(list, 4, 2);  // keys 102 (the anchor) to 104
    const auto reload_with = [&](std::uint64_t offset) {
        *rows.key_offset = offset;
        tk_list_command(list, ListCommand{ListCommand::Reload{}});
        xaml::fake::run_posted();
        return xaml::fake::control_prop(list, "selected");
    };
    EXPECT_EQ(reload_with(101), "1,2,3");  // one row fewer above them
    EXPECT_EQ(reload_with(103), "0,1");    // 102 hidden
    EXPECT_EQ(reload_with(100), "2,3,4");  // and back
    EXPECT_EQ(reload_with(101), "1,2,3");
    tk_list_on_row_event(list, 5, 2);  // Shift: from the anchor, now at 1
    EXPECT_EQ(xaml::fake::control_prop(list, "selected"), "1,2,3,4,5");

    // A selection the program sets is followed the same way.
    tk_list_command(list, ListCommand{ListCommand::Select{{0}}});  // key 101
    EXPECT_EQ(reload_with(99), "2");
}

TEST_F(ListNativeTest, ActionsAndMovesChangeRowsAndReload) {
    create();
    *rows.count = 4;
    ListSource source = rows.source();
    source.can_delete = [](std::uint64_t row) { return row != 0; };
    source.delete_row = [log = rows.log](std::uint64_t row) { log->push_back("delete " + std::to_string(row)); };
    tk_list_set_source(list, source);
    xaml::fake::run_posted();
    list_calls();

    tk_list_on_row_action(list, 2, 999, 1,
                          -1);                   // the row shows another key by now
    tk_list_on_row_action(list, 0, 100, 1, -1);  // the row refuses deletion
    tk_list_on_row_action(list, 5, 105, 1, -1);  // beyond the end
    EXPECT_EQ(xaml::fake::queued_posts(), 0u);
    tk_list_on_row_action(list, 2, 102, 1, -1);
    EXPECT_EQ(source_log(), Calls{"delete 2"});
    xaml::fake::run_posted();
    EXPECT_EQ(list_calls(), (Calls{"headers(L, 0)", "reload(L, 4)", "layout(L)", "select(L, 0)"}));

    // Without a move pair nothing may land anywhere.
    EXPECT_EQ(tk_list_on_move_target(list, 1, 2), -1);
    source.move_target = [](std::uint64_t, std::uint64_t to) { return static_cast<std::int64_t>(to + 10); };
    source.move_row = [log = rows.log](std::uint64_t from, std::uint64_t to) {
        log->push_back("move " + std::to_string(from) + " " + std::to_string(to));
    };
    list_binding_set_source(list, source);
    EXPECT_EQ(tk_list_on_move_target(list, 1, 2), 3);  // cut to the last row
    EXPECT_EQ(tk_list_on_move_target(list, 1, 4), -1);
    list_binding_set_selection(list, {1, 3});
    tk_list_on_move(list, 3, 0);
    EXPECT_EQ(source_log(), Calls{"move 3 0"});
    EXPECT_EQ(xaml::fake::queued_posts(), 1u);
    // The selection stays on the rows it was on: the moved one and the one it passed.
    EXPECT_EQ(list_binding_selection_indices(list), (std::vector<std::int32_t>{0, 2}));
    EXPECT_EQ(xaml::fake::control_prop(list, "selected"), "0,2");
    tk_list_on_move(list, 0, 3);
    EXPECT_EQ(list_binding_selection_indices(list), (std::vector<std::int32_t>{1, 3}));
}

TEST_F(ListNativeTest, RowActionsOfBothEdgesAndTheDeleteReachTheRows) {
    create();
    *rows.count = 4;
    ListSource source = rows.source({3});
    source.swipe_actions = [](std::uint64_t, std::uint8_t edge) {
        if (edge == 0) return std::vector<SwipeAction>{{std::array{0.0, 0.5, 1.0, 1.0}, "Pin", 0, 20}};
        return std::vector<SwipeAction>{{std::nullopt, "Mark", 0, 255}};
    };
    source.swipe_action_invoked = [log = rows.log](std::uint64_t row, std::uint8_t edge, std::uint64_t index) {
        log->push_back("swipe " + std::to_string(row) + " " + std::to_string(edge) + " " + std::to_string(index));
    };
    source.can_delete = [](std::uint64_t row) { return row != 0; };
    source.delete_row = [log = rows.log](std::uint64_t row) { log->push_back("delete " + std::to_string(row)); };
    list_binding_set_source(list, source);
    VuroXamlHandle first = cell("A");
    VuroXamlHandle second = cell("B");
    xaml::fake::set_list_cells(list, {{first, 0, 1, 100, 1}, {second, 2, 2, 100, 1}});

    tk_list_on_row_actions(list, first, 0);
    EXPECT_EQ(xaml::fake::row_actions(list, first), (Calls{"0 0 100 Pin E700 0 0,0.5,1,1", "1 0 100 Mark  0"}))
        << "a row that refuses deletion has no delete action";
    tk_list_on_row_actions(list, second, 2);
    EXPECT_EQ(xaml::fake::row_actions(list, second),
              (Calls{"0 0 102 Pin E700 0 0,0.5,1,1", "1 0 102 Mark  0", "1 -1 102  E74D 1"}));
    list_calls();
    tk_list_on_row_actions(list, second, 3);  // a section header
    tk_list_on_row_actions(list, second, 4);  // past the end
    EXPECT_TRUE(list_calls().empty());

    xaml::fake::invoke_row_action(list, second, 1);
    xaml::fake::invoke_row_action(list, second, 2);
    EXPECT_EQ(source_log(), (Calls{"swipe 2 1 0", "delete 2"}));
    EXPECT_EQ(xaml::fake::queued_posts(), 1u);
}

TEST_F(ListNativeTest, RevealsWaitForTheirPassAndTheirNode) {
    create();
    tk_list_command(list, ListCommand{ListCommand::RevealRow{std::uint64_t{1} << 40}});
    tk_list_command(list, ListCommand{ListCommand::InitialScroll{}});
    list_calls();
    xaml::fake::run_posted();
    EXPECT_EQ(xaml::fake::control_prop(list, "reveal"), "-1");
    EXPECT_EQ(list_calls(), (Calls{"reveal(L, 2147483647)", "reveal(L, -1)"}));

    tk_list_command(list, ListCommand{ListCommand::RevealRow{3}});
    list_binding_register(list, node + 1, ListBindingProps{});
    xaml::fake::run_posted();
    EXPECT_EQ(list_calls(), Calls{});
}

TEST_F(ListNativeTest, AStopInsideACallbackIsContained) {
    create();
    ListSource source = rows.source();
    source.row_count = []() -> std::size_t { panic("rows went away"); };
    list_binding_set_source(list, source);
    EXPECT_EQ(tk_list_on_move_target(list, 0, 1), -1);
    tk_list_on_row_event(list, 0, 0);
    EXPECT_TRUE(events.empty());
}

// The core hands its list callbacks; the binding sees them as a row source.
TEST(ListSourceOfCallbacks, CellsAreKeyedByTheirNativeHandleAndAbsentPairsStayAbsent) {
    auto log = std::make_shared<Calls>();
    auto say = [log](std::string line) { log->push_back(std::move(line)); };
    ListCallbacks callbacks;
    callbacks.row_count = [] { return std::size_t{3}; };
    callbacks.key_at = [](std::size_t position) { return position + 100; };
    callbacks.bind_cell = [say](std::size_t position, std::uint64_t, VuroXamlHandle) {
        say("fresh " + std::to_string(position));
    };
    callbacks.rebind_cell = [say](std::size_t position, std::uint64_t key, VuroXamlHandle handle) {
        say("bind " + std::to_string(position) +
            (reinterpret_cast<std::uintptr_t>(handle) == key ? " same" : " other"));
    };
    callbacks.unbind_cell = [say](std::uint64_t key) { say("unbind " + std::to_string(key)); };
    callbacks.is_header = [](std::size_t position) { return position == 0; };
    callbacks.reorder_guard = [](std::size_t, std::size_t to) { return std::int64_t(to); };  // without its move
    callbacks.swipe_offers = [](std::size_t, std::uint8_t) {
        return std::vector<ListSwipeAction>{{Color{1, 0, 0, 1}, "Delete", 2, 7}};
    };
    callbacks.perform_swipe = [say](std::size_t position, std::uint8_t edge, std::size_t index) {
        say("swipe " + std::to_string(position) + " " + std::to_string(edge) + " " + std::to_string(index));
    };

    const ListSource source = tk_list_source(callbacks);
    EXPECT_EQ(source.row_count(), 3u);
    EXPECT_EQ(source.row_key(2), 102u);
    EXPECT_TRUE(source.row_is_header(0));
    EXPECT_FALSE(source.row_is_header(1));
    source.bind_cell(1, 4096);
    source.bind_header(0, 8192);
    source.release_cell(4096);
    source.swipe_action_invoked(2, 1, 0);
    EXPECT_EQ(*log, (Calls{"bind 1 same", "bind 0 same", "unbind 4096", "swipe 2 1 0"}));

    const std::vector<SwipeAction> actions = source.swipe_actions(0, 1);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].title, "Delete");
    EXPECT_EQ(actions[0].colour, (std::array<double, 4>{1, 0, 0, 1}));
    EXPECT_EQ(actions[0].style, 2);
    EXPECT_EQ(actions[0].symbol, 7);

    EXPECT_FALSE(source.can_move());
    EXPECT_FALSE(source.can_delete || source.delete_row);
    EXPECT_FALSE(source.rows_shown);
    EXPECT_FALSE(source.cell_height);
}

}  // namespace
}  // namespace list_native_test
}  // namespace vuro::testing
