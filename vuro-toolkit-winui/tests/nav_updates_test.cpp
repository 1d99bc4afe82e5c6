// A nav node's tab strip, header, shown page and back property follow the navigation pieces' updates.
#include <string>
#include <vector>

#include "toolkit_fixture.hpp"
#include "vuro/core/nav_records.hpp"
#include "vuro/toolkit/element_factory.hpp"
#include "vuro/toolkit/element_operations.hpp"
#include "vuro/toolkit/native_props.hpp"
#include "vuro/toolkit/nav_records.hpp"
#include "vuro/toolkit/props_updates.hpp"
#include "vuro/xaml/fake_controls.hpp"

namespace vuro::testing {
namespace nav_updates_test {
namespace {

class NavUpdates : public ToolkitTest {
protected:
    static std::string prop(VuroXamlHandle h, std::string_view key) { return xaml::fake::control_prop(h, key); }
    // Wraps the update in the type-erased box that tk_update_props takes, so these tests go
    // through the same entry point as a property update for any other element.
    void send(VuroXamlHandle nav, NavNodeUpdate update) {
        tk_update_props(nav, "vuro.nav", AnyBox(std::move(update)), std::nullopt);
    }
};

TEST_F(NavUpdates, HeaderAndBackPropertyFollowTheUpdates) {
    VuroXamlHandle nav = tk_create_element("vuro.nav", AnyBox(NativeNavProps{}), 10);
    send(nav, {NavNodeUpdate::Header{"Page", false}});
    EXPECT_EQ(prop(nav, "header"), "Page");
    // A title update replaces the header text that the earlier header update set.
    send(nav, {NavNodeUpdate::Title{"Renamed"}});
    EXPECT_EQ(prop(nav, "header"), "Renamed");
    send(nav, {NavNodeUpdate::GateShown{true}});
    EXPECT_EQ(prop(nav, "back_enabled"), "1");
    send(nav, {NavNodeUpdate::PagePopped{}});  // the tree's: nothing native
    EXPECT_EQ(prop(nav, "back_enabled"), "1");
    // The gate flag alone drives the back property: true gave "1", the popped page left it there,
    // and false brings it down to "0".
    send(nav, {NavNodeUpdate::GateShown{false}});
    EXPECT_EQ(prop(nav, "back_enabled"), "0");
}

TEST_F(NavUpdates, TabStripShowsAndHidesWithItsUpdate) {
    NativeNavProps tabbed;
    tabbed.tabs = NativeNavProps::Tabs{};
    VuroXamlHandle nav = tk_create_element("vuro.nav", AnyBox(tabbed), 10);
    // Sends one visibility update and reads the strip's state straight after it. Hiding comes
    // before showing, so the final "1" must come from an update and not from the state at
    // creation.
    const auto strip = [&](bool visible) {
        tk_update_props(nav, "vuro.nav", AnyBox(NavPartVisible{visible}), std::nullopt);
        return prop(nav, "strip_visible");
    };
    EXPECT_EQ(strip(false), "0");
    EXPECT_EQ(strip(true), "1");
}

// The shown page follows the selection updates and the page order; a stack
// keeps its top page whatever the selection says.
TEST_F(NavUpdates, ShownPageFollowsSelectionAndOrder) {
    NativeNavProps paged;
    paged.paged = 1;
    VuroXamlHandle nav = tk_create_element("vuro.nav", AnyBox(paged), 10);
    VuroXamlHandle pages[3];
    for (std::size_t i = 0; i < 3; ++i) {
        pages[i] = tk_create_element("vuro.nav_page", AnyBox(), 21 + i);
        // Pages of this paged view are inserted at positions 1 to 3, while the stack further down
        // inserts its pages from 0.
        tk_attach_child(nav, pages[i], i + 1);
    }
    const auto shown = [&] {
        std::string flags;
        // One digit per page in creation order, not display order, so the string keeps its meaning
        // after a reorder.
        for (VuroXamlHandle page : pages) flags += xaml::fake::element(page).visible ? '1' : '0';
        return flags;
    };
    send(nav, {NavNodeUpdate::ShowPage{2}});
    EXPECT_EQ(shown(), "001");
    // The order {2, 0, 1} turns nodes 21, 22, 23 into 23, 21, 22. Index 1 is then node 21, the
    // first page created, hence "100".
    send(nav, {NavNodeUpdate::PageOrder{{2, 0, 1}}});
    send(nav, {NavNodeUpdate::ShowPage{1}});
    EXPECT_EQ(shown(), "100");
    EXPECT_EQ(tk_nav_page_nodes(nav, 0), (std::vector<PackedNode>{23, 21, 22}));

    NativeNavProps stacked;
    stacked.stacked = 1;
    VuroXamlHandle stack = tk_create_element("vuro.nav", AnyBox(stacked), 11);
    VuroXamlHandle first = tk_create_element("vuro.nav_page", AnyBox(), 31);
    VuroXamlHandle top = tk_create_element("vuro.nav_page", AnyBox(), 32);
    tk_attach_child(stack, first, 0);
    tk_attach_child(stack, top, 1);
    // Index 0 names the bottom page, so this update would reveal it if a stack obeyed the
    // selection.
    send(stack, {NavNodeUpdate::ShowPage{0}});
    EXPECT_FALSE(xaml::fake::element(first).visible);
    EXPECT_TRUE(xaml::fake::element(top).visible);
}

}  // namespace
}  // namespace nav_updates_test
}  // namespace vuro::testing
