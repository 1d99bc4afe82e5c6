// The sidebar's back interception, row taps, item views and the visible-row walk.
#include "vuro/pieces/navigation/nav_view_handlers.hpp"
#include "nav_fixture.hpp"
#include "vuro/core/image_props.hpp"
#include "vuro/pieces/navigation/nav_element_ids.hpp"
#include "vuro/pieces/navigation/nav_item_views.hpp"

namespace vuro::pieces {
namespace nav_view_handlers_test {
namespace {

// The gate reports itself active and open on each call, so whether it hears a back press is left
// to the sidebar's handler alone.
struct CountingGate final : NavGate {
    bool gate_active() override { return true; }
    bool gate_open() override { return true; }
    void gate_back(std::uint8_t) override { ++backs; }
    int backs = 0;
};

class NavViewHandlersTest : public testing::NavTest {};

TEST_F(NavViewHandlersTest, TheSidebarInterceptsBackOnlyAtItsFirstPageWithTheGuardRaised) {
    struct Case {
        const char* name;
        bool guard;
        std::size_t actions;
        // This byte travels in the dismiss request. With 1 the request runs a back action even
        // though the guard is up and only one page is open.
        std::uint8_t flag;
        bool to_gate;
    };
    const std::vector<Case> cases = {
        {"guarded, one page", true, 1, 0, true},   {"guarded, no page", true, 0, 0, true},
        {"guarded, two pages", true, 2, 0, false}, {"native back", true, 1, 1, false},
        {"guard down", false, 1, 0, false},
    };
    for (const Case& c : cases) {
        const auto gate = std::make_shared<CountingGate>();
        const auto actions = std::make_shared<RefCell<std::vector<BackAction>>>();
        int ran = 0;
        // Every action bumps the same counter, so a count of 1 with two actions installed shows
        // that a single back press runs one of them and not both.
        for (std::size_t i = 0; i < c.actions; ++i) actions->borrow_mut()->push_back([&](std::uint8_t) { ++ran; });
        const NodeId nav = mount(testing::Leaf{});
        with_owner(owner, [&] {
            nav_sidebar_events_install(nav, actions, std::make_shared<RefCell<bool>>(c.guard),
                                       signal(SharedNavGate(gate)));
        });
        post(nav, PieceEvent::DismissRequest{c.flag});
        EXPECT_EQ(gate->backs, c.to_gate ? 1 : 0) << c.name;
        // A back press goes to the gate or to an action, not to both. With two pages the gate
        // stays at 0 and one action runs; with no page the gate gets 1 and nothing runs.
        EXPECT_EQ(ran, !c.to_gate && c.actions > 0 ? 1 : 0) << c.name;
    }
}

TEST_F(NavViewHandlersTest, ATapOnAHeaderCellPublishesTheEmptyPathWithItsTitle) {
    std::vector<std::pair<std::string, std::string>> published;
    app_nav_set_path_listener([&](std::string_view path, std::optional<std::string_view> label) {
        published.emplace_back(std::string(path), std::string(label.value_or("-")));
    });
    // The selection starts at "a" so that the header tap has something to clear.
    const auto selection = signal(std::optional<std::string>("a"));
    // The header is given a title but no id. The tap turns that into an empty path and an empty
    // selection, while the title still goes out as the label.
    ListRow<std::string> header;
    header.title = "Tabs";
    const auto row = signal(std::optional<ListRow<std::string>>(header));
    const NodeId cell = mount(testing::Leaf{});
    with_owner(owner, [&] { nav_row_tap_install<std::string>(cell, row, selection); });
    // This publish has no label, which the listener records as "-". If the tap published nothing,
    // the last entry could not match the header's pair.
    app_nav_publish_path("a", std::nullopt);
    post(cell, PieceEvent::Tap{});
    EXPECT_EQ(published.back(), (std::pair<std::string, std::string>{"", "Tabs"}));
    EXPECT_EQ(selection.get_untracked(), std::nullopt);

    ListRow<std::string> item;
    item.id = "b";
    item.title = "B";
    set(row, std::optional<ListRow<std::string>>(item));
    // The handler was installed once, before this row existed. It has to read the row signal at
    // the time of the tap, because a row captured at installation would publish the header again.
    post(cell, PieceEvent::Tap{});
    EXPECT_EQ(published.back(), (std::pair<std::string, std::string>{"b", "B"}));
    EXPECT_EQ(selection.get_untracked(), "b");
}

TEST_F(NavViewHandlersTest, ARowsElementIdFollowsItsKey) {
    ListRow<std::string> item;
    item.key = "item:a b";
    const auto row = signal(std::optional<ListRow<std::string>>(item));
    const NodeId cell = mount(testing::Leaf{});
    with_owner(owner, [&] { nav_row_keyed_id_bind<std::string>(cell, row); });
    // The colon and the space inside the key are percent-encoded as %3A and %20. The colon after
    // the "sidebar" prefix stays as it is, so it remains the one raw colon in the id.
    EXPECT_EQ(node(cell).element_id, "sidebar:item%3Aa%20b");
    item.key = "item:c";
    set(row, std::optional<ListRow<std::string>>(item));
    // The binding is not installed again, so the new id comes from the change of the row signal
    // alone.
    EXPECT_EQ(node(cell).element_id, "sidebar:item%3Ac");
}

TEST_F(NavViewHandlersTest, ADestinationsTitleIsItsOwnThenItsDeclaredOneThenItsRoute) {
    NavRoutePages pages;
    // Only one route has a declared title. Any other route gets nullopt, which sends the lookup on
    // to the route text itself.
    pages.title = [](std::string_view route) -> std::optional<PieceText> {
        if (route == "declared") return PieceText("Declared");
        return std::nullopt;
    };
    EXPECT_EQ(nav_route_view_title(PieceText("Own"), pages, "declared"), "Own");
    EXPECT_EQ(nav_route_view_title(std::nullopt, pages, "declared"), "Declared");
    EXPECT_EQ(nav_route_view_title(std::nullopt, pages, "plain"), "plain");
    const NodeId box = mount(nav_view_fixed_box()());
    lay_out(800, 600);
    // The box keeps its width of 20 although the root is laid out 800 wide.
    EXPECT_EQ(frame(box).width, 20);
}

TEST_F(NavViewHandlersTest, IconsFollowTheirNameAndSlotsShowTheirLatestContent) {
    const auto name = signal(std::string("star"));
    with_owner(owner, [&] { return build_nav_icon(name, root); });
    // Building the icon may already have sent image updates, so the rename is measured against
    // this count and must add exactly one.
    const std::size_t before = updates_of<ImageUpdate>().size();
    set(name, std::string("moon"));
    const std::vector<ImageUpdate> updates = updates_of<ImageUpdate>();
    ASSERT_EQ(updates.size(), before + 1);
    // The update holds one of several alternatives. The pointer is null for any other than a
    // source, which the assertion catches before it is dereferenced.
    const auto* source = std::get_if<ImageUpdate::Source>(&updates.back().value);
    ASSERT_TRUE(source);
    EXPECT_EQ(std::get<ImageSource::Named>(source->source.value).name, "moon");

    const ContentCell cell = std::make_shared<RefCell<std::optional<SharedFn<BoxedPiece()>>>>();
    // Each call builds another view under the root but passes the same cell, so the second call
    // replaces the content the first one stored.
    auto slot = [&](std::string text) {
        return with_owner(owner, [&] {
            return build_nav_replaced_content(
                cell, [text] { return box_piece(testing::Leaf{text}); }, root);
        });
    };
    EXPECT_EQ(labels(slot("one")), std::vector<std::string>{"one"});
    EXPECT_EQ(labels(slot("two")), std::vector<std::string>{"two"});
    // The function is copied out of the cell, so the borrow ends with this statement and is not
    // held while the content is built.
    const SharedFn<BoxedPiece()> held = **cell->borrow();
    EXPECT_EQ(labels(mount(held())), std::vector<std::string>{"two"}) << "the cell holds the latest content";
}

// The roots are filed under nullopt. A parent without an entry counts zero children, but asking
// for its child throws, and the index itself is unchecked, so a walk must stay below child_count.
struct TreeStore {
    std::map<std::optional<std::uint64_t>, std::vector<std::uint64_t>> children;
    std::size_t child_count(std::optional<std::uint64_t> parent) const {
        const auto it = children.find(parent);
        return it == children.end() ? 0 : it->second.size();
    }
    std::uint64_t child_at(std::optional<std::uint64_t> parent, std::size_t at) const {
        return children.at(parent)[at];
    }
};

TEST(TreeFlattenRows, ExpandedChildrenFollowTheirParentOneLevelDeeper) {
    // The tree is 1 > 3 > 5 next to 2 > 4, with 1 and 2 as roots.
    const TreeStore store{{{std::nullopt, {1, 2}}, {1, {3}}, {2, {4}}, {3, {5}}}};
    std::vector<std::pair<std::uint64_t, std::uint16_t>> rows;
    tree_flatten_rows(
        store, [](std::uint64_t key) { return key != 2; }, std::nullopt, 0, rows);
    // Key 2 is collapsed, so it is listed itself but its child 4 is not. The branch under 1 is
    // finished, down to 5 at depth 2, before 2 follows at depth 0.
    EXPECT_EQ(rows, (std::vector<std::pair<std::uint64_t, std::uint16_t>>{{1, 0}, {3, 1}, {5, 2}, {2, 0}}));
    rows.clear();
    // The walk starts below key 5, which has no entry in the store, so nothing is added even with
    // every key expanded.
    tree_flatten_rows(
        store, [](std::uint64_t) { return true; }, 5, 0, rows);
    EXPECT_TRUE(rows.empty());
}

}  // namespace
}  // namespace nav_view_handlers_test
}  // namespace vuro::pieces
