// The recording layer's windows and element utilities: what the binding's
// tests read back, and the call log.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/window_frame_state.hpp"
#include "vuro/xaml/fake.hpp"
#include "vuro/xaml/fake_windows.hpp"
#include "vuro/xaml/xaml.h"

namespace fake_windows_test {
namespace {

namespace fake = vuro::xaml::fake;

// The recording layer keeps process-wide state, so it is reset before and after each test, and no
// window or logged call carries over to another test.
class FakeWindows : public testing::Test {
protected:
    void SetUp() override { fake::reset(); }
    void TearDown() override { fake::reset(); }
};

struct Events {
    std::vector<std::string> seen;
};
// The callbacks are plain function pointers and cannot capture, so they report through this
// global. fake::reset() has no hold on it, which is why the test clears it itself.
Events g_events;
void on_size(VuroCtx ctx, std::int32_t w, std::int32_t h) {
    g_events.seen.push_back(fmt::format("size {} {}x{}", ctx, w, h));
}
void on_close(VuroCtx ctx) { g_events.seen.push_back(fmt::format("close {}", ctx)); }
void on_activate(VuroCtx ctx, std::int32_t active) {
    g_events.seen.push_back(fmt::format("activate {} {}", ctx, active));
}
void on_state(VuroCtx ctx, std::int32_t state) { g_events.seen.push_back(fmt::format("state {} {}", ctx, state)); }

TEST_F(FakeWindows, SecondaryWindowLifecycleIsRecordedAndReported) {
    g_events.seen.clear();
    // Set before the window exists, because creation already reports its first size. The log's
    // front entry checked below is the window creation, so these two registrations leave no entry
    // in the call log.
    vuro_xaml_set_window_callbacks(&on_size, &on_close, &on_activate);
    vuro_xaml_set_window_state_callback(&on_state);
    // The 7 is the context that comes back in each event, as in "size 7 400x300".
    VuroXamlWindow* window = vuro_xaml_window_new2("Settings", 400, 300, 7, 1, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(fake::window_info(window).owned);
    EXPECT_FALSE(fake::window_frame(window).resizable);  // owned windows never resize
    VuroXamlHandle content = vuro_xaml_window_lookup(window);
    EXPECT_EQ(fake::element_id(content), fake::window_info(window).content);

    // One call moves and resizes, yet it adds a single size event. The position is read back from
    // the frame further down.
    vuro_xaml_window_resize(window, 1, 10, 20, 1, 500, 350);
    vuro_xaml_window_set_state(window, 2);
    // Setting the state the window already has reports nothing: "state 7 2" appears once in the
    // expected events.
    vuro_xaml_window_set_state(window, 2);
    fake::raise_user_state(window, 1);
    fake::raise_window_activation(window, true);
    fake::raise_window_close_request(window);
    EXPECT_FALSE(fake::window_info(window).visible);  // a close request only hides
    // No call here asks for state 0, yet "state 7 0" ends the list: hiding and showing again takes
    // the window out of state 1, after the close callback has run.
    vuro_xaml_window_show(window);
    EXPECT_TRUE(fake::window_info(window).visible);
    EXPECT_EQ(g_events.seen, (std::vector<std::string>{"size 7 400x300", "size 7 500x350", "state 7 2", "state 7 1",
                                                       "activate 7 1", "close 7", "state 7 0"}));
    VuroXamlWindowRect frame{};
    ASSERT_EQ(vuro_xaml_window_frame(window, &frame), 1);
    EXPECT_EQ(frame.x, 10);
    EXPECT_EQ(frame.width, 500);

    // The content handle is held apart from the window, so the test destroys it itself at the end.
    // The frame query after this line is still logged, with the stale pointer written as
    // "unknown".
    vuro_xaml_window_destroy(window);
    EXPECT_TRUE(fake::secondary_windows().empty());
    EXPECT_EQ(vuro_xaml_window_frame(window, &frame), 0);  // a destroyed window is no window
    EXPECT_EQ(fake::calls().front(), "vuro_xaml_window_new2(\"Settings\", 400, 300, 7, 1, null)");
    EXPECT_EQ(fake::calls().back(), "vuro_xaml_window_frame(unknown)");
    vuro_xaml_destroy(content);
}

TEST_F(FakeWindows, OperationsKeepWhatTheDesktopCannotShow) {
    VuroXamlWindow* main = vuro_xaml_window_new("Pellix", 800, 600, 0, 0, nullptr);
    // The last argument switches a style on or off: style 1 switched on hides the window from the
    // taskbar, style 5 switched off makes it not closable.
    vuro_xaml_window_set_style(main, 1, 1);
    vuro_xaml_window_set_style(main, 5, 0);
    vuro_xaml_window_set_capture_excluded(main, 1);
    // 7 is not an accepted theme and is stored as -1.
    vuro_xaml_window_set_theme(main, 7);
    vuro_xaml_window_set_frame(main, 900, 0, 0, 0);
    const auto& frame = fake::window_frame(main);
    EXPECT_TRUE(frame.hidden_from_taskbar);
    EXPECT_FALSE(frame.closable);
    EXPECT_TRUE(frame.capture_excluded);
    EXPECT_EQ(frame.window_theme, -1);
    EXPECT_EQ(fake::window_info(main).width, 900);  // a larger minimum grows the window at once

    int closes = 0;
    static int* counter = &closes;
    vuro_xaml_set_close_callback([] { ++*counter; });
    fake::raise_window_close_request(main);
    EXPECT_EQ(closes, 0);  // not closable: the request is dropped

    vuro_xaml_window_set_state(nullptr, 1);  // a null window does nothing
    // A call on a null window changes nothing but is still logged, with the window written as
    // null.
    vuro_xaml_window_set_title(nullptr, "x");
    EXPECT_EQ(fake::calls().back(), "vuro_xaml_window_set_title(null, \"x\")");
}

TEST_F(FakeWindows, ElementUtilitiesAndLinks) {
    VuroXamlHandle content = nullptr;
    VuroXamlHandle scroll = vuro_xaml_scroll_new(&content, 0);
    fake::set_viewport(scroll, 100);
    // The range 20 to 70 lies inside the visible 0 to 100, so the offset stays 0.
    vuro_xaml_scroll_to(scroll, 20, 50, 0);
    EXPECT_EQ(fake::element_extras(scroll).scroll_offset, 0);  // already in view
    // The range ends at 300 + 250 = 550, and 550 less the viewport of 100 gives the offset 450.
    vuro_xaml_scroll_to(scroll, 300, 250, 1);
    EXPECT_EQ(fake::element_extras(scroll).scroll_offset, 450);  // taller than the viewport: its bottom shows

    VuroXamlHandle panel = vuro_xaml_container_new();
    vuro_xaml_set_enabled(panel, 0);
    EXPECT_TRUE(fake::element_extras(panel).enabled);  // panels are not controls
    // An unknown cursor number falls back to 1 and is not stored as given.
    vuro_xaml_set_cursor(panel, 99);
    EXPECT_EQ(fake::element_extras(panel).cursor, 1);
    // The background is an element of its own, put in as the panel's first child and filled by
    // theme key.
    vuro_xaml_set_page_background(panel);
    EXPECT_EQ(fake::element_by_id(fake::element(panel).children.front()).fill,
              "theme:ApplicationPageBackgroundThemeBrush");

    // The empty text and the script address are refused. The accepted address is recorded in
    // normalised form, with a slash after the host.
    vuro_xaml_open_url("");
    vuro_xaml_open_url("javascript:alert(1)");
    vuro_xaml_open_url("https://example.com");
    EXPECT_EQ(fake::opened_urls(), (std::vector<std::string>{"https://example.com/"}));
    // The scroll call hands out its content as a second handle, which is destroyed separately.
    for (VuroXamlHandle handle : {scroll, content, panel}) vuro_xaml_destroy(handle);
}

}  // namespace
}  // namespace fake_windows_test
