// Handler bodies of the canvas, the drawn menus and the navigation pages.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "pieces_fixture.hpp"
#include "vuro/pieces/basic/canvas_handlers.hpp"
#include "vuro/pieces/basic/menu_handlers.hpp"
#include "vuro/pieces/navigation/navigation_handlers.hpp"

namespace vuro::pieces {
namespace piece_handlers_test {
namespace {

using testing::PiecesTest;

// A childless canvas node without props. Tests that need just some node to post events to mount it
// as well.
struct Canvas {
    NodeId build(NodeId parent) && { return app_mount_leaf_node(parent, "vuro.canvas", AnyBox(), {}, 0); }
};

// Points on the edge count as hits. A rectangle without positive width and height contains no
// point, which is what the case with the oversized inset relies on.
bool inside(double x, double y, const Rect& r) {
    return x >= r.x && x <= r.x + r.width && y >= r.y && y <= r.y + r.height && r.width > 0 && r.height > 0;
}

class PieceHandlersTest : public PiecesTest {
protected:
    void post(NodeId node, PieceEvent event) { tree_post_node_event(node.pack(), std::move(event)); }
};

TEST_F(PieceHandlersTest, CanvasTapHitsTheShapeWhereItIsDrawn) {
    // The size must be known before the layout below, since taps are compared with the frame that
    // layout produces.
    fake->kind_sizes["vuro.canvas"] = {100, 100};
    struct Case {
        const char* name;
        double rotation, scale, inset;
        double x, y;
        bool hit;
    };
    // A bar 50 wide and 10 high across the middle of a 100 by 100 canvas.
    const Case cases[] = {
        {"upright bar, point above it", 0, 1, 0, 50, 30, false},
        {"bar turned upright, same point", 90, 1, 0, 50, 30, true},
        {"scale 0 keeps the point unmapped", 90, 0, 0, 50, 30, false},
        {"scale 0, point on the bar", 0, 0, 0, 50, 50, true},
        {"doubled bar reaches further", 0, 2, 0, 20, 50, true},
        {"inset larger than half draws nothing", 0, 1, 60, 50, 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int taps = 0;
        const NodeId canvas = mount(Canvas{});
        lay_out(800, 600);
        // The rectangle is given in fractions of the canvas, so 0.25 and 0.5 become a left edge at
        // 25 and a width of 50. A quarter turn about the centre takes the point (50, 30) to x 30
        // or 70 at y 50, both on the bar. At scale 2 the point x 20 lies 30 from the centre, which
        // halves to 15 and lands at x 35.
        ShapePlacement placement{Rect{0.25, 0.45, 0.5, 0.1}, c.inset, c.rotation, c.scale, 0.0, 0.0};
        with_owner(owner, [&] { install_canvas_tap(canvas, placement, inside, [&] { ++taps; }); });
        post(canvas, PieceEvent::Tap{c.x, c.y});
        EXPECT_EQ(taps, c.hit ? 1 : 0);
        tree_remove_node(canvas);
    }
}

TEST_F(PieceHandlersTest, CanvasTapBeforeAnyLayoutIsIgnored) {
    int taps = 0;
    const NodeId canvas = mount(Canvas{});
    with_owner(owner, [&] {
        // The hit test accepts every point, so the absence of a layout is the only thing that can
        // stop this tap.
        install_canvas_tap(
            canvas, {}, [](double, double, const Rect&) { return true; }, [&] { ++taps; });
    });
    post(canvas, PieceEvent::Tap{1, 1});
    EXPECT_EQ(taps, 0);
}

TEST_F(PieceHandlersTest, ContextMenuRequestOpensOnlyAMenuWithItems) {
    const NodeId node = mount(Canvas{});
    auto cell = std::make_shared<RefCell<MenuCell>>();
    std::vector<MenuItem> offered;
    const auto [shown, popup] = with_owner(owner, [] {
        return std::pair{signal_new(false), signal_new(std::optional<std::string>())};
    });
    with_owner(owner, [&] {
        // The provider refers to the list itself and is asked at each request, so items added
        // later are seen without installing the handler again.
        install_context_menu_request(
            node, [&](double, double) { return offered; }, cell, shown, popup);
    });
    post(node, PieceEvent::ContextMenuRequest{1, 2, 30, 40});
    // An empty list leaves both signals untouched, so no empty menu is opened.
    EXPECT_FALSE(shown.get_untracked());
    EXPECT_EQ(popup.get_untracked(), std::nullopt);

    // A lone separator already counts as an item and is enough to open the menu.
    offered.push_back(MenuItem{MenuItem::Separator{}});
    post(node, PieceEvent::ContextMenuRequest{1, 2, 30, 40});
    EXPECT_EQ(cell->borrow()->items.size(), 1u);
    EXPECT_EQ(cell->borrow()->second_x, 30);
    EXPECT_TRUE(shown.get_untracked());
    EXPECT_EQ(popup.get_untracked(), "menu");
}

TEST_F(PieceHandlersTest, PageResizeAsksForLayoutOnlyWhenTheSizeChanged) {
    const NodeId page = mount(Canvas{});
    // Shared with the handler, which needs the last size of each page to tell a real change from a
    // repeated report.
    auto sizes = std::make_shared<RefCell<std::unordered_map<NodeId, Size>>>();
    with_owner(owner, [&] { install_page_resize(page, sizes); });
    const auto marked_after = [&](double width) {
        // The layout comes first to settle any measuring still due, so a mark found afterwards was
        // set by the resize event.
        lay_out(800, 600);
        post(page, PieceEvent::Resized{width, 10});
        return node(page).needs_measure;
    };
    EXPECT_TRUE(marked_after(50));
    EXPECT_FALSE(marked_after(50));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(marked_after(nan));
    // NaN is not equal to itself, so the same NaN width counts as a change every time and the page
    // is marked again.
    EXPECT_TRUE(marked_after(nan));
}

TEST_F(PieceHandlersTest, CoverDismissRespectsShieldsAndACloseClearsTheContentOnce) {
    const NodeId cover = mount(Canvas{});
    const OwnerKey page_owner = with_owner(owner, [] { return reactive_owner_new(); });
    int cleanups = 0;
    // Counts how often the page's owner is disposed, which is how the test notices a content
    // cleared twice.
    on_cleanup(page_owner, [&] { ++cleanups; });
    with_owner(page_owner, [&] { render_piece(Canvas{}, cover); });
    // The state describes a cover that is already open: the route and the stored content both name
    // "settings", and shown is true.
    CoverState state{std::make_shared<RefCell<std::optional<Size>>>(),
                     with_owner(owner, [] { return signal_new(std::optional<std::string>("settings")); }),
                     std::make_shared<bool>(true),
                     std::make_shared<RefCell<CoverContent>>(CoverContent{"settings", page_owner})};
    with_owner(owner, [&] { install_cover_events(cover, state); });

    // An input shield keeps the cover up.
    tree_core_state().shields.borrow_mut()->push_back(cover);
    post(cover, PieceEvent::DismissRequest{});
    EXPECT_EQ(state.route.get_untracked(), "settings");
    tree_core_state().shields.borrow_mut()->clear();
    post(cover, PieceEvent::DismissRequest{});
    EXPECT_EQ(state.route.get_untracked(), std::nullopt);

    post(cover, PieceEvent::CoverClosed{});
    // The second close finds the content already gone. It must not dispose the owner again, so the
    // cleanup count stays at 1.
    post(cover, PieceEvent::CoverClosed{});
    EXPECT_TRUE(children(cover).empty());
    EXPECT_EQ(cleanups, 1);
    EXPECT_FALSE(*state.shown);
}

TEST_F(PieceHandlersTest, SidebarInputsReachTheCallbacksTheirSignalsHoldNow) {
    const NodeId sidebar = mount(Canvas{});
    std::vector<std::string> seen;
    SidebarInputs inputs;
    inputs.on_input = [&](std::string_view text) { seen.push_back("input " + std::string(text)); };
    with_owner(owner, [&] {
        // The signal starts with an empty function, so the first value event has nothing to call
        // and must pass without effect.
        inputs.on_value = signal_new(SharedFn<void(std::uint64_t)>());
        inputs.on_text = signal_new(SharedFn<void(std::string_view)>(
            [&](std::string_view text) { seen.push_back("text " + std::string(text)); }));
        install_sidebar_inputs(sidebar, inputs);
    });
    post(sidebar, PieceEvent::SidebarValue{7});  // no callback yet
    // The callback is set after installation. It is reached because the handler looks in the
    // signal when the event arrives, so only the second 7 appears in the list.
    inputs.on_value.set([&](std::uint64_t value) { seen.push_back("value " + std::to_string(value)); });
    post(sidebar, PieceEvent::SidebarValue{7});
    post(sidebar, PieceEvent::SidebarText{"find"});
    post(sidebar, PieceEvent::SidebarInput{"typed"});
    EXPECT_EQ(seen, (std::vector<std::string>{"value 7", "text find", "input typed"}));
}

}  // namespace
}  // namespace piece_handlers_test
}  // namespace vuro::pieces
