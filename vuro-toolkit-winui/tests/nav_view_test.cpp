// Navigation views over the recording native layer: pages pushed and removed
// in stacked, paged and single-page views, nav menus routed to the view
// made before them or shown as a nav list, and release forgetting it all.
#include <string>
#include <vector>

#include "toolkit_fixture.hpp"
#include "vuro/core/nav_records.hpp"
#include "vuro/core/piece_props.hpp"
#include "vuro/pieces/navigation/nav_page.hpp"
#include "vuro/testing/support.hpp"
#include "vuro/toolkit/element_factory.hpp"
#include "vuro/toolkit/element_operations.hpp"
#include "vuro/toolkit/list_binding.hpp"
#include "vuro/toolkit/native_props.hpp"
#include "vuro/toolkit/nav_records.hpp"
#include "vuro/toolkit/props_updates.hpp"
#include "vuro/xaml/fake_controls.hpp"
#include "vuro/xaml/xaml.h"

namespace vuro::testing {
namespace nav_view_test {
namespace {

// Shared by the views that make_nav builds, so two of them alive at once answer to the same node;
// the last test depends on that.
constexpr PackedNode kNav = 10;

class NavView : public ToolkitTest {
protected:
    // A plain or tabbed view made here waits to take the next menu created, and a plain one also
    // takes a list. The order in which a test creates its elements therefore decides where they
    // end up.
    VuroXamlHandle make_nav(NativeNavProps props) {
        return tk_create_element("vuro.nav", AnyBox(std::move(props)), kNav);
    }
    VuroXamlHandle make_page(PackedNode node) { return tk_create_element("vuro.nav_page", AnyBox(), node); }
    static bool visible(VuroXamlHandle h) { return xaml::fake::element(h).visible; }
    static std::string prop(VuroXamlHandle h, std::string_view key) { return xaml::fake::control_prop(h, key); }
    static std::vector<int> host_children(VuroXamlHandle nav) {
        std::vector<int> ids;
        for (int id : xaml::fake::element_by_id(std::stoi(prop(nav, "content_host"))).children) ids.push_back(id);
        return ids;
    }
};

TEST_F(NavView, StackedPagesShowTheTopWithBackAndTitle) {
    NativeNavProps props;
    props.stacked = 1;
    VuroXamlHandle nav = make_nav(props);
    VuroXamlHandle pages[3] = {make_page(21), make_page(22), make_page(23)};

    tk_attach_child(nav, pages[0], 0);
    // The title stays with the page on top when it is set, here node 21. That is why the header
    // goes empty under the later pages and reads "First" again once they are removed.
    tk_nav_set_title(nav, "First");
    tk_nav_show_top(nav);
    EXPECT_TRUE(visible(pages[0]));
    EXPECT_EQ(prop(nav, "back_enabled"), "0");
    EXPECT_EQ(prop(nav, "header"), "First");

    // No tk_nav_show_top call follows these two: attaching a page to a stack already hides the
    // ones below and refreshes the back property and header.
    tk_attach_child(nav, pages[1], 1);
    tk_attach_child(nav, pages[2], 2);
    EXPECT_FALSE(visible(pages[0]));
    EXPECT_FALSE(visible(pages[1]));
    EXPECT_TRUE(visible(pages[2]));
    EXPECT_EQ(prop(nav, "back_enabled"), "1");
    EXPECT_EQ(prop(nav, "header"), "") << "a page without a title clears the header";
    EXPECT_EQ(tk_nav_page_nodes(nav, 0), (std::vector<PackedNode>{21, 22, 23}));

    // Removing from the middle closes the gap; removing the top shows the one below.
    tk_detach_child(nav, pages[1]);
    EXPECT_EQ(tk_nav_page_nodes(nav, 0), (std::vector<PackedNode>{21, 23}));
    tk_detach_child(nav, pages[2]);
    EXPECT_TRUE(visible(pages[0]));
    EXPECT_EQ(prop(nav, "back_enabled"), "0");
    EXPECT_EQ(prop(nav, "header"), "First");
    // A detached page is also unhooked from its native parent, which the fake layer reports as id
    // 0.
    EXPECT_EQ(xaml::fake::element(pages[2]).parent, 0);
}

TEST_F(NavView, ThePiecesStackRecordMakesAStackedViewWithoutAPane) {
    // A NavNodeProps with its defaults builds a stack, so it needs neither the stacked flag of
    // NativeNavProps nor an explicit call to show the top page.
    VuroXamlHandle nav = tk_create_element("vuro.nav", AnyBox(NavNodeProps{}), kNav);
    VuroXamlHandle pages[2] = {make_page(21), make_page(22)};
    tk_attach_child(nav, pages[0], 0);
    tk_attach_child(nav, pages[1], 1);
    EXPECT_FALSE(visible(pages[0]));
    EXPECT_TRUE(visible(pages[1]));
    EXPECT_EQ(prop(nav, "back_enabled"), "1");
    EXPECT_EQ(tk_nav_page_nodes(nav, 0), (std::vector<PackedNode>{21, 22}));

    NavNodeProps split;
    // Mode 0 turns the same record into something without a content host, so the property reads as
    // an empty string.
    split.effective_mode = 0;
    EXPECT_EQ(prop(tk_create_element("vuro.nav", AnyBox(split), kNav + 1), "content_host"), "")
        << "a sidebar's record is not shown as a stack";
}

TEST_F(NavView, ReleasingAViewReleasesItsContentHost) {
    // The baseline is taken before any view exists. Both kinds of record must bring the count back
    // to it, and a content host left behind would show as one handle too many.
    const std::size_t before = xaml::fake::live_handles();
    NativeNavProps stacked;
    stacked.stacked = 1;
    for (const AnyBox& props : {AnyBox(stacked), AnyBox(NavNodeProps{})}) {
        VuroXamlHandle nav = tk_create_element("vuro.nav", props, kNav);
        tk_release_element(nav);
        EXPECT_EQ(xaml::fake::live_handles(), before) << "the view's handle and its content host's are both let go";
    }
}

TEST_F(NavView, AppendedPageLearnsTheHostSizeOnALaterTurn) {
    NativeNavProps props;
    props.stacked = 1;
    VuroXamlHandle nav = make_nav(props);
    VuroXamlHandle page = make_page(21);
    VuroXamlHandle gone = make_page(22);
    tk_attach_child(nav, page, 0);
    tk_attach_child(nav, gone, 1);
    // Attaching only posts the size report, so the event list is still empty here. The release has
    // to come before run_posted to prove that a queued report for a dead page is dropped.
    tk_release_element(gone);
    EXPECT_TRUE(events.empty());
    xaml::fake::run_posted();
    ASSERT_EQ(events.size(), 1u) << "a page released before the turn hears nothing";
    EXPECT_EQ(events[0].node, 21u);
    EXPECT_NE(events[0].event.get<PieceEvent::Resized>(), nullptr);
}

TEST_F(NavView, FirstChildOfAPlainViewIsItsManagedPage) {
    VuroXamlHandle nav = make_nav({});
    VuroXamlHandle page = make_page(21);
    tk_attach_child(nav, page, 0);
    EXPECT_EQ(prop(nav, "page"), std::to_string(xaml::fake::element_id(page)));
    EXPECT_TRUE(tk_nav_managed(page));
    // Clearing the log here means that any call recorded below could only come from
    // tk_place_element, which must leave a managed page alone.
    xaml::fake::clear_calls();
    tk_place_element(page, {5, 5, 100, 100});
    EXPECT_TRUE(xaml::fake::calls().empty()) << "the view sizes its own page";
    // The managed page is not listed under scope 0 but under scope 1, where it is the single entry
    // until it is detached.
    EXPECT_TRUE(tk_nav_page_nodes(nav, 0).empty());
    EXPECT_EQ(tk_nav_page_nodes(nav, 1), (std::vector<PackedNode>{21}));

    tk_detach_child(nav, page);
    EXPECT_FALSE(tk_nav_managed(page));
    EXPECT_TRUE(tk_nav_page_nodes(nav, 1).empty());
    EXPECT_EQ(prop(nav, "page"), "0");
}

TEST_F(NavView, ListMadeWhileAViewWaitsStaysItsPaneContent) {
    VuroXamlHandle nav = make_nav({});
    ListBindingProps props;
    // Creating the list is enough to attach it, because the view above is still waiting for
    // content. The later tk_attach_child must keep it there and not make it the managed page, as
    // it would for an ordinary first child.
    VuroXamlHandle list = tk_create_element("vuro.list", AnyBox(props), 21);
    const std::string id = std::to_string(xaml::fake::element_id(list));
    EXPECT_EQ(prop(nav, "attached"), id);
    tk_attach_child(nav, list, 0);
    EXPECT_EQ(prop(nav, "attached"), id);
    EXPECT_NE(prop(nav, "page"), id);
    tk_release_element(list);
}

TEST_F(NavView, PagedViewShowsThePageAtTheSelection) {
    NativeNavProps props;
    props.paged = 1;
    VuroXamlHandle nav = make_nav(props);
    VuroXamlHandle pages[3] = {make_page(21), make_page(22), make_page(23)};
    for (std::size_t i = 0; i < 3; ++i) tk_attach_child(nav, pages[i], i + 1);
    EXPECT_TRUE(visible(pages[0]));
    EXPECT_FALSE(visible(pages[2]));

    // With three pages, index 2 is node 23. Removing node 21 leaves two pages, so index 2 clamps
    // to 1, which is node 23 again.
    tk_nav_set_selected(nav, 2);
    tk_detach_child(nav, pages[0]);  // the selection now lies past the end: the last page shows
    EXPECT_FALSE(visible(pages[1]));
    EXPECT_TRUE(visible(pages[2]));
}

TEST_F(NavView, TheNavigationPiecesRecordsBuildNativeElements) {
    // A stack is a native view showing its top page.
    VuroXamlHandle stack = tk_create_element("vuro.nav", AnyBox(pieces::nav_stack_props("Settings")), kNav);
    VuroXamlHandle pages[2] = {make_page(21), make_page(22)};
    tk_attach_child(stack, pages[0], 0);
    tk_attach_child(stack, pages[1], 1);
    EXPECT_FALSE(visible(pages[0]));
    EXPECT_TRUE(visible(pages[1]));
    EXPECT_EQ(prop(stack, "back_enabled"), "1");

    // A split arrangement is a plain container whose columns the pieces place.
    pieces::NavProps split = pieces::nav_stack_props("Split");
    split.effective_mode = 0;
    VuroXamlHandle columns_view = tk_create_element("vuro.nav", AnyBox(split), 13);
    VuroXamlHandle columns[2] = {make_page(31), make_page(32)};
    tk_attach_child(columns_view, columns[0], 0);
    tk_attach_child(columns_view, columns[1], 1);
    // The columns become children of the element itself, and both stay visible because no top-page
    // rule applies to a split.
    EXPECT_EQ(xaml::fake::element(columns_view).children.size(), 2U);
    EXPECT_TRUE(visible(columns[0]) && visible(columns[1]));

    // Menu columns become the items, at creation and by update.
    NavMenuColumns items;
    items.titles = {"General", "Privacy"};
    // Section titles run parallel to the item titles. The entry beside "Privacy" puts a heading
    // before it, giving three entries for two items.
    items.section_titles = {std::nullopt, "More"};
    VuroXamlHandle list =
        tk_create_element("vuro.nav_menu", AnyBox(NavMenuItemsProps{1, {"general", "privacy"}, items, 0}), 12);
    EXPECT_EQ(xaml::fake::navlist_entries(list), (std::vector<std::string>{"General", "[More]", "Privacy"}));
    // Only the titles grow, so the third item has no matching section entry and adds one row
    // without a heading: three items and one heading make four entries.
    items.titles.push_back("About");
    NavMenuItemsUpdate update;
    update.columns = items;
    tk_update_props(list, "vuro.nav_menu", AnyBox(update), std::nullopt);
    EXPECT_EQ(xaml::fake::navlist_entries(list).size(), 4U);
}

// The pieces' symbol and accessory columns reach the view as vector icons
// (or image files) with their colours; details and row menus stay unread.
TEST_F(NavView, MenuSymbolsAndAccessoriesReachTheViewWithTheirColours) {
    TempDir vectors;
    vectors.write("star.xamlgeom", "<star/>");
    ScopedEnv env;
    // Symbol names are looked up under this folder, so the variable has to be set before the menu
    // is created for "star" to resolve to the file written above.
    env.set("VURO_VECTOR_XAML_ROOT", vectors.path().string());
    VuroXamlHandle nav = make_nav(NativeNavProps{});
    NavMenuColumns columns;
    columns.titles = {"Starred", "Plain"};
    columns.symbols = {"star", std::nullopt};
    columns.symbol_colors = {Color{1, 0, 0, 1}, std::nullopt};
    // The unknown symbol yields an empty drawing but keeps its colour.
    columns.accessory_symbols = {"star", "no-such-symbol"};
    columns.accessory_colors = {std::nullopt, Color{0, 0, 1, 0.5}};
    columns.details = {"detail", std::nullopt};
    tk_create_element("vuro.nav_menu", AnyBox(NavMenuItemsProps{0, {"s", "p"}, columns, 0}), 11);
    // Colours arrive packed as alpha, red, green, blue: opaque red is FFFF0000, and blue at alpha
    // 0.5 is 0.5 * 255 = 127.5, cut to 7F. An item without a colour reports 0.
    EXPECT_EQ(xaml::fake::nav_menu_symbols(nav),
              (std::vector<std::string>{"|<star/>|FFFF0000 |<star/>|0", "||0 ||7F0000FF"}));
    EXPECT_EQ(xaml::fake::nav_menu(nav), (std::vector<std::string>{"item Starred", "item Plain"}));
}

TEST_F(NavView, MenuGoesToTheViewMadeBeforeItElseItIsANavList) {
    NativeNavProps tabs;
    tabs.tabs = NativeNavProps::Tabs{1, "New tab"};
    VuroXamlHandle nav = make_nav(tabs);
    NativeNavMenu menu;
    // The line break in the second title becomes a space in both the tabs and the nav list.
    menu.items = {{"Home", "h", ""}, {"Line\nbreak", "x", "Tools"}};
    menu.selected_index = 1;
    VuroXamlHandle placeholder = tk_create_element("vuro.nav_menu", AnyBox(menu), 11);
    EXPECT_EQ(tk_navmenu_host(placeholder), nav);
    EXPECT_EQ(xaml::fake::nav_tabs(nav),
              (std::vector<std::pair<std::string, std::string>>{{"h", "Home"}, {"x", "Line break"}}));
    // Events of the hosting view are aimed at the menu's node, 11, rather than the view's own.
    EXPECT_EQ(tk_nav_target(nav), PackedNode{11});

    // The view is taken: the next menu stands alone.
    VuroXamlHandle list = tk_create_element("vuro.nav_menu", AnyBox(menu), 12);
    EXPECT_EQ(xaml::fake::navlist_entries(list), (std::vector<std::string>{"Home", "[Tools]", "Line break"}));
    // The pair holds the item count and the selected index; the heading is not counted, so two
    // items with the second chosen give {2, 1}.
    EXPECT_EQ(tk_navlist_get(list), (std::pair<std::size_t, std::size_t>{2, 1}));
    // The placeholder takes no room because the view draws its items. The standalone list needs 2
    // * 32 + 40 + 8 = 112 in height for two items and one heading.
    EXPECT_EQ(tk_measure_element(placeholder, "vuro.nav_menu", {}), (Size{0, 0}));
    EXPECT_EQ(tk_measure_element(list, "vuro.nav_menu", {}), (Size{220, 2 * 32 + 40 + 8}));
    events.clear();  // a nav list reports the program's own selection too
    xaml::fake::user_select_nav(list, 0);
    EXPECT_EQ(only_event<PieceEvent::ItemSelected>(12).index, 0u);
}

// The user's press on the pane toggle is a request of the menu the view
// shows; a view without a menu drops it.
TEST_F(NavView, ThePaneToggleReachesTheMenu) {
    VuroXamlHandle nav = make_nav({});
    xaml::fake::user_toggle_pane(nav);
    EXPECT_TRUE(events.empty());
    NativeNavMenu menu;
    menu.items = {{"Home", "h", ""}};
    tk_create_element("vuro.nav_menu", AnyBox(menu), 11);
    // Drops whatever creating the menu reported, so the count below covers the toggle alone.
    events.clear();
    xaml::fake::user_toggle_pane(nav);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].node, 11u);
    EXPECT_TRUE(events[0].event.is<PieceEvent::ToolkitSignal>());
}

TEST_F(NavView, MenuUpdatesReachTheHostingViewOrTheNavList) {
    VuroXamlHandle nav = make_nav({});
    NativeNavMenu menu;
    menu.items = {{"Home", "h", ""}, {"Mail", "m", ""}};
    VuroXamlHandle placeholder = tk_create_element("vuro.nav_menu", AnyBox(menu), 11);
    // The first menu took the only waiting view, so this one, built from the same data, stands
    // alone as a nav list.
    VuroXamlHandle list = tk_create_element("vuro.nav_menu", AnyBox(menu), 12);

    // Creation may already have reported a selection, and only_event below expects exactly one.
    events.clear();
    tk_update_props(placeholder, "vuro.nav_menu", AnyBox(NavMenuUpdate{NavMenuUpdate::Select{1}}), std::nullopt);
    tk_update_props(list, "vuro.nav_menu", AnyBox(NavMenuUpdate{NavMenuUpdate::Select{1}}), std::nullopt);
    EXPECT_EQ(prop(nav, "selected"), "1");
    EXPECT_EQ(only_event<PieceEvent::ItemSelected>(12).index, 1u) << "only the nav list reports the program's choice";

    menu.items.push_back({"Later", "l", "Other"});
    tk_update_props(placeholder, "vuro.nav_menu", AnyBox(menu), std::nullopt);
    // The replacement menu sets no selected index, yet the list keeps index 1 from the update
    // above and only its count rises to 3. The view counts 4 because the new "Other" heading is
    // listed too.
    tk_update_props(list, "vuro.nav_menu", AnyBox(menu), std::nullopt);
    EXPECT_EQ(xaml::fake::nav_menu(nav).size(), 4u);
    EXPECT_EQ(tk_navlist_get(list), (std::pair<std::size_t, std::size_t>{3, 1}));
}

TEST_F(NavView, MinimalViewWaitsForNoContentAndReleaseForgetsTheView) {
    NativeNavProps minimal;
    // A view of this style does not register as waiting for a menu, so the pending slot stays
    // empty.
    minimal.style = 1;
    VuroXamlHandle nav = make_nav(minimal);
    EXPECT_FALSE(tk_pending_host_nav_take());

    // This second view has the same node as the first and takes over its node lookup. Releasing it
    // clears both the pending slot and that lookup, although the first view is still alive.
    VuroXamlHandle host = make_nav({});
    tk_release_element(host);
    EXPECT_FALSE(tk_pending_host_nav_take()) << "a released view takes no menu";
    EXPECT_FALSE(tk_nav_of_node(kNav)) << "the newer view of the node was released";
    tk_release_element(nav);
    // The older view's record remains until its own release, after which its handle finds nothing.
    EXPECT_FALSE(tk_nav_content_token(nav));
}

}  // namespace
}  // namespace nav_view_test
}  // namespace vuro::testing
