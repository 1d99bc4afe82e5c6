#include <string>
#include <string_view>
#include <vector>

#include "browser_fixture.hpp"
#include "root/app_description.hpp"
#include "root/open_requests.hpp"
#include "root/tab_views.hpp"
#include "view_fixture.hpp"

namespace pellix {
namespace root_test {
namespace {

using RootTest = testing::BrowserTest;

TEST_F(RootTest, OtherProgramsOpenOnlyWebAddressesEachInANewSelectedTab) {
    on_browser_thread([&] {
        Browser b = browser_on("https://start.example/");
        struct Case {
            std::string_view address;
            bool opened;
            std::string_view url = {};  // the tab's address, when opened
        };
        const Case cases[] = {
            {"https://a.example/page", true, "https://a.example/page"},
            {"http://b.example/", true, "http://b.example/"},
            // Another program's text as the address parses, where the tab
            // took it as it came and, no address to it, showed nothing.
            {"  http://c.example/a\n.ht\tml \x01", true, "http://c.example/a.html"},
            {"https://B\xC3\x9C"
             "CHER.example",
             true, "https://xn--bcher-kva.example/"},
            {"mailto:someone@c.example", false},
            {"file:///etc/passwd", false},
            {"javascript:alert(1)", false},
            {"not an address", false},
        };
        std::size_t tabs = 1;
        for (const Case& c : cases) {
            EXPECT_EQ(browser_open_requested_url(b, c.address), c.opened) << c.address;
            if (c.opened) ++tabs;
            sync_views(b);
            ASSERT_EQ(b.tab_keys.get_untracked().size(), tabs) << c.address;
            if (c.opened) {
                EXPECT_EQ(selected(b).url.get_untracked(), c.url);
            }
        }
    });
}

// A page that another program opens (a link clicked elsewhere, or the
// address the browser was started with) takes the keyboard, as one opened
// from the address field does: the keys stayed where they were, at start on
// the window's first control, Home, so Space sent the new tab home.
TEST_F(RootTest, APageAnotherProgramOpensTakesTheKeyboard) {
    on_browser_thread([&] {
        testing::ViewTree tree;
        Browser b = browser_on("https://start.example/");
        tree.mount(browser_tab_list(b));
        settle();
        // Not behind the library, where the keys would go into a page no one sees.
        b.library_pane.set(1);
        ASSERT_TRUE(browser_open_requested_url(b, "https://harbour.example/"));
        settle();
        EXPECT_EQ(b.library_pane.get_untracked(), kLibraryPaneClosed);
        const vuro::NodeId view = selected(b).web_view.node.get_untracked();
        ASSERT_NE(view, vuro::NodeId{});
        const std::string node = vuro::FakeRecorder::node_name(view);
        const std::vector<std::string> requests = tree.fake->calls_of("tk_set_focused");
        ASSERT_FALSE(requests.empty());
        EXPECT_TRUE(requests.back().ends_with(", " + node + ", true)")) << requests.back();

        // Under the sign-in sheet it opens behind: brought to the front it
        // closed the sheet, cancelling the sign-in and what was typed there.
        const auto asking = b.selected_key.get_untracked();
        b.sheet.set(1);
        settle();
        const std::size_t tabs = b.tab_keys.get_untracked().size();
        ASSERT_TRUE(browser_open_requested_url(b, "https://quay.example/"));
        settle();
        EXPECT_EQ(b.sheet.get_untracked(), 1);
        EXPECT_EQ(b.selected_key.get_untracked(), asking);
        ASSERT_EQ(b.tab_keys.get_untracked().size(), tabs + 1);
        const auto behind = browser_tab_for_key(b, b.tab_keys.get_untracked().back());
        ASSERT_TRUE(behind);
        EXPECT_EQ(behind->url.get_untracked(), "https://quay.example/");
    });
}

TEST_F(RootTest, TheDescriptionIsTheBrowsersMainWindow) {
    const vuro::AppDescription description = app_description_build();
    EXPECT_EQ(description.window_size, (vuro::WindowSize{1280, 840}));
    EXPECT_EQ(description.min_size, (vuro::WindowSize{360, 420}));
    EXPECT_EQ(description.version, "2.0.0");
    EXPECT_EQ(description.default_locale, "en");
    ASSERT_TRUE(description.title_callback.has_value());
    std::string title;
    (*description.title_callback)(title);
    std::string expected;
    app_title_text(expected);
    EXPECT_EQ(title, expected);
    EXPECT_FALSE(title.empty());
}

}  // namespace
}  // namespace root_test
}  // namespace pellix
