#include <gtest/gtest.h>

#include "actions/menu_providers.hpp"
#include "browser_fixture.hpp"
#include "pellix/preferences/site_prefs.hpp"
#include "views/page_hooks.hpp"
#include "vuro/core/main_tasks.hpp"

namespace pellix {
namespace view_page_hooks_test {
namespace {

using testing::BrowserTest;
using vuro::webview::LinkAction;

class PageHooksTest : public BrowserTest {};

TEST_F(PageHooksTest, BlockedRequestReportsAccumulate) {
    on_browser_thread([&] {
        Browser b = browser_on("https://a.example/");
        const BrowserTab t = selected(b);
        t.blocked_count.set(0);
        for (const std::size_t report : {3u, 3u, 0u}) view_blocked_requests(t, report);
        EXPECT_EQ(t.blocked_count.get_untracked(), 6u);
    });
}

TEST_F(PageHooksTest, CtrlWheelNotchesStepTheZoomLevelsAndKeepThemForTheSite) {
    on_browser_thread([&] {
        Browser b = browser_on("https://a.example/");
        const BrowserTab t = selected(b);
        struct Case {
            std::int64_t from, steps, to;
        };
        const Case cases[] = {
            {100, 1, 115}, {100, 2, 125}, {100, -1, 85}, {110, -1, 100}, {250, 5, 300}, {75, -9, 50}, {100, 0, 100},
        };
        for (const Case& c : cases) {
            t.zoom.set(c.from);
            view_zoom_steps(t, c.steps);
            EXPECT_EQ(t.zoom.get_untracked(), c.to) << c.from << " by " << c.steps;
        }
        view_zoom_steps(t, 1);
        EXPECT_EQ(t.zoom.get_untracked(), 115);
        EXPECT_EQ(library_site_zoom("a.example"), 115);

        Browser start = browser_on("");  // no page: nothing to zoom
        const BrowserTab s = selected(start);
        view_zoom_steps(s, 1);
        EXPECT_EQ(s.zoom.get_untracked(), 100);
    });
}

TEST_F(PageHooksTest, OnlyMailtoLeavesAtOnceAndOtherAppSchemesAreRefusedWithoutADialog) {
    on_browser_thread([&] {
        Browser b = browser_on("https://a.example/");
        const BrowserTab t = selected(b);
        EXPECT_EQ(view_external_address(t, "mailto:someone@example.com"), LinkAction::OpenExternally);
        EXPECT_EQ(view_external_address(t, "MAILTO:someone@example.com"), LinkAction::OpenExternally);
        const std::uint64_t before = vuro::app_spawn_local(vuro::Task<void>([]() -> vuro::Task<void> { co_return; }()));
        for (const char* refused : {"tel:+15551234", "sms:123", "geo:1,2", "market://details?id=x", "myapp://open",
                                    "file:///etc/passwd", "javascript:alert(1)", ""}) {
            EXPECT_EQ(view_external_address(t, refused), LinkAction::Handled) << refused;
        }
        const std::uint64_t after = vuro::app_spawn_local(vuro::Task<void>([]() -> vuro::Task<void> { co_return; }()));
        EXPECT_EQ(after, before + 1) << "a refused address starts no confirmation task";
    });
}

TEST_F(PageHooksTest, MenusListTheirEntriesAndReopenFollowsTheClosedTabs) {
    on_browser_thread([&] {
        Browser b = browser_on("");
        const auto overflow = view_overflow_menu_items(b);
        ASSERT_EQ(overflow.size(), 4u);
        overflow[1].action.value()();
        EXPECT_EQ(b.library_pane.get_untracked(), 1);
        overflow[2].action.value()();  // the start page has no page to search
        EXPECT_FALSE(selected(b).find_shown.get_untracked());

        const auto overview = view_tab_overview_menu_items(b);
        ASSERT_EQ(overview.size(), 2u);
        const auto& enabled = std::get<vuro::pieces::FlagFn>(overview[1].enabled);
        EXPECT_FALSE(enabled());
        b.closed_count.set(1);
        EXPECT_TRUE(enabled());
    });
}

}  // namespace
}  // namespace view_page_hooks_test
}  // namespace pellix
