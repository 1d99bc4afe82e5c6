// The window's menus: the menu bar's shortcuts and what they run, the
// recently closed list, page entries on a start page, and the chrome's own
// menus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/chrome_menus.hpp"
#include "browser/navigation.hpp"
#include "browser/tab_closing.hpp"
#include "browser/tab_set.hpp"
#include "browser_fixture.hpp"
#include "catalog/chrome_text.hpp"
#include "views/menu_bar.hpp"
#include "vuro/toolkit/menu_text.hpp"

namespace pellix {
namespace chrome_menus_test {
namespace {

namespace vp = vuro::pieces;
using testing::BrowserTest;

// Searches depth first: an entry is compared before its children, and the first match in menu
// order wins. The result points into the list passed in, so callers must keep that list alive
// while they use it. An id that is nowhere in the tree gives null.
const vp::PieceMenuItem* find_entry(const vp::PieceMenuItems& items, std::string_view id) {
    for (const auto& entry : items) {
        if (entry.element_id == id) return &entry;
        if (entry.children) {
            if (const auto* found = find_entry(*entry.children, id)) return found;
        }
    }
    return nullptr;
}

// The title is resolved inside untrack, so a title that reads signals can be read here from plain
// test code.
std::string title_of(const vp::PieceMenuItem& entry) {
    return vuro::untrack([&] { return vp::struct_piece_text_resolve(entry.title); });
}
bool enabled(const vp::PieceMenuItem& entry) { return vp::piece_flag_read_untracked(entry.enabled); }

class ChromeMenusTest : public BrowserTest {
protected:
    // Runs the menu bar's entry with this id, as its accelerator would.
    void press(const Browser& b, std::string_view id) {
        // The bar is built anew for each press, so the entry reflects the browser as it is now. It
        // stays in a local because entry points into it until the action has run.
        const auto bar = vuro::untrack([&] { return browser_commands_and_menus(b); });
        const auto* entry = find_entry(bar, id);
        // A failed ASSERT leaves press only, not the test that called it. It stops before the
        // action is dereferenced, whether the id is unknown or its entry has nothing to run.
        ASSERT_TRUE(entry && entry->action) << id;
        (*entry->action)();
        sync_views(b);
    }
    // No selection reads as "none", which differs from the numeric keys the tests compare with.
    std::string selected_key(const Browser& b) { return b.selected_key.get_untracked().value_or("none"); }
};

TEST_F(ChromeMenusTest, EveryShortcutHasAKeyTheAcceleratorTableKnows) {
    on_browser_thread([&] {
        Browser b = browser_with_pages(1);
        const auto bar = vuro::untrack([&] { return browser_commands_and_menus(b); });
        // The loop below indexes titles by menu position, so the size has to be settled first.
        ASSERT_EQ(bar.size(), 6u);
        const std::vector<std::string> titles{"menu_file",    "menu_edit",      "menu_view",
                                              "menu_history", "menu_bookmarks", "menu_tabs"};
        std::vector<std::string> keys;
        for (std::size_t i = 0; i < bar.size(); ++i) {
            EXPECT_EQ(title_of(bar[i]), chrome_text(titles[i]));
            // Only the direct entries of each menu are visited; a shortcut inside a nested list
            // would not be collected here.
            for (const auto& entry : *bar[i].children) {
                if (!entry.shortcut) continue;
                EXPECT_NE(vuro::tk_menu_key_code(entry.shortcut->key), 0) << entry.shortcut->key;
                EXPECT_TRUE(entry.shortcut->primary);
                // The prefixes have a fixed order, shift before alt, so "n" with shift becomes
                // "shift+n" and "b" with alt becomes "alt+b". The primary modifier is left out
                // because the line above already requires it of every collected shortcut.
                keys.push_back(std::string(entry.shortcut->shift ? "shift+" : "") +
                               (entry.shortcut->alt ? "alt+" : "") + entry.shortcut->key);
            }
        }
        // The comparison covers order as well as content: menus from left to right, entries from
        // top to bottom. Moving an entry, or adding one with a shortcut, means changing this list
        // too.
        const std::vector<std::string> expected{
            "t", "shift+n", "l",        "w",       "shift+t", "f", "r", ".", "+", "-", "0", "[", "]", "shift+h", "y",
            "d", "alt+b",   "shift+\\", "shift+]", "shift+[", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
        EXPECT_EQ(keys, expected);
    });
}

TEST_F(ChromeMenusTest, ShortcutsRunTheirCommands) {
    on_browser_thread([&] {
        Browser b = browser_with_pages(3);
        // The tabs have the keys "1" to "3" and the first one starts selected, so one step leads
        // to "2".
        press(b, "menu_next_tab");
        EXPECT_EQ(selected_key(b), "2");
        b.selected_key.set(std::string("3"));
        press(b, "menu_next_tab");  // wraps to the first
        EXPECT_EQ(selected_key(b), "1");
        press(b, "menu_previous_tab");  // and back to the last
        EXPECT_EQ(selected_key(b), "3");

        const auto bar = vuro::untrack([&] { return browser_commands_and_menus(b); });
        // This refers into bar, which must outlive it. Ctrl+n sits at index n + 3, as four entries
        // come before the numbers: Ctrl+1 is at 4, Ctrl+3 at 6 and Ctrl+5 at 8.
        const auto& numbers = *bar[5].children;
        (*numbers[4].action)();  // Ctrl+1
        EXPECT_EQ(selected_key(b), "1");
        (*numbers[6].action)();  // Ctrl+3
        EXPECT_EQ(selected_key(b), "3");
        (*numbers[4 + 4].action)();  // Ctrl+5: no fifth tab
        EXPECT_EQ(selected_key(b), "3");
        // The third tab is still selected here, so without this reset the check for "3" would pass
        // even if Ctrl+9 did nothing.
        b.selected_key.set(std::string("1"));
        (*numbers.back().action)();  // Ctrl+9: the last tab
        EXPECT_EQ(selected_key(b), "3");
        EXPECT_EQ(title_of(numbers.back()), chrome_text("last_tab"));

        // Both entries set the same pane signal. History goes first, so the 0 expected after
        // bookmarks is a real change from 1.
        press(b, "menu_history");
        EXPECT_EQ(b.library_pane.get_untracked(), 1);
        press(b, "menu_bookmarks");
        EXPECT_EQ(b.library_pane.get_untracked(), 0);
        press(b, "menu_open_location");
        EXPECT_TRUE(b.address.editing.get_untracked());

        press(b, "menu_new_tab");
        EXPECT_EQ(b.tab_keys.get_untracked().size(), 4u);
        // Closing acts on the selected tab, which is the one just opened. Its key is kept to show
        // that the selection moved elsewhere once it was gone.
        const std::string opened = selected_key(b);
        press(b, "menu_close_tab");
        EXPECT_EQ(b.tab_keys.get_untracked().size(), 3u);
        EXPECT_NE(selected_key(b), opened);
    });
}

TEST_F(ChromeMenusTest, RecentlyClosedListsTwelveAndReopenFollowsTheStack) {
    on_browser_thread([&] {
        Browser b = browser_with_pages(1);
        const auto reopen_enabled = [&] {
            // Built again on each call, so the flag is read from a bar made after the latest
            // close.
            const auto bar = vuro::untrack([&] { return browser_commands_and_menus(b); });
            return enabled(*find_entry(bar, "menu_reopen_tab"));
        };
        const auto closed_entries = [&] {
            const auto bar = vuro::untrack([&] { return browser_commands_and_menus(b); });
            // Index 3 is the history menu and its fifth entry holds the closed tabs. The list is
            // returned by value, since bar ends with this call.
            return *(*bar[3].children)[4].children;
        };
        EXPECT_FALSE(reopen_enabled());
        auto none = closed_entries();
        // With nothing closed the list is not empty: it has one disabled entry that says so.
        ASSERT_EQ(none.size(), 1u);
        EXPECT_EQ(title_of(none[0]), chrome_text("no_closed_tabs"));
        EXPECT_FALSE(enabled(none[0]));

        // Runs from 0 to 12, so thirteen tabs are closed, which is enough to show that the list is
        // cut at its limit. Only the last one gets a title made of spaces.
        for (int i = 0; i < 13; ++i) {
            const std::string key = browser_open_tab_with(b, "https://closed" + std::to_string(i) + ".example/x",
                                                          i == 12 ? "  " : "Page", false, std::nullopt, false);
            sync_views(b);
            browser_close_tab(b, key);
            sync_views(b);
        }
        EXPECT_TRUE(reopen_enabled());
        const auto listed = closed_entries();
        ASSERT_EQ(listed.size(), kRecentlyClosedLimit);
        EXPECT_EQ(title_of(listed[0]), "https://closed12.example/x");  // a blank title shows the address
        // The newest comes first, so index 1 is the tab closed with i = 11, which had a real
        // title.
        EXPECT_EQ(title_of(listed[1]), "Page");
        // Only a wholly blank title is replaced; any other keeps its outer spaces.
        EXPECT_EQ(browser_closed_tab_title("  Kept  ", "https://a.example/"), "  Kept  ");
    });
}

TEST_F(ChromeMenusTest, PageEntriesNeedAPageAndTheMoreMenusDesktopEntryFollowsThem) {
    on_browser_thread([&] {
        Browser b = browser_state_new();
        browser_open_tab_with(b, "", "", true, std::nullopt, false);  // its start page
        sync_views(b);
        // Both menus are built once, on the start page, and read again after the navigation. Their
        // enabled flags must therefore follow the browser's state and not be fixed when the menu
        // is built.
        const auto bar = vuro::untrack([&] { return browser_commands_and_menus(b); });
        const auto more = vuro::untrack([&] { return browser_more_menu(b); });
        for (const char* id :
             {"menu_find", "menu_reload", "menu_zoom_in", "menu_zoom_out", "menu_zoom_reset", "menu_add_bookmark"}) {
            EXPECT_FALSE(enabled(*find_entry(bar, id))) << id;
        }
        // A new tab needs no page, which shows that the bar as a whole is not disabled.
        EXPECT_TRUE(enabled(*find_entry(bar, "menu_new_tab")));
        EXPECT_FALSE(enabled(*find_entry(more, "more_desktop_site")));

        browser_navigate_current(b, "https://a.example/", true);
        settle();
        sync_views(b);
        EXPECT_TRUE(enabled(*find_entry(bar, "menu_find")));
        EXPECT_TRUE(enabled(*find_entry(more, "more_desktop_site")));
    });
}

TEST_F(ChromeMenusTest, TheChromesMenusHaveTheirEntriesInOrder) {
    on_browser_thread([&] {
        Browser b = browser_with_pages(1);
        const auto titles = [](const vp::PieceMenuItems& items) {
            std::vector<std::string> out;
            // A separator is an entry of its own, shown here as "-", so it counts in the sizes and
            // indexes below.
            for (const auto& entry : items) out.push_back(entry.separator ? "-" : title_of(entry));
            return out;
        };
        EXPECT_EQ(titles(browser_tab_context_menu(b, "1")),
                  (std::vector<std::string>{chrome_text("duplicate_tab"), "-", chrome_text("close_tab"),
                                            chrome_text("close_other_tabs"), chrome_text("reopen_closed_tab")}));
        EXPECT_EQ(titles(browser_tabs_menu_items(b)),
                  (std::vector<std::string>{chrome_text("new_tab"), chrome_text("new_private_tab"), "-",
                                            chrome_text("close_tab")}));
        EXPECT_EQ(vuro::untrack([&] { return browser_toolbar_menu_items(b); }).size(), 17u);
        EXPECT_EQ(vuro::untrack([&] { return browser_more_menu(b); }).size(), 16u);
        const auto blocking = vuro::untrack([&] { return browser_site_blocking_menu_items(b); });
        ASSERT_EQ(blocking.size(), 7u);
        EXPECT_FALSE(enabled(blocking[0]));

        b.selected_key.set(std::nullopt);
        // Built after the selection is cleared. The separator takes index 2, which puts the close
        // entry at 3; running it must leave the one tab open.
        const auto tabs_menu = browser_tabs_menu_items(b);
        (*tabs_menu[3].action)();  // close with nothing selected
        EXPECT_EQ(b.tab_keys.get_untracked().size(), 1u);
    });
}

}  // namespace
}  // namespace chrome_menus_test
}  // namespace pellix
