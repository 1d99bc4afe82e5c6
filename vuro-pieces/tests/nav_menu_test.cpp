// Navigation menus: a chosen item becomes the selection and the published
// path, moves pass the sidebar's rules, the busy value and the gate check.
#include "vuro/pieces/navigation/nav_menu.hpp"
#include "nav_fixture.hpp"
#include "vuro/core/tree_driver.hpp"

namespace vuro::pieces {
namespace nav_menu_test {
namespace {

using Ids = std::vector<std::string>;
using Published = std::vector<std::pair<std::string, std::optional<std::string>>>;

// An active gate that refuses to open. The on_open hook runs whenever the menu asks, which gives a
// test a foothold in the middle of the menu's handling of a choice.
struct ClosedGate final : NavGate {
    bool gate_active() override { return true; }
    bool gate_open() override {
        if (on_open) on_open();
        return false;
    }
    void gate_back(std::uint8_t) override {}
    SharedFn<void()> on_open;
};

// The id doubles as the title, and the section name as the section's key. Without a section name
// the row's section stays unset, as for "b" in the registry below.
SidebarRow<std::string> row(std::string id, std::optional<std::string> section = std::nullopt) {
    SidebarRow<std::string> r;
    r.id = id;
    r.title = id;
    if (section) r.section = SidebarSection{section, *section};
    return r;
}

class NavMenuTest : public testing::NavTest {
protected:
    NavMenuTest() {
        // Both arguments are views, so their text is copied before the call returns. A missing
        // label is kept as nullopt, which a test can tell from an empty one.
        app_nav_set_path_listener([this](std::string_view path, std::optional<std::string_view> label) {
            published.emplace_back(std::string(path), label ? std::optional<std::string>(*label) : std::nullopt);
        });
    }
    NavMenu<std::string> menu(Ids ids) {
        NavMenu<std::string> m;
        m.ids = ids;
        *m.row_ids->borrow_mut() = ids;
        *m.row_titles->borrow_mut() = ids;
        // The prefix makes the row titles differ from the ids and from the registry's titles, so a
        // published label shows that it came from this list.
        for (auto& title : *m.row_titles->borrow_mut()) title = "Title " + title;
        m.selection = selection;
        m.registry = nav_routes_make<std::string>({{row("a", "First")}, {row("b")}, {row("c", "Second")}});
        return m;
    }
    // The index is a position in the menu's row lists, not in the registry's sections.
    void choose(NodeId node, std::uint64_t index) { post(node, PieceEvent::ItemSelected{index}); }

    Signal<std::optional<std::string>> selection = signal(std::optional<std::string>());
    Published published;
    std::vector<std::pair<std::string, std::string>> moves;
};

TEST_F(NavMenuTest, AChosenItemIsPublishedAndSelected) {
    auto m = menu({"a", "b", "c"});
    // Cuts the titles to two for three ids, so position 2 has an id but no title. Such a row can
    // still be chosen and is published without a label.
    m.row_titles->borrow_mut()->resize(2);
    const NodeId node = mount(std::move(m));
    EXPECT_EQ(kind(node), "vuro.nav_menu");
    choose(node, 1);
    EXPECT_EQ(published, (Published{{"b", "Title b"}}));
    EXPECT_EQ(selection.get_untracked(), "b");
    choose(node, 2);  // no title for it
    EXPECT_EQ(published.back(), (std::pair<std::string, std::optional<std::string>>{"c", std::nullopt}));
    // Position 3 is past the last id: nothing is published and the selection stays at "c".
    choose(node, 3);
    EXPECT_EQ(published.size(), 2u);
    EXPECT_EQ(selection.get_untracked(), "c");
}

TEST_F(NavMenuTest, DraggedRowsReachTheCallbackOnlyBetweenMovableRows) {
    auto m = menu({"a", "b", "c"});
    // Only "c" is fixed, so the pairs below try it once as the target and once as the row being
    // moved.
    m.moves.policy = ReorderPolicy<std::string>{
        [](const std::string& id) { return id == "c" ? RowMobility::Fixed : RowMobility::Movable; },
        [this](std::string moved, std::string target) { moves.emplace_back(moved, target); }};
    const NodeId node = mount(std::move(m));
    post(node, PieceEvent::ListPair{0, 2});  // onto a fixed row
    post(node, PieceEvent::ListPair{2, 0});  // from a fixed row
    post(node, PieceEvent::ListPair{0, 3});  // past the end
    // The pair is the moved row, then the target. Positions 1 and 0 reach the callback as "b" and
    // "a", and the three refused pairs before it left no trace.
    post(node, PieceEvent::ListPair{1, 0});
    EXPECT_EQ(moves, (std::vector<std::pair<std::string, std::string>>{{"b", "a"}}));
}

TEST_F(NavMenuTest, RegroupsPassTheRulesBothFromTheMenuAndAsAGuard) {
    std::vector<RegroupMove<std::string>> regroups;
    auto m = menu({"a", "b", "c"});
    // Here the fixed "c" guards its whole section: even a movable row may not be dropped there.
    m.moves.policy = RegroupPolicy<std::string>{
        [](const std::string& id) { return id == "c" ? RowMobility::Fixed : RowMobility::Movable; },
        [&](RegroupMove<std::string> move) { regroups.push_back(std::move(move)); }};
    const NodeId node = mount(std::move(m));
    post(node, PieceEvent::ToolkitMixed{1, 2, -1, 0});  // into a section a fixed row holds: denied
    post(node, PieceEvent::ToolkitMixed{1, 0, -1, 0});  // where it already is
    EXPECT_TRUE(regroups.empty());
    // Differs from the event before it only in the third number, 0 in place of -1. That number
    // names the row to go in front of, and so turns a move without effect into a real one.
    post(node, PieceEvent::ToolkitMixed{1, 0, 0, 0});  // before "a"
    ASSERT_EQ(regroups.size(), 1u);
    // std::get throws if the callback received another kind of regroup, so this line checks the
    // kind as well.
    const auto& move = std::get<RegroupMove<std::string>::Move>(regroups.front().value);
    EXPECT_EQ(move.row, "b");
    EXPECT_EQ(move.before, "a");

    // Flat positions: header, a, b, header, c. Moving b onto itself proceeds and calls nothing.
    EXPECT_EQ(app_list_reorder_row(node, 2, 2), std::size_t{2});
    EXPECT_EQ(regroups.size(), 1u);
    // Flat position 0 is a section header, which cannot be moved. A guard reports the refusal as
    // an error with a message, where the posted events above were dropped without one.
    EXPECT_EQ(app_list_reorder_row(node, 0, 2), std::unexpected(nav_move_messages::regroup_header));
}

TEST_F(NavMenuTest, TheBusyValueIsSentWhenItChangesAndAfterEveryRequest) {
    const auto busy = signal(false);
    int requests = 0;
    auto m = menu({"a"});
    m.busy = FlagFn([busy] { return busy.get(); });
    m.on_request = SharedFn<void()>([&] { ++requests; });
    const NodeId node = mount(std::move(m));
    const auto sent = [&] {
        std::vector<int> out;
        for (const auto& u : updates_of<NavMenuBusy>()) out.push_back(u.busy);
        return out;
    };
    EXPECT_EQ(sent(), std::vector<int>{0});
    set(busy, false);
    set(busy, true);
    post(node, PieceEvent::ToolkitSignal{});
    // While busy the request does not reach on_request, though the busy value is still sent once
    // more.
    EXPECT_EQ(requests, 0);
    set(busy, false);
    post(node, PieceEvent::ToolkitSignal{});
    EXPECT_EQ(requests, 1);
    // In order: 0 on mounting, nothing for setting false again, 1 when busy rises, 1 again after
    // the request that was turned away, 0 when busy falls, and 0 after the request that ran. The
    // repeats matter because a request gets an answer even when the value has not changed.
    EXPECT_EQ(sent(), (std::vector<int>{0, 1, 1, 0, 0}));
}

TEST_F(NavMenuTest, AClosedGateIsShownOnlyInStackMode) {
    const auto gate = std::make_shared<ClosedGate>();
    auto m = menu({"a", "b"});
    // Keeps a handle to the mode cell, because the menu is moved into the mount below and the test
    // changes the mode afterwards.
    const auto mode = m.mode;
    m.gate = signal(SharedNavGate(gate));
    m.gate_in_compact = true;
    // True means that the gate applies to the row: "b" is held to it and "a" is not.
    m.gate_filter = SharedFn<bool(const std::string&)>([](const std::string& id) { return id == "b"; });
    m.nav_node = root;
    const NodeId node = mount(std::move(m));
    // The filter picks "b" and the gate is closed, yet nothing is sent, since the mode has not
    // been set to stack.
    choose(node, 1);
    EXPECT_TRUE(nav_updates().empty());
    *mode->borrow_mut() = 1;
    choose(node, 0);  // the filter lets it through ungated
    EXPECT_TRUE(nav_updates().empty());
    choose(node, 1);
    ASSERT_EQ(nav_updates().size(), 1u);
    EXPECT_EQ(std::get<NavNodeUpdate::GateShown>(nav_updates().front().value).shown, true);
}

// A selection handled outside a turn flushes the tree when it tells the nav
// node; the turn that flush runs may refill the row lists.
TEST_F(NavMenuTest, ATurnRunByTheGateMessageMayRefillTheRows) {
    const auto gate = std::make_shared<ClosedGate>();
    auto m = menu({"a", "b"});
    // The menu and the refiller share this list through the cell, so the copy is taken before the
    // menu is moved away.
    const auto ids = m.row_ids;
    *m.mode->borrow_mut() = 1;
    m.gate = signal(SharedNavGate(gate));
    m.gate_in_compact = true;
    m.nav_node = root;
    const NodeId node = mount(std::move(m));
    const NodeId refiller = mount(testing::Leaf{"refiller"});
    with_owner(owner, [&] {
        tree_attach_event_handler(refiller, [ids](const PieceEvent&) { ids->borrow_mut()->push_back("new"); });
    });
    // Queued rather than dispatched: the tap waits until the gate message flushes the tree, so the
    // refill happens while the choice is still being handled.
    gate->on_open = [refiller] { tree_queue_node_event(refiller.pack(), PieceEvent::Tap{}); };
    // Dispatched directly, outside a turn. The menu asks the gate, the hook queues the tap, and
    // the message to the nav node runs the turn that appends "new". The append may move the
    // vector's storage, so the menu must not keep a borrow of the list or a reference into it
    // across that message.
    tree_dispatch_node_event(node.pack(), PieceEvent::ItemSelected{1});
    EXPECT_EQ(*ids->borrow(), (Ids{"a", "b", "new"}));
    // Position 1 meant "b" when the event arrived, and the refill in between does not change what
    // is selected.
    EXPECT_EQ(selection.get_untracked(), "b");
}

}  // namespace
}  // namespace nav_menu_test
}  // namespace vuro::pieces
