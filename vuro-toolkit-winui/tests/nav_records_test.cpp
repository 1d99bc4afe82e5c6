/*
 * Exercises the store of navigation records directly, with bare containers standing in for native
 * controls. The fixture files one record under a navigation handle, and each test then calls the
 * store's functions on it. Simulated native callbacks find the record by its node number, while
 * edits and queries find it by handle. What a callback produces is read back from the event list
 * of the fixture's base class, so the tests check both who is addressed and what is sent.
 */
#include <string>
#include <vector>

#include "toolkit_fixture.hpp"
#include "vuro/toolkit/nav_records.hpp"
#include "vuro/xaml/elements.h"

namespace vuro::testing {
namespace nav_records_test {
namespace {

class NavRecords : public ToolkitTest {
protected:
    NavRecords() {
        for (auto& h : handles) h = vuro_xaml_container_new();
        nav = handles[0];
        NavRecord record;
        record.node = nav_node;
        record.content_token = handles[1];
        record.content_host = handles[2];
        record.paged = true;
        // The third page has no node, so it counts for order and visibility but cannot be the
        // target of an event.
        record.pages = {{handles[3], 31, "one"}, {handles[4], 32, "two"}, {handles[5], std::nullopt, "three"}};
        tk_nav_insert(nav, record);
    }
    ~NavRecords() override {
        for (auto h : handles) vuro_xaml_destroy(h);
    }
    VuroXamlHandle handles[6] = {};
    VuroXamlHandle nav = nullptr;
    PackedNode nav_node = 30;
};

TEST_F(NavRecords, SelectionGoesToTheAttachedMenuOnly) {
    tk_on_nav_selection(nav_node, 1);
    EXPECT_TRUE(events.empty());
    // Before this call the selection has no receiver and is dropped; afterwards it is reported to
    // menu node 40, not to the view's own node 30.
    tk_nav_attach_menu(nav, 40, 1);
    tk_on_nav_selection(nav_node, 2);
    EXPECT_EQ(only_event<PieceEvent::ItemSelected>(40).index, 2u);
    tk_nav_forget(nav_node);
    tk_on_nav_selection(nav_node, 0);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(NavRecords, PageVisibilityClampsTheSelectedIndex) {
    // Index 9 lies past the three pages, so the last one, index 2, counts as shown.
    tk_nav_set_selected(nav, 9);
    auto shown = tk_nav_page_visibility(nav);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ((std::vector<bool>{shown[0].second, shown[1].second, shown[2].second}),
              (std::vector<bool>{false, false, true}));
    // Position 7 does not exist and position 1 is not named, so both drop out. That leaves
    // handles[5] then handles[3], and the selection now clamps to index 1.
    tk_nav_reorder_pages(nav, {2, 0, 7});
    shown = tk_nav_page_visibility(nav);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].first, handles[5]);
    EXPECT_TRUE(shown[1].second);
}

TEST_F(NavRecords, ContentSizeReachesThePagesOfTheScope) {
    tk_on_nav_content_size(nav_node, 0, 0, 300);    // ignored
    tk_on_nav_content_size(nav_node, 1, 500, 300);  // no current page
    EXPECT_TRUE(events.empty());
    // Scope 0 covers the record's pages, yet only two events follow because the third page has no
    // node.
    tk_on_nav_content_size(nav_node, 0, 500, 300);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].node, 31u);
    EXPECT_EQ(events[1].node, 32u);
    EXPECT_EQ(events[1].event.get<PieceEvent::Resized>()->width, 500);
}

TEST_F(NavRecords, ItemEventsNameTheirAction) {
    tk_on_nav_item(nav_node, 0, 3, "tab-1");
    tk_on_nav_item(nav_node, 1, 0, nullptr);
    // Code 0 names a new tab, 1 a closed one, and 7 comes out as a move. The null text passed
    // above arrives as an empty string.
    tk_on_nav_item(nav_node, 7, 2, "tab-2");
    tk_on_nav_back(nav_node);
    ASSERT_EQ(events.size(), 4u);
    const auto* first = events[0].event.get<PieceEvent::Named>();
    EXPECT_EQ(first->name, "vuro:tab-new");
    EXPECT_EQ(first->text, "tab-1");
    EXPECT_EQ(first->number, 3);
    EXPECT_EQ(events[1].event.get<PieceEvent::Named>()->name, "vuro:tab-close");
    EXPECT_EQ(events[1].event.get<PieceEvent::Named>()->text, "");
    EXPECT_EQ(events[2].event.get<PieceEvent::Named>()->name, "vuro:tab-move");
    EXPECT_EQ(events[3].event.get<PieceEvent::DismissRequest>()->flag, 0);
}

TEST_F(NavRecords, TitlesTokensAndThePendingHost) {
    EXPECT_EQ(tk_nav_set_title(nav, "Top"), nav);
    EXPECT_FALSE(tk_nav_set_title(handles[1], "x"));
    EXPECT_EQ(tk_nav_content_token(nav), handles[1]);
    // A host is returned only when the token matches the record and the node is one of its pages;
    // the two calls below break one condition each.
    EXPECT_EQ(tk_nav_content_host_for(nav, handles[1], 32), handles[2]);
    EXPECT_FALSE(tk_nav_content_host_for(nav, handles[2], 32));
    EXPECT_FALSE(tk_nav_content_host_for(nav, handles[1], 99));

    tk_pending_host_nav_set(nav);
    EXPECT_EQ(tk_pending_host_nav_take(), nav);
    EXPECT_FALSE(tk_pending_host_nav_take());  // a second menu becomes a nav list
    tk_navlist_insert(handles[3], 5, 2);
    EXPECT_EQ(tk_navlist_get(handles[3]), (std::pair<std::size_t, std::size_t>{5, 2}));
    // A handle that was never inserted reads as a pair of zeros.
    EXPECT_EQ(tk_navlist_get(handles[4]), (std::pair<std::size_t, std::size_t>{0, 0}));
}

}  // namespace
}  // namespace nav_records_test
}  // namespace vuro::testing
