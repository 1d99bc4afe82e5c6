/*
 * Checks the page actions in the toolbar, the menu and the share sheet against the state of the
 * selected tab. Tests drive a browser state directly: they open a tab, sync the views, and then
 * set the tab's signals to make it look like a loaded page. The results are read from a view tree
 * over a fake backend, as enabled flags, menu titles, recorded share calls and window frames.
 * Settling comes between a change and a look at the mounted views.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/chrome_menus.hpp"
#include "browser/tab_set.hpp"
#include "browser_fixture.hpp"
#include "catalog/chrome_text.hpp"
#include "view_fixture.hpp"
#include "views/page_actions.hpp"
#include "views/toolbar.hpp"
#include "vuro/core/core_thread_state.hpp"
#include "vuro/core/menu_actions.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/pieces/basic/source_bindings.hpp"

namespace pellix {
namespace page_actions_test {
namespace {

using testing::BrowserTest;
using testing::ViewTree;

class PageActionsTest : public BrowserTest {
protected:
    static std::vector<std::string> titles(const vuro::pieces::PieceMenuItems& items) {
        std::vector<std::string> out;
        for (const auto& item : items) out.push_back(vuro::pieces::struct_piece_text_resolve(item.title));
        return out;
    }
    // Puts the tab into the state of a finished page by setting its signals, with no navigation,
    // so back and forward gain no history from it.
    static void show_page(const BrowserTab& t, const std::string& url) {
        t.url.set(url);
        t.on_start_page.set(false);
        t.loaded.set(true);
    }
};

TEST_F(PageActionsTest, PageButtonsNeedASelectedTabThatShowsAPage) {
    on_browser_thread([&] {
        ViewTree tree;
        Browser b = browser_state_new();
        tree.mount(library_navigation_pane(b));
        settle();
        // The steps build on one another in a single browser: the second opens the tab that the
        // third turns into a page, so their order matters.
        const struct {
            const char* name;
            bool page;
        } steps[] = {{"no tab", false}, {"start page", false}, {"page", true}};
        for (const auto& step : steps) {
            if (std::string_view(step.name) == "start page") {
                browser_open_tab_with(b, "", "", true, std::nullopt, false);
                sync_views(b);
            }
            if (step.page) show_page(selected(b), "https://a.example/");
            settle();
            // These two stay disabled in all three steps, because even the last one shows a page
            // without having navigated to it.
            for (const char* id : {"back", "forward"}) EXPECT_FALSE(tree.enabled(id)) << id << " " << step.name;
            for (const char* id : {"bookmark", "share"})
                EXPECT_EQ(tree.enabled(id), step.page) << id << " " << step.name;
            for (const char* id : {"home", "library", "tab_new", "tabs_button", "more"}) {
                EXPECT_TRUE(tree.enabled(id)) << id << " " << step.name;
            }
            EXPECT_EQ(tree.has("address_lock"), step.page) << step.name;  // a secure page, not edited
        }
        EXPECT_TRUE(tree.has("address_bar"));
        EXPECT_TRUE(tree.has("toolbar"));
    });
}

TEST_F(PageActionsTest, TheMenuJudgesTheBookmarkByPageKeyOnTheBarsLoadedList) {
    on_browser_thread([&] {
        ViewTree tree;  // a host that can share
        Browser b = browser_state_new();
        const BookmarkList none = vuro::signal_new(std::vector<Bookmark>{});
        EXPECT_TRUE(library_page_actions_menu(b, none).empty());  // no tab
        browser_open_tab_with(b, "", "", true, std::nullopt, false);
        sync_views(b);
        EXPECT_TRUE(library_page_actions_menu(b, none).empty());  // its start page

        const auto add = chrome_text("add_bookmark");
        const auto remove = chrome_text("remove_bookmark");
        const auto find = chrome_text("find_on_page");
        const auto share = chrome_text("share");
        // The first pair differs only in its fragment and counts as the same page, so the menu
        // offers removal. The second differs in its path and offers adding. The third is identical
        // text but still offers adding, because the match goes by page key, not by address.
        const struct {
            std::string page;
            std::string bookmarked;
            std::string first;
        } cases[] = {
            {"https://a.example/p#one", "https://a.example/p#two", remove},
            {"https://a.example/p", "https://a.example/q", add},
            {"ftp://a.example/p", "ftp://a.example/p", add},  // no page key, so never bookmarked
        };
        for (const auto& c : cases) {
            show_page(selected(b), c.page);
            const BookmarkList list = vuro::signal_new(std::vector<Bookmark>{Bookmark{1, c.bookmarked, "T", 0, 0}});
            // The whole list is compared, so the order is fixed too: the bookmark entry comes
            // first, then find on page, then share.
            EXPECT_EQ(titles(library_page_actions_menu(b, list)), (std::vector<std::string>{c.first, find, share}))
                << c.page;
        }
    });
}

TEST_F(PageActionsTest, TheSheetSharesThePagesPublicAddressWithItsActionsBeside) {
    on_browser_thread([&] {
        ViewTree tree;
        Browser b = browser_state_new();
        tree.mount(browser_bottom_bar(b));
        EXPECT_FALSE(library_page_actions_sheet(b));  // no tab
        browser_open_tab_with(b, "", "", true, std::nullopt, false);
        sync_views(b);
        EXPECT_FALSE(library_page_actions_sheet(b));  // its start page
        // The two refused sheets above must not have reached the backend, so the single call
        // expected further down belongs to the button press alone.
        EXPECT_TRUE(tree.fake->calls_of("tk_share").empty());

        show_page(selected(b), "https://a.example/p");
        selected(b).title.set("Pea");
        settle();
        // The press goes through the mounted bar's button, so this covers its wiring as well as
        // the sheet function called directly above.
        tree.post("share", vuro::PieceEvent::Pressed{});
        settle();
        EXPECT_EQ(tree.fake->calls_of("tk_share"), (std::vector<std::string>{"tk_share(Pea, https://a.example/p)"}));

        // The second entry beside the share is find on page.
        const auto ids = *vuro::tree_core_state().share_action_ids.borrow();
        // Stops the test before the second id is looked up if the sheet registered fewer entries.
        ASSERT_EQ(ids.size(), 2u);
        (*vuro::app_menu_action_lookup(ids[1]))();
        EXPECT_TRUE(selected(b).find_shown.get_untracked());
    });
}

TEST_F(PageActionsTest, EveryBarCommandStaysInsideTheWindowAndTheCapsuleTakesWhatTheButtonsLeave) {
    on_browser_thread([&] {
        ViewTree tree;
        // Fixed sizes for the fake's buttons and text field make the layout predictable, so the
        // widths below can be worked out by hand.
        tree.fake->kind_sizes["vuro.button"] = vuro::Size{26, 22};
        tree.fake->kind_sizes["vuro.text_field"] = vuro::Size{180, 28};
        Browser b = browser_state_new();
        browser_open_tab_with(b, "", "", true, std::nullopt, false);
        sync_views(b);
        tree.mount(library_navigation_pane(b));
        settle();
        // Nine buttons of 26, nine spacings of 8 and the bar's padding of 10
        // on each side leave the capsule the rest of the width, up to 820.
        constexpr double kButtons = 9 * 26 + 9 * 8 + 2 * 10;
        const struct {
            double window;
            double capsule;
        } cases[] = {{600, 600 - kButtons}, {1280, 820}, {800, 800 - kButtons}, {1440, 820}};
        // The buttons and gaps take 234 + 72 + 20 = 326. A window of 600 leaves 274 and one of 800
        // leaves 474, while 1280 would leave 954 and is capped at 820. The widths alternate
        // between narrow and wide on one tree, so the capsule also has to shrink again after
        // reaching its cap.
        for (const auto& c : cases) {
            vuro::tree_set_root_size_and_layout(vuro::tree_root_node(), c.window, 700);
            const auto capsule = tree.window_frame("address_bar");
            ASSERT_TRUE(capsule) << c.window;
            // The element's frame lies inside the capsule's padding of 10 and 8.
            EXPECT_NEAR(capsule->width, c.capsule - 18, 0.5) << c.window;
            // More is the ninth button and isn't in this list, because its exact position is
            // checked below.
            for (const char* id :
                 {"back", "forward", "home", "bookmark", "share", "library", "tab_new", "tabs_button"}) {
                const auto button = tree.window_frame(id);
                ASSERT_TRUE(button) << id;
                EXPECT_LE(button->x + button->width, c.window) << id << " at " << c.window;
            }
            // The bar fills the window: More keeps to its trailing padding.
            const auto more = tree.window_frame("more");
            ASSERT_TRUE(more);
            // In a window of 600 its right edge should lie at 590. A bar that only wrapped its
            // contents would miss this in the wide windows, where the capsule stops growing.
            EXPECT_NEAR(more->x + more->width, c.window - 10, 0.5) << c.window;
        }
    });
}

}  // namespace
}  // namespace page_actions_test
}  // namespace pellix
