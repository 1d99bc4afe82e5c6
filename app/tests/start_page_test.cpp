/*
 * Mounts the start page in a headless view tree and checks what it shows by element id. A test
 * fills the library with visits or bookmarks, opens a browser on the empty address, mounts
 * library_start_page for the selected tab, then settles until the library's answer turns up as
 * tiles or as the empty text. The library outlives a test, so those about favorites clear the
 * bookmarks before they mount a page. An edit made while a page is mounted is followed by
 * library_revision_bump before the test waits for the change.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <variant>

#include "browser/tab_set.hpp"
#include "browser_fixture.hpp"
#include "catalog/chrome_ids.hpp"
#include "catalog/chrome_text.hpp"
#include "library/favicons.hpp"
#include "library/library_tasks.hpp"
#include "pellix/model/address_forms.hpp"
#include "pellix/preferences/keys.hpp"
#include "start_page/start_page.hpp"
#include "view_fixture.hpp"
#include "views/chrome_pieces.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/prefs/typed.hpp"

namespace pellix {
namespace start_page_test {
namespace {

using testing::BrowserTest;
using testing::ViewTree;

// The helpers are static and keep nothing in the fixture; what they write goes to the shared
// library. The tile ids are built from the same values the helpers store, so a test can ask for a
// tile without searching for it.
class StartPageTest : public BrowserTest {
protected:
    static std::string site(int n) { return "https://site" + std::to_string(n) + ".start.example/"; }
    static std::string frequent(int n) { return vuro::tree_element_id_keyed_str(kFrequentId, site(n)).text; }
    // A favorite is keyed by its bookmark's number, not by its address, so its tile can only be
    // named after add_bookmark has returned.
    static std::string favorite(std::uint64_t id) { return vuro::tree_element_id_keyed_u64(kFavoriteId, id).text; }

    // Sites 0..count-1, each visited more often than the next, all just now.
    static void visit_sites(int count) {
        // One reading of the clock serves all sites, so the order comes from the number of visits:
        // site 0 gets 30, stamped now down to now - 29, and site 9 gets 21. A count above 30 would
        // add sites without a single visit.
        const std::int64_t now = browser_now_ms();
        for (int n = 0; n < count; ++n) {
            for (int v = 0; v < 30 - n; ++v) visit(site(n), "Site " + std::to_string(n), now - v);
        }
    }

    // The library is the process's: other tests leave bookmarks behind.
    static void remove_all_bookmarks() {
        (void)library_edit_submit([](ModelContainer& c) { return library_clear_bookmarks(c); }).wait().value();
    }
    // Submits the edit, blocks until its result is there and hands back the new bookmark's id.
    static std::uint64_t add_bookmark(const std::string& url, const std::string& title) {
        const auto id =
            library_store()
                .submit_edit<std::uint64_t>(
                    false, [=](ModelContainer& c) { return library_add_bookmark(c, url, title, browser_now_ms()); })
                .wait()
                .value();
        // Comes after the wait, so that whoever reads again because of the bump finds the bookmark
        // already stored.
        library_revision_bump();
        return id;
    }
};

// Ten sites compete for eight places: 0 to 7 get a tile, 8 and 9, with the fewest visits, do not.
TEST_F(StartPageTest, FrequentSitesShowUpToEightTilesUnlessPrivateOrSwitchedOff) {
    on_browser_thread([&] {
        ViewTree tree;
        visit_sites(10);
        Browser b = browser_on("");
        const BrowserTab plain = selected(b);
        tree.mount(library_start_page(plain, b));
        // The tiles come from a library read, so the test waits for the first one before it checks
        // the others, above all those that must be missing.
        settle_until([&] { return tree.has(frequent(0)); });
        for (int n = 0; n < 8; ++n) EXPECT_TRUE(tree.has(frequent(n))) << n;
        EXPECT_FALSE(tree.has(frequent(8)));
        EXPECT_FALSE(tree.has(frequent(9)));
        EXPECT_FALSE(tree.has("private_explainer"));

        // The preference changes while the page stays mounted, so the tiles have to go and come
        // back without a new mount.
        const auto shown = vuro::prefs_bool_signal(kPrefStartFrequent);
        shown.set(false);
        settle();
        EXPECT_FALSE(tree.has(frequent(0)));
        shown.set(true);
        settle();
        EXPECT_TRUE(tree.has(frequent(0)));

        TabSpec spec;
        spec.is_private = true;
        const std::string key = browser_open_tab(b, spec, true, std::nullopt);
        sync_views(b);
        const BrowserTab hidden = tab(b, key);
        // The second page joins the first in the same tree, as the two start page ids below
        // confirm. A search of the whole tree would therefore find the plain tab's "Site 0", which
        // is why the last check looks only under the private page.
        tree.mount(library_start_page(hidden, b));
        settle();
        EXPECT_TRUE(tree.has("private_explainer"));
        EXPECT_TRUE(tree.has(vuro::tree_element_id_keyed_u64(kStartPageId, hidden.id).text));
        EXPECT_TRUE(tree.has(vuro::tree_element_id_keyed_u64(kStartPageId, plain.id).text));
        // The plain tab's tiles are still the only ones.
        const auto under = tree.texts_under(vuro::tree_element_id_keyed_u64(kStartPageId, hidden.id).text);
        EXPECT_EQ(std::count(under.begin(), under.end(), "Site 0"), 0);
    });
}

TEST_F(StartPageTest, FavoritesReplaceTheEmptyTextAndATapLoadsInTheSameTab) {
    on_browser_thread([&] {
        ViewTree tree;
        // Recording starts before the mount so that the tile's caption is among the labels; its
        // wrapping is read from the recorded props further down.
        std::map<vuro::NodeId, vuro::LabelProps>& labels = tree.record_labels();
        remove_all_bookmarks();
        Browser b = browser_on("");
        const BrowserTab t = selected(b);
        tree.mount(library_start_page(t, b));
        settle_until([&] { return tree.has("favorites_empty"); });

        const std::uint64_t id = add_bookmark("https://fav.start.example/page", "Fav");
        settle_until([&] { return tree.has(favorite(id)); });
        EXPECT_FALSE(tree.has("favorites_empty"));
        // One tab before the tap and one after it, together with the changed address of t, show
        // that the tap reused this tab.
        EXPECT_EQ(b.tab_keys.get_untracked().size(), 1u);
        // A reader hears the tile as a button named by its caption, and
        // the keyboard reaches it with Tab.
        const vuro::Semantics read =
            vuro::tree_semantics_of(vuro::tree_find_element(favorite(id))->pack()).value_or(vuro::Semantics{});
        EXPECT_EQ(read.label, "Fav");
        EXPECT_EQ(read.role, kRoleButton);
        // Its caption wraps in at most two lines, however long the title.
        const auto caption =
            std::find_if(labels.begin(), labels.end(), [](const auto& made) { return made.second.text == "Fav"; });
        // Stops the test here, since the next lines read through the iterator.
        ASSERT_NE(caption, labels.end());
        EXPECT_EQ(caption->second.wrap, 1);
        EXPECT_EQ(caption->second.max_lines, 2);
        // The toolkit calls are compared as text. The comma before the tile's name and the one
        // after it keep out nodes whose names merely contain it, and the count of one means the
        // tile was made focusable exactly once.
        const auto focusable = tree.fake->calls_of("tk_set_focusable");
        const std::string tile_view = tree.fake->node_name(*vuro::tree_find_element(favorite(id)));
        EXPECT_EQ(std::count_if(focusable.begin(), focusable.end(),
                                [&](const std::string& call) {
                                    return call.find(", " + tile_view + ", own)") != std::string::npos;
                                }),
                  1)
            << ::testing::PrintToString(focusable);

        tree.post(favorite(id), vuro::PieceEvent::Tap{});
        settle();
        EXPECT_TRUE(t.typed_navigation.get_untracked());
        EXPECT_EQ(t.url.get_untracked(), "https://fav.start.example/page");
        EXPECT_FALSE(t.on_start_page.get_untracked());
        EXPECT_EQ(b.tab_keys.get_untracked().size(), 1u);

        remove_all_bookmarks();
        // remove_all_bookmarks makes no bump of its own, unlike add_bookmark, so one has to follow
        // while a page is mounted.
        library_revision_bump();
        settle_until([&] { return tree.has("favorites_empty"); });
        EXPECT_FALSE(tree.has(favorite(id)));
    });
}

// Someone with favorites never reads that they have none: the empty text
// waits for the library's answer. It showed until then, on every new tab.
TEST_F(StartPageTest, TheEmptyTextWaitsForTheFavoritesToBeRead) {
    on_browser_thread([&] {
        ViewTree tree;
        std::map<vuro::NodeId, vuro::LabelProps>& labels = tree.record_labels();
        // Counts in the record of labels made. The tree at the time of the check would no longer
        // hold a text that had shown only for a moment.
        const auto empty_texts = [&] {
            return std::count_if(labels.begin(), labels.end(),
                                 [](const auto& made) { return made.second.text == chrome_text("favorites_empty"); });
        };
        remove_all_bookmarks();
        // The bookmark exists before the page is mounted, so the very first answer from the
        // library already holds a favorite.
        const std::uint64_t id = add_bookmark(site(1), "Site 1");
        Browser b = browser_on("");
        tree.mount(library_start_page(selected(b), b));
        settle_until([&] { return tree.has(favorite(id)); });
        EXPECT_EQ(empty_texts(), 0);

        // Once the favorites are known, removing the last one shows it.
        remove_all_bookmarks();
        library_revision_bump();
        settle_until([&] { return tree.has("favorites_empty"); });
        EXPECT_FALSE(tree.has(favorite(id)));
        EXPECT_EQ(empty_texts(), 1);
    });
}

TEST_F(StartPageTest, TheFavoritesStartAtTheTopOfTheTab) {
    on_browser_thread([&] {
        ViewTree tree;  // 800 by 600
        remove_all_bookmarks();
        const std::uint64_t only = add_bookmark(site(1), "Site 1");
        Browser b = browser_on("");
        const BrowserTab tab = selected(b);
        tree.mount(library_start_page(tab, b));
        settle_until([&] { return tree.has(favorite(only)); });
        // Frames come from a layout pass, so one runs before they are read.
        vuro::tree_relayout_now();
        const auto page = tree.window_frame(vuro::tree_element_id_keyed_u64(kStartPageId, tab.id).text);
        ASSERT_TRUE(page);
        EXPECT_LE(page->y, 16);  // its inset from the top, not centred down the tab's height
        // A page stretched over the tab would be 600 high; one tile's worth of content has to stay
        // under half of that.
        EXPECT_LT(page->height, 300);
        remove_all_bookmarks();
    });
}

TEST_F(StartPageTest, FavoritesBeyondTheWindowCanBeScrolledTo) {
    on_browser_thread([&] {
        ViewTree tree;  // 800 by 600
        remove_all_bookmarks();
        // Ends up as the id of "Site 59", the bookmark added last, whose tile is expected below
        // the window.
        std::uint64_t last = 0;
        for (int n = 0; n < 60; ++n) last = add_bookmark(site(n), "Site " + std::to_string(n));
        Browser b = browser_on("");
        tree.mount(library_start_page(selected(b), b));
        settle_until([&] { return tree.has(favorite(last)); });
        vuro::tree_relayout_now();
        const auto tile = tree.window_frame(favorite(last));
        ASSERT_TRUE(tile);
        // A precondition of the test: if the tile fitted into the 600 high window, finding a
        // scroll view would prove nothing.
        ASSERT_GT(tile->y, 600);
        bool scrolls = false;
        // Climbs from the tile through its parents to the null id above the root; one scroll view
        // anywhere on the way is enough.
        for (vuro::NodeId up = *vuro::tree_find_element(favorite(last)); !up.is_null();
             up = tree.host->node(up)->parent) {
            scrolls = scrolls || tree.host->node(up)->kind == "vuro.scroll";
        }
        EXPECT_TRUE(scrolls);
        // Leaves none of the 60 bookmarks to later tests in the process. No bump is needed, as
        // nothing more is checked here.
        remove_all_bookmarks();
    });
}

TEST_F(StartPageTest, AFaviconThatArrivesLaterSwapsOnlyItsTile) {
    on_browser_thread([&] {
        ViewTree tree;
        visit_sites(1);
        Browser b = browser_on("");
        tree.mount(library_start_page(selected(b), b));
        settle_until([&] { return tree.has(frequent(0)); });
        // The icon's place is 0.7 of the 60-point tile.
        const auto has_icon_place = [&] {
            // Lays the tree out anew on each call, because the icon is recognised only by the size
            // of its frame.
            vuro::tree_set_root_size_and_layout(vuro::tree_root_node(), 800, 600);
            bool found = false;
            // A lambda has no name to call itself by, so it is passed to itself as self.
            const auto walk = [&](auto&& self, vuro::NodeId node) -> void {
                const auto& record = *tree.host->node(node);
                // 60 * 0.7 = 42, so a 42 by 42 frame under the tile is taken for the icon's place.
                // Other content of exactly that size would be mistaken for it, which the check
                // before the icon arrives rules out.
                if (record.frame && record.frame->width == 42 && record.frame->height == 42) found = true;
                for (const auto child : record.children) self(self, child);
            };
            walk(walk, *vuro::tree_find_element(frequent(0)));
            return found;
        };
        // Kept to compare at the end: the same node id means the tile stayed and only its content
        // changed.
        const auto tile = vuro::tree_find_element(frequent(0));
        EXPECT_FALSE(has_icon_place());
        // Icons are filed under the site key of the address, not under the address itself. The
        // check that follows is on the place the icon takes in the layout, not on its pixels.
        library_favicons().remember(*addr_site_key(site(0)), std::make_shared<const std::string>("PNG"));
        settle();
        EXPECT_TRUE(has_icon_place());
        EXPECT_EQ(vuro::tree_find_element(frequent(0)), tile);
    });
}

}  // namespace
}  // namespace start_page_test
}  // namespace pellix
