// Navigation views, nav lists, the sidebar toggle and the clipboard in the
// recording layer: the program's changes stay quiet, the user's are
// reported, as on Qt.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "vuro/xaml/fake.hpp"
#include "vuro/xaml/fake_controls.hpp"
#include "vuro/xaml/fake_services.hpp"
#include "vuro/xaml/xaml.h"

namespace fake_navigation_test {
namespace {

namespace fake = vuro::xaml::fake;
using Tabs = std::vector<std::pair<std::string, std::string>>;

// Separates what the program sets from what the user does on navigation views, tabs, nav lists and
// the clipboard. Plain C calls act for the program and the fake's user functions for the user,
// while the callbacks turn reports into lines in g_seen, which SetUp empties. A navigation view
// reports the user's choice alone; a nav list reports a changed selection from either side.
std::vector<std::string> g_seen;
void on_select(VuroCtx, std::int32_t index) { g_seen.push_back("select " + std::to_string(index)); }
void on_tab(VuroCtx, std::int32_t kind, std::int32_t index, const char* id) {
    g_seen.push_back("tab " + std::to_string(kind) + " " + std::to_string(index) + " " + id);
}

class FakeNavigation : public testing::Test {
protected:
    void SetUp() override {
        fake::reset();
        g_seen.clear();
    }
    void TearDown() override { fake::reset(); }
};

TEST_F(FakeNavigation, PaneMenuAndSidebarToggle) {
    VuroXamlHandle content = nullptr;
    // The content element comes back through &content as a handle of its own, which the caller has
    // to destroy along with nav.
    VuroXamlHandle nav = vuro_xaml_nav_new(1, on_select, nullptr, nullptr, &content, 0, 0, 0, 0, nullptr, nullptr);
    // The last text holds one header line per item: it is empty for A and "Tools" for B, so the
    // header lands just before B.
    vuro_xaml_nav_set_items(nav, "A\nB", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "\nTools");
    EXPECT_EQ(fake::nav_menu(nav), (std::vector<std::string>{"item A", "header Tools", "item B"}));
    vuro_xaml_nav_set_selected(nav, 1);
    fake::user_select_nav(nav, 0);
    EXPECT_EQ(g_seen, (std::vector<std::string>{"select 0"}));

    // Not in a tree yet: nothing to toggle; once placed it switches.
    EXPECT_EQ(vuro_xaml_toggle_sidebar(), 0);
    VuroXamlHandle root = vuro_xaml_container_new();
    VuroXamlHandle again = vuro_xaml_nav_new(2, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0, nullptr, nullptr);
    vuro_xaml_add_child(root, again);
    // Only again sits in a tree, so it is the one switched; the two calls take pane_mode to 1 and
    // back to 0.
    EXPECT_EQ(vuro_xaml_toggle_sidebar(), 1);
    EXPECT_EQ(fake::control_prop(again, "pane_mode"), "1");
    EXPECT_EQ(vuro_xaml_toggle_sidebar(), 1);
    EXPECT_EQ(fake::control_prop(again, "pane_mode"), "0");
    for (VuroXamlHandle handle : {content, nav, again, root}) vuro_xaml_destroy(handle);
}

TEST_F(FakeNavigation, TabsReconcileAndReportUserEvents) {
    VuroXamlHandle nav = vuro_xaml_nav_new(1, on_select, nullptr, nullptr, nullptr, 0, 0, 1, 1, "New", on_tab);
    // Titles and ids are parallel lists with \x1F between entries. The literals are split because
    // a hex escape swallows each hex digit after it: "\x1FAy" would be read as \x1FA and y.
    vuro_xaml_nav_set_tabs(nav,
                           "Bee\x1FSea\x1F"
                           "Ay",
                           "b\x1F"
                           "c\x1F"
                           "a");
    // The new lists are the whole state: c disappears and a moves ahead of b, with no event
    // reported.
    vuro_xaml_nav_set_tabs(nav,
                           "Ay\x1F"
                           "Bee",
                           "a\x1F"
                           "b");
    EXPECT_EQ(fake::nav_tabs(nav), (Tabs{{"a", "Ay"}, {"b", "Bee"}}));
    fake::user_drag_tab(nav, 1, 0);
    fake::user_close_tab(nav, "a");
    fake::user_add_tab(nav);
    // Kind 2 is the drag, 1 the close and 0 the add, whose id is empty, so its line ends in a
    // space.
    EXPECT_EQ(g_seen, (std::vector<std::string>{"tab 2 0 b", "tab 1 0 a", "tab 0 0 "}));
    vuro_xaml_destroy(nav);
}

TEST_F(FakeNavigation, NavListReportsProgramSelectionToo) {
    VuroXamlHandle list = vuro_xaml_navlist_new(1, on_select, 0);
    vuro_xaml_navlist_set_items(list, "A\nB\nC", "\nTools");
    EXPECT_EQ(fake::navlist_entries(list), (std::vector<std::string>{"A", "[Tools]", "B", "C"}));
    // The user picks among entries, headers included. Entry 3 is C, but a header has no item
    // index, so the report says 2.
    fake::user_select_nav(list, 3);
    vuro_xaml_navlist_set_selected(list, 1);
    // Selecting the same item again reports nothing; 7 lies past the end, clears the selection and
    // reports -1.
    vuro_xaml_navlist_set_selected(list, 1);
    vuro_xaml_navlist_set_selected(list, 7);
    EXPECT_EQ(g_seen, (std::vector<std::string>{"select 2", "select 1", "select -1"}));
    vuro_xaml_destroy(list);
}

TEST_F(FakeNavigation, ClipboardKeepsTheLastText) {
    EXPECT_EQ(vuro_xaml_clipboard_set_text("hello"), 1);
    EXPECT_EQ(fake::clipboard_text(), "hello");
    fake::fail_next("vuro_xaml_clipboard_set_text");
    EXPECT_EQ(vuro_xaml_clipboard_set_text("lost"), 0);
    EXPECT_EQ(fake::clipboard_text(), "hello");
}

}  // namespace
}  // namespace fake_navigation_test
