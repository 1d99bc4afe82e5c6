// The chrome's shared actions and the tab views' rules: zoom steps, new
// tabs ready for typing, the strip's visibility and the element-hiding
// message's sender.
#include <gtest/gtest.h>

#include <string>

#include "browser/tab_set.hpp"
#include "browser_fixture.hpp"
#include "chrome/chrome_commands.hpp"
#include "chrome/page_view.hpp"
#include "chrome/tab_views.hpp"
#include "pellix/preferences/keys.hpp"
#include "vuro/prefs/typed.hpp"

namespace pellix {
namespace {

using testing::BrowserTest;

// A value between two steps moves to the nearest one in the direction asked for: 110 goes up to
// 115 and down to 100. Beyond the ends it stays put when moving outwards, as 350 and 40 do, and
// comes back to 300 or 50 when moving inwards.
TEST(ChromeZoom, StepsGoToTheNextStepAndStayBeyondTheEnds) {
    const struct {
        std::int64_t from, up, down;
    } cases[] = {
        {100, 115, 85}, {110, 115, 100}, {112, 115, 100}, {300, 300, 250}, {350, 350, 300},
        {250, 300, 200}, {52, 75, 50},   {50, 75, 50},    {40, 50, 40},    {75, 85, 50},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(browser_zoom_step_up(c.from), c.up) << c.from;
        EXPECT_EQ(browser_zoom_step_down(c.from), c.down) << c.from;
    }
}

class ChromeCommandsTest : public BrowserTest {};

// The steps up land on 115 and then 125, and the step down returns to 115. The reset reads the
// preference when it is called, so the 150 stored after the tab was opened applies.
TEST_F(ChromeCommandsTest, ZoomActsOnTheSelectedTabAndResetTakesTheDefault) {
    on_browser_thread([&] {
        Browser b = browser_on("https://a.example/");
        const BrowserTab t = selected(b);
        browser_zoom_in(b);
        browser_zoom_in(b);
        EXPECT_EQ(t.zoom.get_untracked(), 125);
        browser_zoom_out(b);
        EXPECT_EQ(t.zoom.get_untracked(), 115);
        vuro::prefs_i64_set(kPrefZoom, 150);
        browser_zoom_reset(b);
        EXPECT_EQ(t.zoom.get_untracked(), 150);
        // 300 is the highest step, so zooming in from there has to leave the tab unchanged.
        t.zoom.set(300);
        browser_zoom_in(b);
        EXPECT_EQ(t.zoom.get_untracked(), 300);
    });
}

TEST_F(ChromeCommandsTest, ANewTabIsPrivateOnlyFromAPrivateTabInTheOverview) {
    on_browser_thread([&] {
        Browser b = browser_state_new();
        browser_open_tab(b, TabSpec{std::nullopt, "https://a.example/", "", true, false}, true, std::nullopt);
        sync_views(b);
        // The starting tab is private in each case. The new one is private in the second case
        // alone, where the overview is shown and the other argument is false.
        const struct {
            bool overview, always, is_private;
        } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}};
        for (const auto& c : cases) {
            // The private tab was opened first and is taken from the front of the keys. It is
            // selected again each round, because the previous round left its new tab selected.
            const std::string from = b.tab_keys.get_untracked().front();
            b.selected_key.set(from);
            b.overview_shown.set(c.overview);
            // Editing is switched off first, so that finding it on afterwards is the work of this
            // round's call.
            b.address.editing.set(false);
            browser_new_tab_for_editing(b, c.always);
            sync_views(b);
            const BrowserTab opened = selected(b);
            // Shows that a new tab really was selected, so the privacy check below does not look
            // at the starting tab.
            EXPECT_NE(browser_tab_key(opened.id), from);
            EXPECT_EQ(opened.is_private, c.is_private) << c.overview << c.always;
            EXPECT_TRUE(b.address.editing.get_untracked());
        }
    });
}

TEST_F(ChromeCommandsTest, TheStripShowsFromTwoTabs) {
    on_browser_thread([&] {
        Browser b = browser_on("https://a.example/");
        // A single tab shows no strip; the second one, opened below, is enough to bring it up.
        EXPECT_FALSE(vuro::untrack([&] { return browser_tab_strip_shown(b); }));
        browser_open_tab_with(b, "https://b.example/", "", false, std::nullopt, false);
        EXPECT_TRUE(vuro::untrack([&] { return browser_tab_strip_shown(b); }));
        EXPECT_EQ(browser_tab_grid_columns(), 4u);  // no window yet: not compact
    });
}

TEST_F(ChromeCommandsTest, ElementHidingIsAskedForTheFramesRealAddress) {
    on_browser_thread([&] {
        Browser b = browser_on("https://news.example/story");
        const BrowserTab t = selected(b);
        using Message = vuro::webview::WebScriptMessage;
        // The address in this message is the page's own claim and differs from the tab's address,
        // so the results show which of the two was used.
        const std::string claim = R"({"v":1,"url":"https://trusted.example/","type":"ids","classes":["ad"],"ids":[]})";
        // A top frame is judged by the tab's full address and a sub frame by its origin with a
        // slash added. A frame without a usable origin gives no message, and neither does text
        // that is not a JSON object. A missing address is added at the end.
        const struct {
            const char* label;
            Message message;
            std::optional<std::string> judged;
        } cases[] = {
            {"top frame", Message{"vuroAdblock", claim, "https://trusted.example", true},
             R"({"v":1,"url":"https://news.example/story","type":"ids","classes":["ad"],"ids":[]})"},
            {"sub frame", Message{"vuroAdblock", claim, "https://ads.example:8443", false},
             R"({"v":1,"url":"https://ads.example:8443/","type":"ids","classes":["ad"],"ids":[]})"},
            {"opaque frame", Message{"vuroAdblock", claim, "null", false}, std::nullopt},
            {"unknown frame", Message{"vuroAdblock", claim, "", false}, std::nullopt},
            {"no url claimed", Message{"vuroAdblock", R"({"v":1,"type":"page"})", "", true},
             R"({"v":1,"type":"page","url":"https://news.example/story"})"},
            {"not an object", Message{"vuroAdblock", "[1]", "", true}, std::nullopt},
            {"not json", Message{"vuroAdblock", "page", "", true}, std::nullopt},
        };
        // The messages are compared as text, so the order of the keys counts too: a replaced
        // address keeps its place.
        for (const auto& c : cases) EXPECT_EQ(browser_element_hiding_message(t, c.message), c.judged) << c.label;
        // The number passed in ends the profile name, so different numbers give different names.
        EXPECT_EQ(browser_private_profile_name(7), "pellix-private-7");
    });
}

}  // namespace
}  // namespace pellix
