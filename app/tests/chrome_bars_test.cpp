// The bars on a recording tree: what the bottom bar enables and what the
// compact bar shows while a page loads, on a start page and in a private tab.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "actions/commands.hpp"
#include "browser/tab_set.hpp"
#include "browser/window_effects.hpp"
#include "browser_fixture.hpp"
#include "catalog/chrome_ids.hpp"
#include "catalog/chrome_text.hpp"
#include "root/tab_views.hpp"
#include "view_fixture.hpp"
#include "views/address_bar_views.hpp"
#include "views/chrome_pieces.hpp"
#include "views/error_page.hpp"
#include "views/library_rows.hpp"
#include "views/toolbar.hpp"
#include "vuro/core/animation.hpp"
#include "vuro/core/appearance.hpp"
#include "vuro/core/direction.hpp"
#include "vuro/core/navigation.hpp"
#include "vuro/core/piece_props.hpp"
#include "vuro/core/text_field_selection.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/core/tree_driver.hpp"
#include "vuro/reactive/watch.hpp"

namespace pellix {
namespace chrome_bars_test {
namespace {

using testing::BrowserTest;
using testing::ViewTree;

// The tests here mount views on a ViewTree, write signals of the Browser or of its selected tab,
// call settle() and then look elements up by id. The bodies run through on_browser_thread, and a
// read of the tree comes after the settle() that follows the change it checks.
class ChromeBarsTest : public BrowserTest {
protected:
    // A browser with one tab on a.example, its tab list mounted and settled.
    Browser mount_tab_list(ViewTree& tree) {
        // The tab is opened before the list is mounted, so the list is built around an existing
        // page, and the settle() lets callers use selected(b) and look up elements straight away.
        Browser b = browser_state_new();
        browser_open_tab_with(b, "https://a.example/", "", true, std::nullopt, false);
        tree.mount(browser_tab_list(b));
        settle();
        return b;
    }
    // The progress line's drawing, while it holds one.
    static std::optional<vuro::NodeId> progress_drawing(const ViewTree& tree) {
        // The element has to exist even when nothing is loading; what comes and goes is the canvas
        // inside it. This helper returns a value, so it cannot use ASSERT, which returns void, and
        // the check on line below guards the dereference instead.
        const auto line = vuro::tree_find_element("progress");
        EXPECT_TRUE(line);
        std::optional<vuro::NodeId> found;
        // A lambda cannot name itself, so it is handed to itself as self. The return type is
        // spelled out because the recursive call needs it before it could be deduced.
        const auto walk = [&](auto&& self, vuro::NodeId node) -> void {
            const auto& record = *tree.host->node(node);
            // The walk does not stop at a match: with several canvases the last one in depth-first
            // order would be returned, and with none the result stays empty.
            if (record.kind == "vuro.canvas") found = node;
            for (const auto child : record.children) self(self, child);
        };
        if (line) walk(walk, *line);
        return found;
    }
};

TEST_F(ChromeBarsTest, TheBarsFollowTheSelectedTab) {
    on_browser_thread([&] {
        ViewTree tree;
        Browser b = browser_state_new();
        browser_open_tab_with(b, "", "", true, std::nullopt, false);  // a start page
        // This test mounts the bars without the tab list, so it syncs the views itself after
        // opening the tab and before it asks for selected(b).
        sync_views(b);
        tree.mount(browser_bottom_bar(b));
        tree.mount(browser_compact_bar(b));
        settle();

        // One tab goes through the three steps in this order. The first step writes nothing and so
        // sees the tab as it was opened; no step leads back to the start page, so the order
        // matters.
        const struct {
            const char* name;
            bool loading;
            bool page;
        } steps[] = {{"start page", false, false}, {"loading", true, true}, {"loaded", false, true}};
        for (const auto& step : steps) {
            if (step.page) {
                const BrowserTab t = selected(b);
                t.url.set(std::string("https://a.example/"));
                t.on_start_page.set(false);
                t.loaded.set(true);
                // An empty progress is what ends the loading state. The value 0.4 is the one read
                // back further down as 40 percent.
                t.progress.set(step.loading ? std::optional<double>(0.4) : std::nullopt);
            }
            settle();
            EXPECT_EQ(tree.enabled("share"), step.page) << step.name;
            EXPECT_FALSE(tree.enabled("back")) << step.name;
            EXPECT_TRUE(tree.enabled("library")) << step.name;
            // The progress element is looked up in each step, but a drawing is expected in the
            // loading step alone.
            const std::optional<vuro::NodeId> drawing = progress_drawing(tree);
            EXPECT_EQ(drawing.has_value(), step.loading) << step.name;
            if (drawing) {
                // A screen reader reads the progress on the drawing itself.
                const vuro::Semantics read = vuro::tree_semantics_of(drawing->pack()).value_or(vuro::Semantics{});
                // When the drawing has no semantics, the empty record stands in, so this
                // comparison reports the failure rather than a dereference going wrong.
                EXPECT_EQ(read.label, chrome_text_numbers("load_progress", {{"percent", 40}})) << step.name;
                EXPECT_EQ(read.role, kRoleProgressBar) << step.name;
            }
            // One element serves both purposes: under the id reload it carries the stop text while
            // the page loads and the reload text afterwards, and on the start page it is absent.
            EXPECT_EQ(tree.has("reload"), step.page) << step.name;
            // An absent button reads as the empty string here, which is what the start page step
            // expects.
            EXPECT_EQ(tree.text_of("reload").value_or(""),
                      step.page ? chrome_text(step.loading ? "stop_loading" : "reload") : "")
                << step.name;
        }
        EXPECT_EQ(vuro::untrack([&] { return browser_resting_address_text(b); }), "a.example");
    });
}

TEST_F(ChromeBarsTest, TheBottomBarsFiveButtonsShareTheNarrowestWindowsWidth) {
    on_browser_thread([&] {
        ViewTree tree;
        // A button's own width of 26 is well below the share of 68.8 it should get, so a row that
        // left buttons at their natural size would fail the width check.
        tree.fake->kind_sizes["vuro.button"] = vuro::Size{26, 22};
        Browser b = browser_state_new();
        browser_open_tab_with(b, "", "", true, std::nullopt, false);
        sync_views(b);
        tree.mount(browser_bottom_bar(b));
        settle();
        // The layout is run with an explicit root size, as the frames checked below depend on the
        // 360 width.
        vuro::tree_set_root_size_and_layout(vuro::tree_root_node(), 360, 700);
        // The row's padding of 8 on either side leaves 344 for five equal shares,
        // those with a context menu (share, all tabs) included.
        const char* ids[] = {"back", "forward", "share", "library", "tabs_button"};
        // With shares of 68.8, the third button (i = 2) starts at 8 + 137.6 = 145.6. The tolerance
        // of 0.5 leaves room for frames rounded to whole units, such as 69 for 68.8.
        for (std::size_t i = 0; i < std::size(ids); ++i) {
            const auto frame = tree.window_frame(ids[i]);
            // The assertion stops the test here, since the two checks after it dereference the
            // frame.
            ASSERT_TRUE(frame) << ids[i];
            EXPECT_NEAR(frame->width, 344.0 / 5, 0.5) << ids[i];
            EXPECT_NEAR(frame->x, 8 + static_cast<double>(i) * 344.0 / 5, 0.5) << ids[i];
        }
    });
}

TEST_F(ChromeBarsTest, TheStandardBarShowsTheLockOnlyWhileRestingOnASecurePage) {
    on_browser_thread([&] {
        ViewTree tree;
        Browser b = browser_state_new();
        browser_open_tab_with(b, "", "", true, std::nullopt, false);
        sync_views(b);
        // The bar is mounted once and taken through three states: a start page, a secure page at
        // rest, and the same page while its address is edited.
        tree.mount(browser_top_bar(b));
        settle();
        EXPECT_FALSE(tree.has("address_lock"));  // the search glyph, without an id
        for (const char* id : {"home", "new_tab_button", "tabs_button", "more"}) EXPECT_TRUE(tree.has(id)) << id;

        const BrowserTab t = selected(b);
        // The address, the start page flag and the loaded flag change together before one
        // settle(), so the bar is checked in the finished state and not between the writes.
        t.url.set(std::string("https://a.example/"));
        t.on_start_page.set(false);
        t.loaded.set(true);
        settle();
        EXPECT_TRUE(tree.has("address_lock"));
        // A screen reader reads the lock by its name, on the lock itself.
        const auto lock = vuro::tree_find_element("address_lock");
        // The element is dereferenced on the next line, so a missing lock has to end the test
        // here.
        ASSERT_TRUE(lock.has_value());
        EXPECT_EQ(vuro::tree_semantics_of(lock->pack()).value_or(vuro::Semantics{}).label,
                  chrome_text("secure_connection"));

        // Nothing but the editing flag changes. The tab still has its https address, so the lock
        // goes away because of the editing and not because of the page.
        b.address.editing.set(true);
        settle();
        EXPECT_FALSE(tree.has("address_lock"));
        // The home button gives way while the address is edited, and a cancel button takes its
        // place in the bar.
        EXPECT_FALSE(tree.has("home"));
        EXPECT_TRUE(tree.has("address_cancel"));
    });
}

TEST_F(ChromeBarsTest, APrivateTabShowsItsPageLikeAnyOther) {
    on_browser_thread([&] {
        ViewTree tree;
        Browser b = browser_state_new();
        // The fourth field makes the tab private, which the is_private check below confirms.
        browser_open_tab(b, TabSpec{std::nullopt, "https://secret.example/", "", true, false}, true, std::nullopt);
        sync_views(b);
        tree.mount(browser_bottom_bar(b));
        tree.mount(browser_compact_bar(b));
        settle();
        EXPECT_TRUE(selected(b).is_private);
        // Unlike the first test, nothing here writes the loaded or start page flags: the address
        // given at opening is enough to enable sharing.
        EXPECT_TRUE(tree.enabled("share"));
        // The private tab's address is shortened by the same rule as in an ordinary tab.
        EXPECT_EQ(vuro::untrack([&] { return browser_resting_address_text(b); }), "secret.example");
    });
}

// The title and message wrap in the page's column: cut to one line, the
// certificate warning lost its second sentence behind an ellipsis. The title
// reads as the page's heading, where it was plain text to a reader.
TEST_F(ChromeBarsTest, TheErrorPageOffersVisitAnywayForCertificateFailuresOnly) {
    on_browser_thread([&] {
        ViewTree tree;
        // Recording is asked for before the view is mounted, so that the labels built by the mount
        // are in the map. It is keyed by node, which lets a label be found from its element id.
        std::map<vuro::NodeId, vuro::LabelProps>& labels = tree.record_labels();
        Browser b = browser_on("https://a.example/");
        const BrowserTab t = selected(b);
        // Both errors use the same address and differ in their kind alone, so the kind decides
        // whether the second button appears. The first kind offers just the retry.
        t.load_error.set(LoadError{"https://a.example/", LoadErrorKind::Secure});
        tree.mount(browser_load_error_view(t));
        settle();
        // The element ids of an error page end in the tab's id, so each lookup has to append it.
        const std::string key = std::to_string(t.id);
        EXPECT_TRUE(tree.has("error_retry:" + key));
        EXPECT_FALSE(tree.has("error_visit_anyway:" + key));
        // The error is replaced while the view is mounted, so the page has to add the button and
        // change its texts in place.
        t.load_error.set(LoadError{"https://a.example/", LoadErrorKind::Certificate});
        settle();
        EXPECT_TRUE(tree.has("error_visit_anyway:" + key));
        EXPECT_EQ(tree.text_of("error_title:" + key), chrome_text("error_certificate_title"));
        for (const char* id : {"error_title:", "error_message:"}) {
            const auto text = vuro::tree_find_element(id + key);
            // Both halves are needed: the first allows the dereference, and the second keeps the
            // operator[] below from inserting default props for a label that was not recorded.
            ASSERT_TRUE(text && labels.contains(*text)) << id;
            EXPECT_EQ(labels[*text].wrap, 1) << id;
        }
        // A reader's heading keys find the page by its title.
        const vuro::Semantics title =
            vuro::tree_semantics_of(vuro::tree_find_element("error_title:" + key)->pack()).value_or(vuro::Semantics{});
        // The lookup just above dereferences without a check because the loop has already asserted
        // that the title element exists.
        EXPECT_EQ(title.role, kRoleHeading);
        EXPECT_EQ(title.role_detail, 1);
    });
}

}  // namespace
}  // namespace chrome_bars_test
}  // namespace pellix

namespace pellix {
namespace chrome_bars_test {
namespace {

// The root holds the bars back while it builds the pages, so the first
// page's view, and with it its engine, comes before the rest of the chrome.
TEST_F(ChromeBarsTest, HeldBarsAreBuiltAroundThePagesOnceReleased) {
    on_browser_thread([&] {
        ViewTree tree;
        Browser b = browser_state_new();
        browser_open_tab_with(b, "https://a.example/", "", true, std::nullopt, false);
        // The signal starts out false, which is what holds the bars back when the tab list is
        // mounted with it.
        const vuro::Signal<bool> bars_built = vuro::signal_new(false);
        tree.mount(browser_tab_list(b, bars_built));
        settle();
        // The page finishes loading while the bars are still held, so the checks below show that a
        // loaded page does not release them.
        selected(b).loaded.set(true);
        settle();
        // Counts the web view nodes in the whole tree, starting at its root, so a second view
        // would be noticed wherever it was put.
        const auto web_views = [&] {
            std::size_t count = 0;
            const auto walk = [&](auto&& self, vuro::NodeId node) -> void {
                const auto& record = *tree.host->node(node);
                if (record.kind == "vuro.piece.webview") ++count;
                for (const auto child : record.children) self(self, child);
            };
            walk(walk, vuro::tree_root_node());
            return count;
        };
        // While the bars are held, the page already has its web view; the missing progress element
        // stands for the bars around it.
        EXPECT_EQ(web_views(), 1U);
        EXPECT_FALSE(tree.has("progress"));

        // The same signal that was passed to the tab list releases the bars, with no new mount.
        bars_built.set(true);
        settle();
        EXPECT_TRUE(tree.has("progress"));
        EXPECT_EQ(web_views(), 1U);  // the page stays as it was built
    });
}

// Find on Page with its bar already shown, the keyboard gone to a button of
// the bar or to the page, brings the keyboard back to the find field.
TEST_F(ChromeBarsTest, FindOnPageGivesTheShownFindFieldTheKeyboardAgain) {
    on_browser_thread([&] {
        ViewTree tree;
        Browser b = mount_tab_list(tree);
        // The call returns the command as a function, and the second pair of parentheses runs it.
        view_command_find_on_page(b)();
        settle();
        const auto field = vuro::tree_find_element("find_field");
        ASSERT_TRUE(field);
        // The recorder writes its calls as text, so the field is recognised by the name the
        // recorder gives its node.
        const std::string node = vuro::FakeRecorder::node_name(*field);
        const auto focus_requests = [&] { return tree.fake->calls_of("tk_set_focused"); };
        ASSERT_FALSE(focus_requests().empty());
        // Other focus requests may come before this one, so just the last is compared: it must
        // name the find field and end in true.
        EXPECT_TRUE(focus_requests().back().ends_with(", " + node + ", true)")) << focus_requests().back();
        // The test reports the focus changes itself: the field gains the keyboard and then loses
        // it, while the find bar stays shown.
        tree.post("find_field", vuro::PieceEvent::FocusChanged{true});
        tree.post("find_field", vuro::PieceEvent::FocusChanged{false});
        settle();
        // The last recorded request already names this field, so comparing text alone would pass
        // without a new request. The count taken here lets the test demand one.
        const std::size_t before = focus_requests().size();

        view_command_find_on_page(b)();
        settle();
        // The second command must add at least one request; only then does the last one say
        // anything about it.
        ASSERT_GT(focus_requests().size(), before);
        EXPECT_TRUE(focus_requests().back().ends_with(", " + node + ", true)")) << focus_requests().back();
    });
}

// The find text a tab keeps after a load hid its bar comes back selected,
// whether Find on Page builds the bar or finds it shown, so that typing
// replaces it instead of adding to it.
TEST_F(ChromeBarsTest, FindOnPageOffersTheKeptFindTextSelected) {
    on_browser_thread([&] {
        ViewTree tree;
        Browser b = mount_tab_list(tree);
        const BrowserTab tab = selected(b);
        // The second letter takes two bytes in UTF-8, so the text has seven bytes but six
        // characters. The escape ends before the r, which is not a hexadecimal digit.
        tab.find_query.set(std::string("h\xc3\xa4rbor"));  // six characters
        // Collects the selections from the recorded updates and then clears the record, so each
        // call returns just what was sent since the previous one.
        const auto selections = [&] {
            std::vector<vuro::TextFieldSelection> found;
            for (const vuro::AnyBox& update : tree.fake->updates)
                if (const auto* selection = update.get<vuro::TextFieldSelection>()) found.push_back(*selection);
            tree.fake->updates.clear();
            return found;
        };
        // The end of the range counts characters: 6 covers the whole text, where a count of bytes
        // would give 7.
        const vuro::TextFieldSelection all{0, 6, "h\xc3\xa4rbor"};

        view_command_find_on_page(b)();
        settle();
        ASSERT_TRUE(tree.has("find_field"));
        const auto built = selections();
        ASSERT_FALSE(built.empty());
        // Several selections may be sent while the bar is built. The last is the one left in
        // effect, so that is the one compared.
        EXPECT_EQ(built.back(), all);

        tree.post("find_field", vuro::PieceEvent::FocusChanged{false});
        settle();
        (void)selections();
        // The call just above empties the record after the focus change, so that the selections
        // read next come from this second command.
        view_command_find_on_page(b)();
        settle();
        const auto again = selections();
        ASSERT_FALSE(again.empty());
        EXPECT_EQ(again.back(), all);
    });
}

TEST_F(ChromeBarsTest, TheTabListShowsTheStripOverviewFindBarAndSignInSheetWhenAskedFor) {
    on_browser_thread([&] {
        ViewTree tree;
        Browser b = mount_tab_list(tree);
        ASSERT_TRUE(tree.has("tabs"));
        // The handle is kept because the checks below need this tab's id and its find flag after a
        // second tab has been opened.
        const BrowserTab first = selected(b);  // its page built the record
        EXPECT_FALSE(tree.has("tab_strip"));

        // With one tab the strip was absent; the second tab brings it up, and it lists the first
        // tab under its id.
        browser_open_tab_with(b, "https://b.example/", "", false, std::nullopt, false);
        settle();
        EXPECT_TRUE(tree.has("tab_strip"));
        EXPECT_TRUE(tree.has("tab:" + std::to_string(first.id)));

        EXPECT_FALSE(tree.has("find_field"));
        // The find bar is asked for on the tab, whereas the overview, the hidden bars and the
        // sheet below are asked for on the browser.
        first.find_shown.set(true);
        settle();
        EXPECT_TRUE(tree.has("find_field"));
        EXPECT_TRUE(tree.has("find_bar"));

        b.overview_shown.set(true);
        settle();
        EXPECT_TRUE(tree.has("overview"));
        EXPECT_TRUE(tree.has("tab_card:" + std::to_string(first.id)));
        b.overview_shown.set(false);
        settle();

        EXPECT_FALSE(tree.has("mini_bar"));
        // Hiding the bars swaps the address bar for the mini bar, and clearing the flag brings the
        // address bar back.
        b.bars_hidden.set(true);
        settle();
        EXPECT_TRUE(tree.has("mini_bar"));
        EXPECT_FALSE(tree.has("address_bar"));
        b.bars_hidden.set(false);
        settle();
        EXPECT_TRUE(tree.has("address_bar"));

        // The value 1 presents the sign-in sheet and 0 closes it.
        b.sheet.set(1);
        settle();
        EXPECT_TRUE(tree.has("sign_in_user"));
        EXPECT_TRUE(tree.has("sign_in_password"));
        EXPECT_FALSE(tree.has("sign_in_failed"));  // a first attempt
        // Its content stays until the native dismissal ends; asked again
        // before that, the sheet is rebuilt.
        b.sheet.set(0);
        settle();
        // Asked again after a rejected attempt, the sheet says so from the start.
        b.sign_in_request.set(vuro::webview::AuthRequest{"a.example", "realm", 1, false});
        // The request is in place before the sheet is asked for, so the sheet's first build
        // already knows of the rejected attempt.
        b.sheet.set(1);
        settle();
        EXPECT_TRUE(tree.has("sign_in_failed"));
        b.sheet.set(0);
        settle();
    });
}

// The cover holding the element, found by walking up from it.
std::optional<vuro::NodeId> cover_of(const ViewTree& tree, std::string_view element_id) {
    // The climb starts at the element itself, so an element that is a cover is its own answer. A
    // missing element leaves the id empty and the loop is skipped.
    std::optional<vuro::NodeId> id = vuro::tree_find_element(element_id);
    while (id) {
        const vuro::TreeNode* node = tree.host->node(*id);
        // A node that cannot be found ends the climb, which gives an empty result for an element
        // outside a cover.
        if (node == nullptr) return std::nullopt;
        if (node->kind == "vuro.cover") return id;
        id = node->parent;
    }
    return std::nullopt;
}

// Lists the covers in tree order, the starting node first if it is one. The dismissal test picks
// covers by index and relies on this order.
std::vector<vuro::NodeId> covers_under(const ViewTree& tree, vuro::NodeId from) {
    std::vector<vuro::NodeId> found;
    // The node is dereferenced without a check, so the caller has to pass one that is in the tree.
    if (tree.host->node(from)->kind == "vuro.cover") found.push_back(from);
    for (const vuro::NodeId child : tree.host->node(from)->children)
        for (const vuro::NodeId below : covers_under(tree, child)) found.push_back(below);
    return found;
}

TEST_F(ChromeBarsTest, DismissingTheOverviewAndTheSheetsFromThePlatformClearsTheirFields) {
    on_browser_thread([&] {
        ViewTree tree;
        Browser b = mount_tab_list(tree);
        // Plays the platform's part in two steps: the request to dismiss, then the report that the
        // cover has closed. Each is settled separately, because content can stay until the
        // dismissal has ended.
        const auto dismiss = [&](vuro::NodeId cover) {
            vuro::tree_post_node_event(cover.pack(), vuro::PieceEvent::DismissRequest{0});
            settle();
            vuro::tree_post_node_event(cover.pack(), vuro::PieceEvent::CoverClosed{});
            settle();
        };

        b.overview_shown.set(true);
        settle();
        // The id is kept after the overview is dismissed, since its cover node is used further
        // down to find the parent that holds the other covers.
        const std::optional<vuro::NodeId> overview = cover_of(tree, "overview");
        ASSERT_TRUE(overview.has_value()) << "the overview is presented as a cover";
        dismiss(*overview);
        // The test has not written the flag since presenting, so a false value here comes from the
        // dismissal.
        EXPECT_FALSE(b.overview_shown.get_untracked());
        EXPECT_FALSE(tree.has("overview"));
        b.overview_shown.set(true);  // and it presents again after a dismissal
        settle();
        EXPECT_TRUE(tree.has("overview"));
        b.overview_shown.set(false);
        settle();

        // Three presentations: the overview, the library pane, the sign-in prompt.
        const std::vector<vuro::NodeId> covers = covers_under(tree, tree.host->node(*overview)->parent);
        // The exact count makes the indexes 1 and 2 used below valid: in tree order they are the
        // library pane and the sign-in prompt.
        ASSERT_EQ(covers.size(), 3u);
        // A cover stays in the tree while it presents nothing, so its number of children before
        // opening is what shows whether content was added.
        const std::size_t before = tree.host->node(covers[1])->children.size();
        b.library_pane.set(1);
        settle();
        EXPECT_GT(tree.host->node(covers[1])->children.size(), before) << "the pane's sheet holds its content";
        EXPECT_TRUE(tree.has("history_list")) << "opened on history";
        dismiss(covers[1]);
        // The pane's field is a number and not a flag, so dismissal has to put the closed value
        // back.
        EXPECT_EQ(b.library_pane.get_untracked(), kLibraryPaneClosed);

        b.sheet.set(1);
        settle();
        EXPECT_TRUE(tree.has("sign_in_user"));
        dismiss(covers[2]);
        EXPECT_EQ(b.sheet.get_untracked(), 0);
        EXPECT_FALSE(tree.has("sign_in_user"));
    });
}

TEST_F(ChromeBarsTest, TheSystemBackGoesBackInTheSelectedTabWhileItCan) {
    on_browser_thread([&] {
        ViewTree tree;
        Browser b = mount_tab_list(tree);
        const BrowserTab tab = selected(b);
        // With nothing to go back to, the dispatch returns false, which tells the caller that the
        // back press was not used.
        EXPECT_FALSE(vuro::app_nav_dispatch_system_back());
        // No settle() follows, so the dispatch below has to see the new value straight away.
        tab.can_go_back.set(true);
        // The generation is read before the dispatch, and a different value afterwards shows that
        // the back press started a navigation in this very tab.
        const std::uint64_t generation = tab.navigation_generation.get_untracked();
        EXPECT_TRUE(vuro::app_nav_dispatch_system_back());
        EXPECT_NE(tab.navigation_generation.get_untracked(), generation);
    });
}

}  // namespace
}  // namespace chrome_bars_test
}  // namespace pellix

namespace pellix {
namespace chrome_bars_test {
namespace {

TEST_F(ChromeBarsTest, LibraryRowsAndTilesShowTheAddressForABlankTitleAndTilesOpenTheirSite) {
    on_browser_thread([&] {
        ViewTree tree;
        Browser b = browser_on("https://a.example/");
        const BrowserTab t = selected(b);
        const auto row = vuro::signal_new(LibraryMatch{"https://www.site.example/path", "  ", 0, 1, 0, false});
        // The id is put on the row from outside, so that its texts can be read under "tabs".
        tree.mount(vuro::pieces::box_piece(vuro::pieces::decorate(build_library_row(row)).id(kTabsId)));
        settle();
        EXPECT_EQ(tree.texts_under("tabs"),
                  (std::vector<std::string>{"site.example", "https://www.site.example/path"}));
        // The mounted row is given a new match through its signal, so it has to change its first
        // text without being built again.
        row.set(LibraryMatch{"https://www.site.example/path", "Site", 0, 1, 0, false});
        settle();
        EXPECT_EQ(tree.texts_under("tabs").front(), "Site");

        const auto opened = vuro::signal_new(false);
        const auto tile = vuro::signal_new(LibraryMatch{"https://b.example/", "", 0, 1, 0, false});
        // A spacer serves as the icon and has no text, so the single text expected below comes
        // from the tile's title line.
        auto icon = vuro::pieces::box_piece(vuro::pieces::SpacerPiece{});
        tree.mount(vuro::pieces::box_piece(
            vuro::pieces::decorate(build_site_tile(tile, t, opened, std::move(icon))).id(kOverviewId)));
        settle();
        EXPECT_EQ(tree.texts_under("overview"), (std::vector<std::string>{"b.example"}));
    });
}

TEST_F(ChromeBarsTest, TheTabsBadgeCountsTheTabsAndOpensTheOverview) {
    on_browser_thread([&] {
        // The digits go up to 99, and from 100 the badge shows a fixed text instead of a longer
        // number.
        for (const auto& [count, text] : {std::pair<std::size_t, const char*>{0, "0"}, {99, "99"}, {100, ":D"}}) {
            EXPECT_EQ(view_tab_count_badge_text(count), text) << count;
        }
        ViewTree tree;
        Browser b = browser_with_pages(2);
        tree.mount(browser_top_bar(b));
        settle();
        EXPECT_EQ(tree.texts_under("tabs_button"), (std::vector<std::string>{"2"}));
        // The third tab is opened while the bar is mounted, so the badge has to move from 2 to 3
        // in place.
        browser_open_tab_with(b, "", "", false, std::nullopt, false);
        sync_views(b);
        settle();
        EXPECT_EQ(tree.texts_under("tabs_button"), (std::vector<std::string>{"3"}));
        // A tap on the badge's button sets the overview flag. The overview itself is not mounted
        // here, so the flag is what gets checked.
        tree.post("tabs_button", vuro::PieceEvent::Tap{});
        settle();
        EXPECT_TRUE(b.overview_shown.get_untracked());
    });
}

// The line grows from where the bar's text starts: the left, or the right
// in a right-to-left window (it grew from the left there too).
TEST_F(ChromeBarsTest, TheProgressLineDrawsTheLoadedShareOfItsWidth) {
    on_browser_thread([&] {
        ViewTree tree;  // the theme's colours
        // With a width of 200 the expected numbers are easy to follow: a progress of 0.4 fills 80.
        const vuro::Rect area{0, 0, 200, 2.5};
        // The drawn rectangle's left edge and width.
        const auto drawn = [&](const Browser& b) -> std::optional<std::pair<double, double>> {
            // The drawing function is called directly with a command list of its own, so no view
            // has to be mounted. An empty list means that nothing was drawn.
            std::vector<vuro::CanvasCommand> commands;
            bind_load_progress_canvas(b, commands, area);
            if (commands.empty()) return std::nullopt;
            EXPECT_EQ(commands.size(), 1u);
            // std::get throws if the command is of another kind, so a different way of drawing
            // fails the test here.
            const auto& fill = std::get<vuro::CanvasCommand::FillShape>(commands.front().value);
            EXPECT_EQ(fill.paint, (vuro::CanvasPaint{vuro::CanvasPaint::Solid{vuro::app_theme_color(0)}}));
            const auto& rect = std::get<vuro::CanvasShape::Rect>(fill.shape.value);
            EXPECT_EQ(rect.y, 0);
            EXPECT_EQ(rect.height, 2.5);
            return std::pair{rect.x, rect.width};
        };
        EXPECT_FALSE(drawn(browser_state_new()));  // no tab
        Browser b = browser_on("https://a.example/");
        const BrowserTab t = selected(b);
        // Progress beyond the range is clamped: 1.5 fills the whole 200 and -0.2 fills nothing.
        // The latter still draws a rectangle of width 0, unlike an empty progress, which draws
        // none.
        const struct {
            std::optional<double> progress;
            std::optional<double> width;
        } cases[] = {{std::nullopt, std::nullopt}, {0.4, 80.0}, {1.5, 200.0}, {-0.2, 0.0}};
        for (const bool right_to_left : {false, true}) {
            vuro::app_set_rtl_for_locale(right_to_left ? 1 : 0);
            for (const auto& c : cases) {
                t.progress.set(c.progress);
                const auto line = vuro::untrack([&] { return drawn(b); });
                // Both sides must agree on whether there is a line. After the continue below, the
                // line and the expected width can therefore both be dereferenced.
                ASSERT_EQ(line.has_value(), c.width.has_value()) << c.progress.value_or(-1);
                if (!line) continue;
                EXPECT_EQ(line->second, *c.width) << c.progress.value_or(-1);
                // From right to left the rectangle ends at the right edge: a width of 80 starts at
                // 200 - 80 = 120.
                EXPECT_EQ(line->first, right_to_left ? 200 - *c.width : 0)
                    << c.progress.value_or(-1) << (right_to_left ? ", right to left" : "");
            }
        }
        // The direction is set for the whole application and not for this tree, so it is put back
        // for the tests that follow.
        vuro::app_set_rtl_for_locale(0);
    });
}

// Scroll reports of one page 2000 high in a 500 high view.
TEST_F(ChromeBarsTest, TheBarsHideOnAUserScrollDownAndComeBackUpAtTheEndOrOnAnotherTab) {
    on_browser_thread([&] {
        Browser b = browser_with_pages(2);
        const BrowserTab t = selected(b);
        std::int64_t now = 1000;
        // The effect gets the test's own clock. It captures now by reference, so adding to now
        // moves the time without any waiting.
        browser_bars_autohide_effect(b, vuro::SharedFn<std::int64_t()>([&now] { return now; }));
        // Every change reaches the bars inside the slide's animation.
        auto slid = std::make_shared<std::vector<bool>>();
        // The watcher notes for each change of the flag whether an animation was current at that
        // moment. The list is shared with the test, which reads it at the end.
        vuro::effect_watch_new([hidden = b.bars_hidden] { return hidden.get(); },
                               [slid](bool, bool) { slid->push_back(vuro::app_current_animation().has_value()); });
        settle();
        // Sends one scroll report and returns whether the bars are hidden afterwards. The furthest
        // offset is 2000 less the viewport: 1500 at a height of 500, and 1300 at 700.
        const auto report = [&](double offset, bool user, double viewport = 500) {
            t.scroll_state.set(ScrollState{offset, 0, 2000, viewport, user});
            settle();
            return b.bars_hidden.get_untracked();
        };
        EXPECT_FALSE(report(100, true));  // the first report only records
        EXPECT_FALSE(report(104, true)) << "a small step";
        EXPECT_FALSE(report(114, false)) << "a scroll the page made";
        // Ten further down by the user hides the bars, where the step of 4 and the page's own
        // scroll of 10 did not.
        EXPECT_TRUE(report(124, true));
        now += 100;
        // Scrolling up by 10 would show the bars, but just 100 has passed on the clock since they
        // were hidden. The same step at 400 shows them.
        EXPECT_TRUE(report(114, true)) << "too soon after the change";
        now += 300;
        EXPECT_FALSE(report(104, true));
        now += 1000;
        EXPECT_TRUE(report(200, true));
        now += 1000;
        // The offset falls by 100, which would otherwise count as scrolling up, but the viewport
        // changed in the same report, so the bars stay hidden.
        EXPECT_TRUE(report(100, true, 700)) << "a resize";
        EXPECT_TRUE(report(1300, true, 700)) << "the end, scrolled by the user";
        // The offset lies slightly past the end at 1300, and the report is not the user's.
        // Reaching the end as part of a user's scroll left the bars hidden just before.
        EXPECT_FALSE(report(1300.2, false, 700)) << "the end";
        now += 1000;
        EXPECT_FALSE(report(900, true, 700));
        // Scrolling up from the end left the bars shown, and a move down of 100 hides them again.
        EXPECT_TRUE(report(1000, true, 700));
        now += 1000;
        // An offset of 0.4 still counts as the top, so it need not be exactly zero.
        EXPECT_FALSE(report(0.4, true, 700)) << "the top";
        now += 1000;
        EXPECT_TRUE(report(300, true, 700));
        // The clock has not moved since the bars were hidden, so changing tabs shows them without
        // the wait that a scroll has to observe.
        browser_select_tab(b, "2");
        settle();
        EXPECT_FALSE(b.bars_hidden.get_untracked()) << "another tab";
        // The flag changed eight times, four times to hidden and four times back, and each change
        // came with an animation.
        EXPECT_EQ(*slid, std::vector<bool>(8, true));
    });
}

}  // namespace
}  // namespace chrome_bars_test
}  // namespace pellix
