// Route switching and display modes: one page in split and stack modes, a
// page per destination in tab modes, the gate in stack mode.
#include "vuro/pieces/navigation/route_switch.hpp"
#include "nav_fixture.hpp"
#include "vuro/core/node_event_handler.hpp"
#include "vuro/core/tree_driver.hpp"
#include "vuro/pieces/navigation/nav_column_layout.hpp"

namespace vuro::pieces {
namespace route_switch_test {
namespace {

using Strings = std::vector<std::string>;

// Drives nav_switch_route and nav_set_mode on a hand-built NavStackState and checks what they
// leave behind. The fixture mounts a nav node and a menu leaf, wires them into the state and
// records the on_select calls. A switch shows itself in the nav node's children and number, in the
// back actions, and in the updates sent to the nav node and the menu. Rows are counted with the
// section header, so "a" is row 1. The gate double starts closed, reports what its flag says and
// keeps each flag handed to gate_back.
struct Gate final : NavGate {
    bool gate_active() override { return true; }
    bool gate_open() override { return open; }
    void gate_back(std::uint8_t flag) override { backs.push_back(flag); }
    bool open = false;
    std::vector<std::uint8_t> backs;
};

class RouteSwitchTest : public testing::NavTest {
protected:
    // The state has to exist before the nav node, whose layout is built from the state's
    // page_states. The signals and the gate have default initialisers, so they are ready when this
    // body runs although they are declared after the nodes.
    RouteSwitchTest() {
        state = std::make_shared<NavStackState>();
        nav = with_owner(owner, [&] {
            return app_mount_piece_node(root, "vuro.nav", AnyBox(nav_stack_props("nav")),
                                        nav_split_layout_new(state->page_context.page_states), {}, 1);
        });
        menu = mount(testing::Leaf{"menu"});
        state->page_context.nav_node = nav;
        state->selection_node = nav;
        *state->list_node->borrow_mut() = menu;
        *state->routes->borrow_mut() = {std::nullopt, "a", "b", "c"};
        *state->titles->borrow_mut() = {"Section", "A", "B", "C"};
        // The state and the fixture must see one signal: tests set it here and read back what a
        // mode change or a page wrote through the state.
        state->selection = selection;
        state->owner = owner;
        // A selection without a route would be recorded as "-", so an unwanted callback for the
        // empty route would show in the list.
        state->on_select = [this](const OptRoute& route) { selected.push_back(route.value_or("-")); };
        state->registry.page = [](const std::string& route) { return box_piece(testing::Leaf{"page " + route}); };
        // True for "b" alone, which lets a test tell that the header flag is asked for per route.
        state->registry.flag = [](std::string_view route) { return route == "b"; };
        // Answers nothing for routes other than "c", which then take their title from the titles
        // list: "a" shows "A".
        state->registry.title = [this](std::string_view route) -> std::optional<PieceText> {
            if (route != "c") return std::nullopt;
            return PieceText::computed([this] { return c_title.get(); });
        };
    }
    // Untracked, so signals read during the switch do not subscribe a surrounding computation. An
    // empty route means no destination.
    void to(std::string_view route) {
        untrack([&] { nav_switch_route(*state, route); });
    }
    // Writes the field alone and converts no pages; nav_set_mode is the call that does the
    // conversion.
    void mode(SidebarMode m) { *state->mode->borrow_mut() = m; }
    // Puts a gate in front of every route but "c" and ends in stack mode. The gate stays closed
    // until a test sets gate->open, and a test that wants another mode must set it after this
    // call.
    void gate_in_stack_mode() {
        state->gate = signal(SharedNavGate(gate));
        state->gate_checks = true;
        state->gate_in_compact = true;
        state->gate_filter = SharedFn<bool(const OptRoute&)>([](const OptRoute& r) { return r != "c"; });
        mode(1);
    }
    // Names each page by its first label, in child order, which is the order of building and not
    // of showing. A page without labels gives an empty string.
    Strings pages() const {
        Strings out;
        for (const NodeId page : children(nav)) out.push_back(labels(page).empty() ? "" : labels(page).front());
        return out;
    }
    std::size_t back_count() const { return state->page_context.back_actions->borrow()->size(); }
    // std::get throws if a menu update is of another kind, so this also checks that the menu
    // received nothing but selections.
    std::vector<std::optional<std::uint32_t>> menu_selections() const {
        std::vector<std::optional<std::uint32_t>> out;
        for (const auto& u : updates_of<NavMenuUpdate>()) out.push_back(std::get<NavMenuUpdate::Select>(u.value).index);
        return out;
    }

    SharedNavStackState state;
    NodeId nav;
    NodeId menu;
    Signal<OptRoute> selection = signal(OptRoute());
    Signal<std::string> c_title = signal(std::string("C one"));
    // Shared with the state's gate signal, so opening it here after the wiring changes what the
    // switch sees.
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    Strings selected;
};

TEST_F(RouteSwitchTest, StackModeKeepsOnePageWithItsBackAction) {
    mode(1);
    to("a");
    EXPECT_EQ(pages(), Strings{"page a"});
    EXPECT_EQ(header_titles(), Strings{"A"});
    EXPECT_EQ(back_count(), 1u);
    // Row 1, because the section header is row 0.
    EXPECT_EQ(node(nav).number, 1);
    to("a");
    // Going to the route already shown makes no second callback.
    EXPECT_EQ(selected, Strings{"a"});

    to("b");
    EXPECT_EQ(pages(), Strings{"page b"});
    EXPECT_TRUE(std::get<NavNodeUpdate::Header>(nav_updates().back().value).flag);
    // The action of page "a" was replaced, not joined by another.
    EXPECT_EQ(back_count(), 1u);

    to("");
    EXPECT_TRUE(pages().empty());
    EXPECT_EQ(*state->current_route->borrow(), std::nullopt);
    EXPECT_EQ(back_count(), 0u);
    // -1 stands for no selected row.
    EXPECT_EQ(node(nav).number, -1);
    // Three selections for four switches: the repeated "a" sent none, and the empty route cleared
    // the menu.
    EXPECT_EQ(menu_selections(), (std::vector<std::optional<std::uint32_t>>{1, 2, std::nullopt}));

    to("elsewhere");  // no row carries it
    // Neither the empty route nor the unknown one reached on_select.
    EXPECT_EQ(selected, (Strings{"a", "b"}));
}

TEST_F(RouteSwitchTest, TabModesKeepAPagePerDestination) {
    mode(2);
    to("a");
    to("b");
    // Drops the updates recorded so far, so that the ones below belong to the return to "a".
    take_kinds();
    to("a");
    // Coming back builds nothing: both pages stay, in the order they were first visited.
    EXPECT_EQ(pages(), (Strings{"page a", "page b"}));
    ASSERT_EQ(nav_updates().size(), 1u);
    // The index counts pages, not rows: "a" is page 0 although it is row 1.
    EXPECT_EQ(std::get<NavNodeUpdate::ShowPage>(nav_updates().front().value).index, 0u);
    EXPECT_EQ(selected, (Strings{"a", "b", "a"}));
    EXPECT_EQ(back_count(), 0u);
    to("elsewhere");
    // An unknown route leaves the built pages alone and only clears the menu's selection.
    EXPECT_EQ(pages().size(), 2u);
    EXPECT_EQ(menu_selections().back(), std::nullopt);
}

TEST_F(RouteSwitchTest, AComputedTitleFollowsItsSignalOnlyWhileThePageLives) {
    mode(0);
    to("c");
    set(c_title, std::string("C two"));
    EXPECT_EQ(titles(), Strings{"C two"});
    to("a");
    set(c_title, std::string("C three"));
    // Leaving "c" ended its page and with it the title's subscription, so the second change adds
    // no update.
    EXPECT_EQ(titles(), Strings{"C two"});
}

TEST_F(RouteSwitchTest, AClosedGateHoldsTheDestinationBack) {
    gate_in_stack_mode();
    to("a");
    // The route, the row and the back action are set as for an open destination; only the page is
    // held back.
    EXPECT_TRUE(pages().empty());
    EXPECT_EQ(*state->current_route->borrow(), "a");
    EXPECT_EQ(node(nav).number, 1);
    EXPECT_TRUE(std::get<NavNodeUpdate::GateShown>(nav_updates().front().value).shown);
    EXPECT_EQ(back_count(), 1u);

    // An ungated destination takes the gate down again.
    to("c");
    EXPECT_EQ(pages(), Strings{"page c"});
    EXPECT_FALSE(*state->gate_shown->borrow());
    EXPECT_EQ(back_count(), 1u);
}

TEST_F(RouteSwitchTest, AnOpenGateAddsItsOwnBackAction) {
    gate_in_stack_mode();
    gate->open = true;
    to("a");
    EXPECT_EQ(pages(), Strings{"page a"});
    // One action for the page and one for the gate.
    EXPECT_EQ(back_count(), 2u);
    nav_back_run(*state->page_context.back_actions, 0);
    EXPECT_EQ(gate->backs, std::vector<std::uint8_t>{0});
}

// A flush inside the switch may run a driver turn; that turn may change the
// page list the switch looked at.
TEST_F(RouteSwitchTest, ATurnRunByShowingAPageMayChangeThePages) {
    mode(2);
    to("a");
    to("b");
    const NodeId other = mount(testing::Leaf{"other"});
    // Stays 0 if the handler never runs, so the 2 expected below also proves that the turn
    // happened inside the switch.
    std::size_t seen = 0;
    with_owner(owner, [&] {
        // The handler borrows the page list mutably, so the switch must not hold a borrow of its
        // own while a turn can run.
        tree_attach_event_handler(other, [&](const PieceEvent&) { seen = state->pages->borrow_mut()->size(); });
    });
    // Queued and not delivered here; the switch that follows has to run it.
    tree_queue_node_event(other.pack(), PieceEvent::Tap{});
    to("a");
    EXPECT_EQ(seen, 2u);
    EXPECT_EQ(*state->current_route->borrow(), "a");
}

TEST_F(RouteSwitchTest, ModeChangesConvertThePages) {
    const NavModeState modes{state, signal(SidebarMode{1})};
    mode(1);
    set(selection, OptRoute("b"));
    to("b");
    nav_set_mode(modes, 2);
    // The page already built keeps its place at the front, and the missing destinations follow in
    // row order. The header row gets no page.
    EXPECT_EQ(pages(), (Strings{"page b", "page a", "page c"}));
    EXPECT_EQ(std::get<NavNodeUpdate::ShowPage>(nav_updates().back().value).index, 0u);
    EXPECT_EQ(modes.mode_signal.get_untracked(), 2);

    nav_set_mode(modes, 0);  // the current page stays, with one back action
    EXPECT_EQ(pages(), Strings{"page b"});
    EXPECT_EQ(back_count(), 1u);
    EXPECT_TRUE(*state->page_context.isolated->borrow());

    nav_set_mode(modes, 2);
    to("");
    nav_set_mode(modes, 0);  // nothing current: every page goes
    EXPECT_TRUE(pages().empty());
    EXPECT_EQ(back_count(), 0u);
}

TEST_F(RouteSwitchTest, ModeChangesChooseAFirstSelectionUnlessStackWithoutGateChecks) {
    const NavModeState modes{state, signal(SidebarMode{0})};
    nav_set_mode(modes, 1);
    // No first route is chosen here, since stack mode without gate checks may rest on the menu
    // alone.
    EXPECT_EQ(selection.get_untracked(), std::nullopt);
    *state->routes->borrow_mut() = {"a", "b"};
    set(selection, OptRoute(""));
    nav_set_mode(modes, 0);
    // An empty selected route counts as none, so the first route replaces it.
    EXPECT_EQ(selection.get_untracked(), "a");
}

TEST_F(RouteSwitchTest, EnteringStackModeBehindAClosedGateDropsThePage) {
    const NavModeState modes{state, signal(SidebarMode{0})};
    gate_in_stack_mode();
    // Back to split mode, where the closed gate does not hold "a" and its page is built.
    mode(0);
    set(selection, OptRoute("a"));
    to("a");
    EXPECT_EQ(pages(), Strings{"page a"});
    nav_set_mode(modes, 1);
    EXPECT_TRUE(pages().empty());
    EXPECT_EQ(back_count(), 1u);
    EXPECT_TRUE(*state->gate_shown->borrow());
}

TEST_F(RouteSwitchTest, PiecesInsideAPageSeeWhichDestinationTheyBuildFor) {
    struct Reader {
        std::vector<std::optional<std::string>>* seen;
        NodeId build(NodeId parent) && {
            const SharedNavPageRecord record = nav_page_record_current();
            seen->push_back(record ? std::optional(record->route) : std::nullopt);
            // Writes through the record, to show below that it reaches the fixture's own selection
            // signal.
            if (record) record->selection.set(std::string("read"));
            return render_piece(testing::Leaf{"reader"}, parent);
        }
    };
    std::vector<std::optional<std::string>> seen;
    state->registry.page = [&seen](const std::string&) { return box_piece(Reader{&seen}); };
    to("a");
    mode(2);
    to("b");
    // One build per destination; changing the mode field between the two rebuilds nothing.
    EXPECT_EQ(seen, (std::vector<std::optional<std::string>>{"a", "b"}));
    EXPECT_EQ(selection.get_untracked(), "read") << "the record carries the sidebar's selection";
    EXPECT_EQ(nav_page_record_current(), nullptr) << "nothing is left behind after a build";
}

}  // namespace
}  // namespace route_switch_test
}  // namespace vuro::pieces
