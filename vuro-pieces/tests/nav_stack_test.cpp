// Navigation stacks: pages follow the route list, back steps, saved routes,
// and stacks that join the navigation they are built in.
#include "vuro/pieces/navigation/nav_stack.hpp"
#include "nav_fixture.hpp"
#include "vuro/pieces/navigation/nav_scope.hpp"

namespace vuro::pieces {
namespace nav_stack_test {
namespace {

using Routes = std::vector<std::string>;

// A leaf that remembers the toolbar scope it was built in.
struct ScopeProbe {
    // Serves both as the label the page shows and as the key its handle is stored under.
    std::string text;
    // Points at the fixture's map and does not own it, so the map has to outlive the probe's
    // build.
    std::map<std::string, ScopeHandle>* handles;
    // The handle is fetched during the build, because it describes the scope in force at that
    // moment. A later call would describe another scope.
    NodeId build(NodeId parent) && {
        (*handles)[text] = app_toolbar_scope_handle();
        return testing::Leaf{text}.build(parent);
    }
};

class NavStackTest : public testing::NavTest {
protected:
    // Each route becomes a page whose label is the route itself, so the labels read from the tree
    // can be compared directly with the route list.
    NavStackPiece stack(Signal<Routes> routes, std::string root = "root") {
        NavStackPiece piece;
        piece.title = "Settings";
        piece.routes = routes;
        piece.root = box_piece(testing::Leaf{std::move(root)});
        piece.page_builder = [this](const std::string& route) { return box_piece(ScopeProbe{route, &handles}); };
        return piece;
    }
    // The label of each page of the nav node, the root page first.
    std::vector<std::string> pages(NodeId nav) const {
        std::vector<std::string> out;
        for (const NodeId page : children(nav)) {
            EXPECT_EQ(kind(page), "vuro.nav_page");
            const auto texts = labels(page);
            // Takes the first label alone and gives an empty string for a page without any, so the
            // result has one entry per page and positions match the node's children.
            out.push_back(texts.empty() ? "" : texts.front());
        }
        return out;
    }
    std::map<std::string, ScopeHandle> handles;
};

TEST_F(NavStackTest, PagesFollowTheRouteListAndShareTheCommonPrefix) {
    const auto routes = signal(Routes{});
    const NodeId nav = mount(stack(routes));
    ASSERT_EQ(kind(nav), "vuro.nav");
    EXPECT_EQ(pages(nav), Routes{"root"});
    take_kinds();

    set(routes, Routes{"a", "b"});
    EXPECT_EQ(pages(nav), (Routes{"root", "a", "b"}));
    EXPECT_EQ(header_titles(), (Routes{"a", "b"}));
    ASSERT_TRUE(handles["a"] && handles["b"]);
    // Both pages stay mounted, but "a" is covered by "b", so only the top page's toolbar items may
    // show.
    EXPECT_FALSE(handles["a"]());
    EXPECT_TRUE(handles["b"]());
    // Remembered so that the next change can prove the shared prefix is kept: the lists a, b and
    // a, c have "a" in common, and its page must be the same node, not a rebuilt one.
    const NodeId page_a = children(nav)[1];
    take_kinds();

    set(routes, Routes{"a", "c"});
    EXPECT_EQ(pages(nav), (Routes{"root", "a", "c"}));
    EXPECT_EQ(children(nav)[1], page_a);
    EXPECT_EQ(take_kinds(), (std::vector<std::size_t>{1, 0, 2}));  // popped b, pushed c, titled c

    set(routes, Routes{"a", "c"});
    // Setting an equal list changes no page and sends no message.
    EXPECT_TRUE(take_kinds().empty());

    set(routes, Routes{});
    EXPECT_EQ(pages(nav), Routes{"root"});
    // One message for each of the two pages that leave. No title message follows when the root
    // page is uncovered.
    EXPECT_EQ(take_kinds(), (std::vector<std::size_t>{1, 1}));
}

TEST_F(NavStackTest, BackEventsPopThroughTheInterceptorOrAfterThePlatform) {
    const auto routes = signal(Routes{"a", "b"});
    auto piece = stack(routes);
    SharedFn<void()> held_pop;
    bool intercept = true;
    // The interceptor receives the pop as a callable it may keep. Returning true holds the step
    // back until someone calls it; returning false lets it go ahead.
    piece.back_interceptor = BackInterceptor([&](SharedFn<void()> pop) {
        held_pop = pop;
        return intercept;
    });
    const NodeId nav = mount(std::move(piece));
    EXPECT_EQ(pages(nav), (Routes{"root", "a", "b"}));
    take_kinds();

    post(nav, PieceEvent::DismissRequest{0});
    reactive_drain();
    // The interceptor took the step, so the routes are unchanged until held_pop runs.
    EXPECT_EQ(routes.get_untracked(), (Routes{"a", "b"}));
    held_pop();
    reactive_drain();
    EXPECT_EQ(routes.get_untracked(), Routes{"a"});
    EXPECT_EQ(take_kinds(), (std::vector<std::size_t>{1, 2}));  // popped, then titled "a"

    // The platform already left the page: no PagePopped for it, but for the next one.
    post(nav, PieceEvent::DismissRequest{1});
    reactive_drain();
    // The page goes although intercept is still true: once the platform has left it, the route
    // list has to follow and there is nothing left to hold back.
    EXPECT_EQ(pages(nav), Routes{"root"});
    EXPECT_EQ(take_kinds(), (std::vector<std::size_t>{3}));  // only the pending flag cleared
    set(routes, Routes{"x"});
    take_kinds();
    intercept = false;
    post(nav, PieceEvent::DismissRequest{0});
    reactive_drain();
    EXPECT_EQ(take_kinds(), (std::vector<std::size_t>{1, 3}));  // popped, and the pending flag cleared

    // At the root nothing goes back.
    post(nav, PieceEvent::DismissRequest{0});
    EXPECT_FALSE(app_nav_back());
}

TEST_F(NavStackTest, DeepLinksReachTheStackShowingTheirFirstSegment) {
    const auto outer_routes = signal(Routes{"section"});
    const auto inner_routes = signal(Routes{});
    auto outer = stack(outer_routes);
    outer.page_builder = [this, inner_routes](const std::string&) {
        auto inner = stack(inner_routes, "inner root");
        inner.accepts = SharedFn<bool(std::string_view)>([](std::string_view s) { return s != "bad"; });
        return box_piece(std::move(inner));
    };
    mount(std::move(outer));
    // The outer stack already shows "section", so the rest of the path goes to the inner stack. It
    // accepts "general" and refuses "bad", keeps the part before the refusal, and the call still
    // counts as handled.
    EXPECT_TRUE(app_nav_open_path("section/general/bad"));
    EXPECT_EQ(inner_routes.get_untracked(), Routes{"general"});
    EXPECT_EQ(app_nav_current_path(), "section/general");

    EXPECT_FALSE(app_nav_open_path("other"));  // only the empty path goes to a root
    EXPECT_TRUE(app_nav_back());               // the inner stack first
    // The inner stack gave up "general" while the outer one kept "section", so the empty path
    // below still has a page to clear.
    EXPECT_TRUE(inner_routes.get_untracked().empty());
    EXPECT_TRUE(app_nav_open_path(""));
    EXPECT_TRUE(outer_routes.get_untracked().empty());
    EXPECT_FALSE(app_nav_back());
}

TEST_F(NavStackTest, RoutesAreSavedEncodedAndRestored) {
    const auto store = std::make_shared<testing::MemoryNavStore>();
    app_nav_state_store_install(store);
    const auto first = signal(Routes{});
    auto piece = stack(first);
    piece.state_key = "settings";
    mount(std::move(piece));
    // Mounting already writes the current list, and an empty list is saved as an empty string.
    EXPECT_EQ(store->values["settings"], "");
    set(first, Routes{"a/b", "c"});
    // A slash inside a route is written as %2F because a plain slash separates the routes.
    // Unescaped, the text would read as the three routes a, b and c.
    EXPECT_EQ(store->values["settings"], "a%2Fb/c");

    const auto second = signal(Routes{});
    auto again = stack(second);
    again.state_key = "settings";
    mount(std::move(again));
    // The signal began empty, so these routes came from the store. The encoded slash returns as
    // part of the first route.
    EXPECT_EQ(second.get_untracked(), (Routes{"a/b", "c"}));

    // A refused segment restores nothing.
    const auto third = signal(Routes{});
    auto picky = stack(third);
    picky.state_key = "settings";
    // Only the second saved route is refused, yet the first is not restored either. A saved list
    // is taken whole or not at all, unlike a deep link, which keeps its accepted beginning.
    picky.accepts = SharedFn<bool(std::string_view)>([](std::string_view s) { return s != "c"; });
    mount(std::move(picky));
    EXPECT_TRUE(third.get_untracked().empty());
}

TEST_F(NavStackTest, AStackInsideAPageJoinsTheEnclosingNavigation) {
    const auto outer_routes = signal(Routes{});
    const auto inner_routes = signal(Routes{});
    auto outer = stack(outer_routes);
    outer.page_builder = [this, inner_routes](const std::string&) {
        auto inner = stack(inner_routes, "inner root");
        return box_piece(std::move(inner));
    };
    const NodeId nav = mount(std::move(outer));
    set(outer_routes, Routes{"section"});
    // The inner stack makes no navigation node of its own. Its root takes the place of the outer
    // route's page, directly under the outer node.
    EXPECT_EQ(pages(nav), (Routes{"root", "inner root"}));

    set(inner_routes, Routes{"detail"});
    // The inner route's page is a sibling after the inner root and not nested in it, so both
    // stacks put their pages in one list and each must remove no more than its own.
    EXPECT_EQ(pages(nav), (Routes{"root", "inner root", "detail"}));
    EXPECT_EQ(titles().back(), "detail");

    // The outer page goes: the inner stack takes exactly its own page with it.
    take_kinds();
    set(outer_routes, Routes{});
    EXPECT_EQ(pages(nav), Routes{"root"});
    // Two pops, for "detail" and for the page holding the inner root. The outer root page stays.
    EXPECT_EQ(take_kinds(), (std::vector<std::size_t>{1, 1}));
}

TEST_F(NavStackTest, AnIsolatedNavigationKeepsInnerStacksApart) {
    NavContext isolated;
    // A valid node is given on purpose: joining would be possible, so the isolated flag alone
    // decides the outcome.
    isolated.nav_node = root;
    *isolated.isolated->borrow_mut() = true;
    const auto routes = signal(Routes{});
    // The mount has to run inside this call, as a stack looks up its surroundings in the current
    // context while it is built.
    const NodeId nav = nav_build_with_context(isolated, [&] { return mount(stack(routes)); });
    EXPECT_EQ(kind(nav), "vuro.nav");
}

}  // namespace
}  // namespace nav_stack_test
}  // namespace vuro::pieces
