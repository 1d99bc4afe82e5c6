#include <gtest/gtest.h>

#include "actions/chrome_predicates.hpp"
#include "browser_fixture.hpp"
#include "pellix/preferences/keys.hpp"
#include "view_fixture.hpp"
#include "views/bars.hpp"
#include "vuro/core/ambient.hpp"

namespace pellix {
namespace view_bars_test {
namespace {

using testing::BrowserTest;

class BarsTest : public BrowserTest {
protected:
    static void set_width(vuro::WidthClass width) {
        vuro::app_ambient_override_size_class(vuro::SizeClass{width, vuro::HeightClass::Medium});
    }
};

TEST_F(BarsTest, WhichBarHoldsWhatByTable) {
    struct Row {
        bool compact, editing, hidden, on_top;
        bool top_bar;
        TopBarState top;
        BottomBarContent bottom;
        bool wide_pane;
    };
    using C = BottomBarContent;
    const Row rows[] = {
        {true, false, false, false, false, {false}, C::AddressAndToolbar, false},
        {true, true, true, false, false, {false}, C::AddressAndToolbar, false},  // editing overrides the hidden toolbar
        {true, false, true, false, false, {true}, C::MiniBar, false},
        {true, false, false, true, true, {false}, C::NavigationToolbar, false},
        {true, true, true, true, true, {false}, C::NavigationToolbar, false},
        {true, false, true, true, true, {true}, C::Empty, false},
        {false, false, false, true, false, {false}, C::NavigationToolbar, true},
    };
    for (const Row& r : rows) {
        on_browser_thread([&] {
            testing::ViewTree tree;
            Browser b = browser_on("https://page.example/");
            set_width(r.compact ? vuro::WidthClass::Compact : vuro::WidthClass::Expanded);
            b.address.editing.set(r.editing);
            b.bars_hidden.set(r.hidden);
            vuro::prefs_bool_signal(kPrefAddressTop).set(r.on_top);
            const std::string name = std::string(r.compact ? "compact" : "wide") + (r.editing ? " editing" : "") +
                                     (r.hidden ? " hidden" : "") + (r.on_top ? " on top" : "");
            EXPECT_EQ(view_top_bar_visible(), r.top_bar) << name;
            EXPECT_EQ(view_wide_navigation_visible(), r.wide_pane) << name;
            EXPECT_EQ(view_compact_bottom_bar_shown(b), r.compact) << name;
            EXPECT_EQ(view_top_bar_state(b), r.top) << name;
            EXPECT_EQ(view_bottom_bar_content(view_bottom_bar_state(b)), r.bottom) << name;
        });
    }
}

TEST_F(BarsTest, TheBottomBarSwapsToTheMiniBarAndBackWithoutRebuildingOnOtherChanges) {
    on_browser_thread([&] {
        testing::ViewTree tree;
        Browser b = browser_on("https://page.example/");
        set_width(vuro::WidthClass::Compact);
        tree.mount(view_bottom_bar(b));
        tree.mount(view_top_bar(b));
        ASSERT_TRUE(tree.has("bottom_bar"));
        ASSERT_TRUE(tree.has("top_bar"));
        EXPECT_TRUE(tree.has("back")) << "the navigation toolbar under the address";
        EXPECT_FALSE(tree.has("mini_bar"));
        b.bars_hidden.set(true);
        vuro::reactive_drain();
        EXPECT_TRUE(tree.has("mini_bar"));
        EXPECT_FALSE(tree.has("back"));
        b.address.editing.set(true);  // editing brings the address bar back, still without the toolbar
        vuro::reactive_drain();
        EXPECT_FALSE(tree.has("back"));
        b.address.editing.set(false);
        b.bars_hidden.set(false);
        vuro::reactive_drain();
        EXPECT_TRUE(tree.has("back"));
    });
}

}  // namespace
}  // namespace view_bars_test
}  // namespace pellix
