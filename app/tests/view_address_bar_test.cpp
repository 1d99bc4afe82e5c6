/*
 * Checks what the address bar shows for a given tab and field. A test opens a tab, writes its
 * signals, such as progress or load_error, and the editing and text signals of the address,
 * settles, and then asks the view functions for their answer or looks at the mounted pieces. The
 * settle between writing and reading is part of each step. Tests that compare localized texts
 * install the small catalog first.
 */
#include <gtest/gtest.h>

#include "actions/commands.hpp"
#include "browser/prompts.hpp"
#include "browser/tab_set.hpp"
#include "browser_fixture.hpp"
#include "view_fixture.hpp"
#include "views/address_bar_views.hpp"
#include "vuro/localization/catalog.hpp"
#include "vuro/localization/locale.hpp"
#include "vuro/localization/localized_message.hpp"

namespace pellix {
namespace view_address_bar_test {
namespace {

using testing::BrowserTest;

// Fixed English texts for the titles compared below. The adjacent literals join into one string,
// so each message needs its own \n, or it would run into the next one.
constexpr vuro::CatalogEntry kCatalog[] = {
    {"en",
     "address_placeholder = Search {$engine}\n"
     "clear_text = Clear\n"
     "stop_loading = Stop\n"
     "reload = Reload\n"
     "cancel = Cancel\n"
     "page_menu = Page\n"},
};

// Adds nothing to BrowserTest; it gives these tests a suite name of their own.
class AddressBarViewsTest : public BrowserTest {};

// How the bar stands for one situation of the selected tab and the field.
struct BarCase {
    // Printed with each failed check, as all cases run inside one test. The table fills the fields
    // by position, so their order here and in the table has to change together.
    const char* name;
    const char* url;  // nullptr: no tab at all; "": the start page
    bool is_private = false;
    bool editing = false;
    // The text in the field, which is set apart from the address: a case can have a page open and
    // an empty field.
    const char* text = "";
    bool loading = false;
    // Expected:
    AddressTrailingState trailing;
    bool secure = false;
    const char* trailing_id = nullptr;  // nullptr: the zero-width spacer
    const char* trailing_title = "";
};

TEST_F(AddressBarViewsTest, StatesAndTrailingButtonByTable) {
    // The flags of the expected state are, in order: editing, text in the field, a page shown,
    // loading. Editing with text gives the clear button and editing without text gives none. At
    // rest a shown page gives the reload button, titled Stop while loading. The start page and
    // about:blank count as no page, and a data: page counts as secure.
    const BarCase cases[] = {
        {"empty", nullptr, false, false, "", false, {false, false, false, false}, false, nullptr, ""},
        {"start page", "", false, false, "", false, {false, false, false, false}, false, nullptr, ""},
        {"editing empty", "https://a.example/", false, true, "", false, {true, false, true, false}, true, nullptr, ""},
        {"typing",
         "https://a.example/",
         false,
         true,
         "ab",
         false,
         {true, true, true, false},
         true,
         "address_clear",
         "Clear"},
        {"loading",
         "https://a.example/",
         false,
         false,
         "a.example",
         true,
         {false, true, true, true},
         true,
         "reload",
         "Stop"},
        {"secure",
         "https://a.example/",
         false,
         false,
         "a.example",
         false,
         {false, true, true, false},
         true,
         "reload",
         "Reload"},
        {"insecure",
         "http://a.example/",
         false,
         false,
         "a.example",
         false,
         {false, true, true, false},
         false,
         "reload",
         "Reload"},
        {"private",
         "https://a.example/",
         true,
         false,
         "a.example",
         false,
         {false, true, true, false},
         true,
         "reload",
         "Reload"},
        {"data page",
         "data:text/plain,x",
         false,
         false,
         "x",
         false,
         {false, true, true, false},
         true,
         "reload",
         "Reload"},
        {"blank", "about:blank", false, false, "", false, {false, false, false, false}, false, nullptr, ""},
    };
    for (const BarCase& c : cases) {
        on_browser_thread([&] {
            vuro::l10n_set_app_catalog("en", kCatalog);
            testing::ViewTree tree;
            // Each case gets a new tree and a new browser, so no tab or text carries over from the
            // case before. With a null url the browser keeps no tab, and selected is not called.
            Browser b = browser_state_new();
            if (c.url != nullptr) {
                browser_open_tab(b, TabSpec{std::nullopt, c.url, "", c.is_private, false}, true, std::nullopt);
                sync_views(b);
            }
            // A new tab starts loading its page at once; the case decides whether it still is.
            if (c.url != nullptr) selected(b).progress.set(c.loading ? std::optional<double>(0.3) : std::nullopt);
            // Written after the tab is open, so that the case's values are the last ones the field
            // receives.
            b.address.editing.set(c.editing);
            b.address.text.set(c.text);
            settle();
            const AddressTrailingState state = view_address_trailing_state(b);
            EXPECT_EQ(state, c.trailing) << c.name;
            EXPECT_EQ(view_address_secure_page(b), c.secure) << c.name;
            EXPECT_EQ(view_when_editing(b.address), c.editing) << c.name;
            EXPECT_EQ(view_when_not_editing(b.address), !c.editing) << c.name;
            // The lock needs a secure page and a field at rest. The "typing" case is secure and
            // still shows the search glyph.
            const AddressGlyph glyph = view_address_leading_glyph(view_address_icon_state(b.address, b));
            EXPECT_EQ(glyph.identified, c.secure && !c.editing) << c.name;
            EXPECT_EQ(glyph.symbol, glyph.identified ? "lock" : "search") << c.name;
            // The wide pane's shorter state picks the same button.
            const AddressTrailingState twin = view_trailing_state_of(view_compact_address_state(b));
            EXPECT_EQ(twin.editing && twin.has_text, state.editing && state.has_text) << c.name;
            EXPECT_EQ(!twin.editing && twin.shows_page, !state.editing && state.shows_page) << c.name;

            tree.mount(view_address_trailing_button(state, b.address, b));
            // Both ids are looked up in every case, so a second button beside the expected one
            // fails as well.
            for (const char* id : {"address_clear", "reload"}) {
                const bool expected = c.trailing_id != nullptr && std::string_view(id) == c.trailing_id;
                EXPECT_EQ(tree.has(id), expected) << c.name << ": " << id;
            }
            if (c.trailing_id != nullptr) {
                // Localized text can carry invisible marks around inserted values; they are
                // stripped so that plain strings compare equal.
                EXPECT_EQ(vuro::l10n_strip_isolation_marks(tree.text_of(c.trailing_id).value_or("")), c.trailing_title)
                    << c.name;
            }
        });
    }
}

// A load starting and ending renames the stop-or-reload button in place:
// a new button for each took the keyboard, and a reader, away from it as
// Reload was pressed.
TEST_F(AddressBarViewsTest, TheEndButtonStaysOneButtonAsALoadStartsAndEnds) {
    on_browser_thread([&] {
        vuro::l10n_set_app_catalog("en", kCatalog);
        testing::ViewTree tree;
        Browser b = browser_on("https://load.example/");
        // Takes a function for the state, not a fixed state as in the table test, so the mounted
        // button can follow the signals.
        tree.mount(view_address_end_button(
            vuro::SharedFn<AddressTrailingState()>([b] { return view_address_trailing_state(b); }), b.address, b));
        // The node id is kept and compared after each change. An equal id means the button was
        // renamed and not replaced.
        const std::optional<vuro::NodeId> resting = vuro::tree_find_element("reload");
        ASSERT_TRUE(resting);
        for (const bool loading : {true, false}) {
            selected(b).progress.set(loading ? std::optional<double>(0.3) : std::nullopt);
            settle();
            EXPECT_EQ(vuro::tree_find_element("reload"), resting) << (loading ? "loading" : "loaded");
            EXPECT_EQ(vuro::l10n_strip_isolation_marks(tree.text_of("reload").value_or("")),
                      loading ? "Stop" : "Reload");
        }
        // Editing with text turns the button into the clear button, which has an id of its own.
        b.address.editing.set(true);
        b.address.text.set("x");
        settle();
        EXPECT_TRUE(tree.has("address_clear")) << "the button changes with what it does";
    });
}

TEST_F(AddressBarViewsTest, NoLockOverAFailedLoadOrACertificateThePersonLetThrough) {
    on_browser_thread([&] {
        Browser b = browser_on("https://lock.example/");
        // The starting point: a plain https page has the lock, so the later losses come from the
        // steps in between.
        EXPECT_TRUE(view_address_secure_page(b));
        BrowserTab tab = selected(b);
        // The address is still https here; the certificate error alone takes the lock away.
        tab.load_error.set(LoadError{"https://lock.example/", LoadErrorKind::Certificate});
        settle();
        EXPECT_FALSE(view_address_secure_page(b)) << "the error page of a refused certificate";

        // The exception is added for the tab's own profile before the error is cleared. From then
        // on only the exception can be what holds the lock back.
        browser_certificate_exception_add("https://lock.example/", browser_tab_profile_id(tab));
        tab.load_error.set(std::nullopt);
        settle();
        EXPECT_FALSE(view_address_secure_page(b)) << "the page shown in spite of its certificate";
        // A page on another host keeps its lock, so the exception covers only the site it was made
        // for.
        EXPECT_TRUE(view_address_secure_page(browser_on("https://other.example/")));
    });
}

TEST_F(AddressBarViewsTest, RestingRowShowsTheShortAddressOrThePlaceholderAndATapStartsEditing) {
    on_browser_thread([&] {
        vuro::l10n_set_app_catalog("en", kCatalog);
        testing::ViewTree tree;
        Browser b = browser_on("");
        // The start page has no address to show, so the placeholder message appears with the
        // engine's name in place of {$engine}.
        EXPECT_EQ(vuro::l10n_strip_isolation_marks(view_address_resting_text(b)), "Search DuckDuckGo");
        Browser page = browser_on("https://www.news.example/today");
        EXPECT_EQ(view_address_resting_text(page), "news.example");

        tree.mount(view_address_resting(page));
        ASSERT_TRUE(tree.has("address_resting"));
        // Mounted for b, the browser on the start page, not for the page browser whose resting row
        // was mounted above.
        tree.mount(view_page_menu_button(b));
        const auto menu = vuro::tree_find_element("page_menu");
        ASSERT_TRUE(menu);
        EXPECT_EQ(tree.host->node(*menu)->enabled, 0) << "the start page has no page menu";
    });
}

TEST_F(AddressBarViewsTest, ClearEmptiesTheFieldAndCancelLeavesEditing) {
    on_browser_thread([&] {
        Browser b = browser_on("https://a.example/");
        b.address.editing.set(true);
        b.address.text.set("abc");
        settle();
        // The first call builds the command for this address and browser, the second pair of
        // parentheses runs it.
        view_command_address_clear(b.address, b)();
        settle();
        EXPECT_EQ(b.address.text.get_untracked(), "");
        // Clearing empties the field but stays in editing, so the person can go on typing.
        EXPECT_TRUE(b.address.editing.get_untracked());
        view_command_address_cancel(b.address, b)();
        settle();
        EXPECT_FALSE(b.address.editing.get_untracked());
        // Cancel puts the page's short address back. The field was empty just before, so this text
        // can only come from the tab.
        EXPECT_EQ(b.address.text.get_untracked(), "a.example");
    });
}

}  // namespace
}  // namespace view_address_bar_test
}  // namespace pellix
