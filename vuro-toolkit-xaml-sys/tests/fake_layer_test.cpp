// The recording layer: the state it keeps and the events it raises, which
// the binding's tests rely on, and the layer rules it shares with the real one.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "vuro/base/log.hpp"
#include "vuro/xaml/fake.hpp"
#include "vuro/xaml/xaml.h"

namespace fake_layer_test {
namespace {

namespace fake = vuro::xaml::fake;

// Checks the core of the recording layer: the post queue and its timers, frame requests, element
// lifetime, container backgrounds, injected failures, callbacks and the call log. The tests make
// the C calls as the binding would, then move work along by hand with run_posted, advance_ms,
// tick_frame or one of the raise functions. The layer's state is shared between tests, so it is
// reset before and after each one. The globals that the callbacks write to are not part of that
// state, and the tests that read them clear them first.
class FakeLayer : public testing::Test {
protected:
    void SetUp() override { fake::reset(); }
    void TearDown() override { fake::reset(); }

    // Posts made before the first window wait for it, so tests that run posted work open one; the
    // 800 by 600 is read back in the metrics test.
    VuroXamlWindow* open_window() { return vuro_xaml_window_new("Pellix", 800, 600, 360, 420, nullptr); }
};

std::vector<std::intptr_t> g_ran;
// The data pointer carries a small integer, not an address, so a post needs no memory that must
// outlive it. as_data is the inverse, and nothing may dereference the result.
void record_value(void* data) { g_ran.push_back(reinterpret_cast<std::intptr_t>(data)); }
void* as_data(std::intptr_t value) { return reinterpret_cast<void*>(value); }

TEST_F(FakeLayer, PostsWaitForTheWindowThenRunInOrder) {
    g_ran.clear();
    std::thread worker([] {
        for (int i = 1; i <= 3; ++i) vuro_xaml_post(&record_value, as_data(i));
    });
    // The join makes the order certain: 1 to 3 are queued before the main thread posts 4.
    worker.join();
    // Without a window nothing runs, but the queue is kept: the three posts are still there once
    // the window opens, and with the fourth they make the 4 below.
    EXPECT_EQ(fake::run_posted(), 0u);
    ASSERT_NE(open_window(), nullptr);
    vuro_xaml_post(&record_value, as_data(4));
    EXPECT_EQ(fake::run_posted(), 4u);
    EXPECT_EQ(g_ran, (std::vector<std::intptr_t>{1, 2, 3, 4}));
}

TEST_F(FakeLayer, PostsAfterTheWindowIsDestroyedStillRun) {
    g_ran.clear();
    open_window();
    EXPECT_NE(vuro_xaml_host_hwnd(), nullptr);
    // This clears the host window but does not hold back later posts: they wait for a first
    // window, not for a live one.
    vuro_xaml_destroy_window();
    EXPECT_EQ(vuro_xaml_host_hwnd(), nullptr);
    vuro_xaml_post(&record_value, as_data(8));
    EXPECT_EQ(fake::run_posted(), 1u);
    EXPECT_EQ(g_ran, (std::vector<std::intptr_t>{8}));
}

TEST_F(FakeLayer, DelayedPostsRunAtTheirDeadline) {
    g_ran.clear();
    open_window();
    vuro_xaml_post_delayed(0, &record_value, as_data(1));
    // Posted ahead of the 10 ms one on purpose: the deadline decides the order, not the order of
    // the calls.
    vuro_xaml_post_delayed(30, &record_value, as_data(3));
    vuro_xaml_post_delayed(10, &record_value, as_data(2));
    EXPECT_TRUE(g_ran.empty());  // never inside the call
    fake::run_posted();          // arms the timers
    EXPECT_EQ(fake::pending_delayed(), 3u);
    // The clock moves by 0, 29 and 1 ms. At 0 the first post is due, at 29 the one with 10 has
    // passed, and the one with 30 runs exactly at 30.
    fake::advance_ms(0);
    EXPECT_EQ(g_ran, (std::vector<std::intptr_t>{1}));
    fake::advance_ms(29);
    EXPECT_EQ(g_ran, (std::vector<std::intptr_t>{1, 2}));
    fake::advance_ms(1);
    EXPECT_EQ(g_ran, (std::vector<std::intptr_t>{1, 2, 3}));
    EXPECT_EQ(fake::pending_delayed(), 0u);
}

std::vector<VuroCtx> g_frames;
void record_frame(VuroCtx ctx, double) { g_frames.push_back(ctx); }

TEST_F(FakeLayer, FrameRequestsAreOneShot) {
    g_frames.clear();
    vuro_xaml_request_frame(7, &record_frame);
    // The second request for ctx 7 merges with the first, so one tick runs one callback. That tick
    // uses the request up, and the next runs none; whoever wants another frame has to ask again.
    vuro_xaml_request_frame(7, &record_frame);
    EXPECT_TRUE(fake::frame_pending(7));
    EXPECT_EQ(fake::tick_frame(0.016), 1u);
    EXPECT_EQ(fake::tick_frame(0.032), 0u);
    vuro_xaml_request_frame(8, &record_frame);
    // Cancelling goes by ctx and takes the request out before its tick, so 8 does not reach
    // g_frames.
    vuro_xaml_cancel_frame(8);
    EXPECT_EQ(fake::tick_frame(0.048), 0u);
    EXPECT_EQ(g_frames, (std::vector<VuroCtx>{7}));
}

TEST_F(FakeLayer, WindowCanvasesAndNewHandlesForTheSameElement) {
    VuroXamlWindow* window = open_window();
    VuroXamlHandle root_a = vuro_xaml_window_root(window);
    VuroXamlHandle root_b = vuro_xaml_window_root(window);
    VuroXamlHandle layer = vuro_xaml_window_layer(window);
    // Each call hands out a new handle to the same element, so comparing handles does not tell
    // whether two elements are the same; element_id does.
    EXPECT_NE(root_a, root_b);
    EXPECT_EQ(fake::element_id(root_a), fake::element_id(root_b));
    EXPECT_EQ(fake::element_id(root_a), fake::main_window().content);
    // The names cross here: vuro_xaml_window_root answers the element called content, and
    // vuro_xaml_window_layer the one called root, whose only child is content.
    EXPECT_EQ(fake::element_id(layer), fake::main_window().root);
    EXPECT_EQ(fake::element(layer).children, (std::vector<int>{fake::main_window().content}));
    EXPECT_EQ(vuro_xaml_window_layer(nullptr), nullptr);
    // Releasing one handle leaves the element alive for root_b; each handle has to be destroyed on
    // its own.
    vuro_xaml_destroy(root_a);
    EXPECT_TRUE(fake::element(root_b).alive);
    double width = 0, height = 0;
    // A null window is accepted here and gives the size of the open window, whereas
    // vuro_xaml_window_layer answers null for it.
    vuro_xaml_window_metrics(nullptr, &width, &height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    vuro_xaml_destroy(root_b);
    vuro_xaml_destroy(layer);
}

TEST_F(FakeLayer, AnElementLivesWhileAHandleOrAParentHoldsIt) {
    VuroXamlHandle outer = vuro_xaml_container_new();
    VuroXamlHandle kept = vuro_xaml_container_new();
    VuroXamlHandle dropped = vuro_xaml_container_new();
    // The ids are read while the handles are valid, since element_by_id is the way to look at an
    // element after its handle is gone.
    const int kept_id = fake::element_id(kept);
    const int dropped_id = fake::element_id(dropped);
    const int outer_id = fake::element_id(outer);
    vuro_xaml_add_child(outer, kept);
    vuro_xaml_add_child(outer, dropped);
    vuro_xaml_destroy(dropped);
    EXPECT_TRUE(fake::element_by_id(dropped_id).alive);  // its parent holds it
    // outer is held by its handle alone, so this ends it and releases both children. dropped has
    // no handle left and ends too, while kept lives on with parent 0, which means none.
    vuro_xaml_destroy(outer);
    EXPECT_FALSE(fake::element_by_id(outer_id).alive);
    EXPECT_FALSE(fake::element_by_id(dropped_id).alive);
    EXPECT_TRUE(fake::element_by_id(kept_id).alive);  // taken out, still held by its handle
    EXPECT_EQ(fake::element_by_id(kept_id).parent, 0);
    vuro_xaml_destroy(kept);
    EXPECT_FALSE(fake::element_by_id(kept_id).alive);
    EXPECT_EQ(fake::live_handles(), 0u);
}

// A test may end with handles held (a toolkit state dropped, not torn
// down): reset frees their records, which leak detection would report.
TEST_F(FakeLayer, ResetFreesTheHandlesStillHeld) {
    VuroXamlHandle outer = vuro_xaml_container_new();
    // The handles of this child and of the button are not stored, so only reset can still free
    // them; with outer they make 3.
    vuro_xaml_add_child(outer, vuro_xaml_container_new());
    (void)fake::make_control("button");
    EXPECT_EQ(fake::live_handles(), 3u);
    fake::reset();
    EXPECT_EQ(fake::live_handles(), 0u);
}

TEST_F(FakeLayer, ContainerBackgroundIsChildZero) {
    VuroXamlHandle container = vuro_xaml_container_new();
    VuroXamlHandle child = vuro_xaml_container_new();
    vuro_xaml_set_frame(container, 5, 6, 100, 50);
    vuro_xaml_add_child(container, child);
    EXPECT_EQ(fake::element(container).children.size(), 1u);  // no background until asked
    vuro_xaml_container_set_background(container, 0xFF112233);
    const auto& children = fake::element(container).children;
    ASSERT_EQ(children.size(), 2u);
    // The background goes in ahead of the existing child and is placed in the container's own
    // coordinates: a container at 5, 6 with 100 by 50 gives 0, 0, 100, 50. Code that walks the
    // children has to allow for this extra first entry.
    const fake::Element& background = fake::element_by_id(children[0]);
    EXPECT_EQ(background.name, "vuro_bg");
    EXPECT_EQ(background.frame, (fake::Frame{0, 0, 100, 50}));
    vuro_xaml_container_set_background(container, 0xFF445566);
    EXPECT_EQ(fake::element(container).children.size(), 2u);  // reused
    EXPECT_EQ(fake::element_by_id(children[0]).fill_argb, 0xFF445566u);
    vuro_xaml_destroy(child);
    vuro_xaml_destroy(container);
}

TEST_F(FakeLayer, CardAndAnimatedBackgroundRules) {
    VuroXamlHandle card = vuro_xaml_container_new();
    vuro_xaml_container_set_card(card, 8);
    // Held as a reference, so the checks after later calls see the element's current state: fill
    // goes from the theme brush to solid.
    const fake::Element& card_background = fake::element_by_id(fake::element(card).children[0]);
    EXPECT_EQ(card_background.fill, "theme:CardBackgroundFillColorDefaultBrush");
    EXPECT_EQ(card_background.radius, 8);

    // The theme brush is not a solid brush: animating it replaces it at once.
    vuro_xaml_container_animate_background(card, 0xFF0000FF, 200, 2);
    EXPECT_TRUE(fake::animations().empty());
    EXPECT_EQ(card_background.fill, "solid");
    // The fill is solid by now, so the same call starts a real animation. Exactly one is listed,
    // since the first call added none.
    vuro_xaml_container_animate_background(card, 0xFF00FF00, 200, 2);
    ASSERT_EQ(fake::animations().size(), 1u);
    EXPECT_EQ(fake::animations()[0].property, "BgColor");
    EXPECT_EQ(fake::animations()[0].target_argb, 0xFF00FF00u);

    vuro_xaml_set_theme(2);  // a requested theme: the fixed grey, not the resource
    VuroXamlHandle dark_card = vuro_xaml_container_new();
    vuro_xaml_container_set_card(dark_card, 4);
    const fake::Element& dark_background = fake::element_by_id(fake::element(dark_card).children[0]);
    EXPECT_EQ(dark_background.fill, "solid");
    // Read as ARGB, this is grey 0x80 in each colour channel with alpha 0x14, which is 20 of 255.
    EXPECT_EQ(dark_background.fill_argb, 0x14808080u);
    vuro_xaml_destroy(card);
    vuro_xaml_destroy(dark_card);
}

TEST_F(FakeLayer, SettersIgnoreElementsThatAreNotContainers) {
    // A button is no container, so the calls below leave it as it was: no background child, no
    // corner clip and no adopted panel.
    VuroXamlHandle control = fake::make_control("button");
    vuro_xaml_container_set_background(control, 0xFF000000);
    vuro_xaml_container_set_corner(control, 3);
    VuroXamlHandle panel = vuro_xaml_container_new();
    vuro_xaml_add_child(control, panel);
    EXPECT_TRUE(fake::element(control).children.empty());
    EXPECT_FALSE(fake::element(control).clip_radius);
    vuro_xaml_destroy(panel);
    vuro_xaml_destroy(control);
}

std::vector<VuroCtx> g_escapes;
void record_escape(VuroCtx ctx) { g_escapes.push_back(ctx); }

TEST_F(FakeLayer, EscapeGoesToTheClosestCover) {
    g_escapes.clear();
    VuroXamlHandle outer = vuro_xaml_container_new();
    VuroXamlHandle inner = vuro_xaml_container_new();
    VuroXamlHandle field = fake::make_control("text_field");
    vuro_xaml_add_child(outer, inner);
    vuro_xaml_add_child(inner, field);
    // With a handler on outer alone, Escape pressed in the field climbs past inner to reach it.
    // Once inner has one too, it is closer and takes the key by itself, which gives 1, then 2, and
    // no second 1.
    vuro_xaml_cover_escape(outer, 1, &record_escape);
    EXPECT_TRUE(fake::press_escape(field));
    vuro_xaml_cover_escape(inner, 2, &record_escape);
    EXPECT_TRUE(fake::press_escape(field));
    EXPECT_EQ(g_escapes, (std::vector<VuroCtx>{1, 2}));
    for (auto handle : {field, inner, outer}) vuro_xaml_destroy(handle);
}

TEST_F(FakeLayer, FailingBodiesAnswerTheZeroValue) {
    vuro::LogCapture capture;
    // fail_next covers a single call of the named function. What a failed call answers depends on
    // its kind: null for a new window or container, -1 for a baseline, and no change at all for
    // set_frame. The second baseline call below gives 11.5 again.
    fake::fail_next("vuro_xaml_window_new");
    EXPECT_EQ(open_window(), nullptr);
    fake::fail_next("vuro_xaml_container_new");
    EXPECT_EQ(vuro_xaml_container_new(), nullptr);
    VuroXamlHandle control = fake::make_control("label");
    fake::set_baseline(control, 11.5);
    fake::fail_next("vuro_xaml_baseline");
    EXPECT_EQ(vuro_xaml_baseline(control, 20), -1);
    EXPECT_EQ(vuro_xaml_baseline(control, 20), 11.5);
    fake::fail_next("vuro_xaml_set_frame");
    vuro_xaml_set_frame(control, 1, 2, 3, 4);
    EXPECT_EQ(fake::element(control).frame, fake::Frame{});
    EXPECT_EQ(vuro_xaml_baseline(nullptr, 20), -1);
    EXPECT_TRUE(capture.contains("injected failure in vuro_xaml_baseline"));
    vuro_xaml_destroy(control);
}

int g_closes = 0;
void count_close() { ++g_closes; }
// The comparison converts to 1 or 0, and raise_key hands that answer back as handled or not
// handled.
std::int32_t handle_escape_key(VuroCtx, const char* key, std::int32_t) { return std::string(key) == "Escape"; }

TEST_F(FakeLayer, RegistryCallbacksAreReplacedAndSwitchedOff) {
    g_closes = 0;
    // Three closes are raised, but only the middle one finds a callback: none is set yet here, and
    // null switches it off again before the last.
    fake::raise_close();
    vuro_xaml_set_close_callback(&count_close);
    fake::raise_close();
    vuro_xaml_set_close_callback(nullptr);
    fake::raise_close();
    EXPECT_EQ(g_closes, 1);
    EXPECT_EQ(fake::raise_key(1, "Escape", 0), 0);
    vuro_xaml_set_key_callback(&handle_escape_key);
    EXPECT_EQ(fake::raise_key(1, "Escape", 0), 1);
    EXPECT_EQ(fake::raise_key(1, "ArrowUp", 0), 0);
}

int g_watched = 0;
void count_watch() { ++g_watched; }

TEST_F(FakeLayer, ReduceMotionChangesReachTheLatestWatcherThroughThePostQueue) {
    g_watched = 0;
    // The change is only queued when raised, so the count stays 0 until run_posted, which in turn
    // needs a window to have been opened.
    open_window();
    vuro_xaml_watch_reduce_motion(&count_watch);
    fake::raise_reduce_motion_changed();
    EXPECT_EQ(g_watched, 0);
    fake::run_posted();
    EXPECT_EQ(g_watched, 1);
}

TEST_F(FakeLayer, CallLogNamesElementsById) {
    VuroXamlHandle container = vuro_xaml_container_new();
    vuro_xaml_set_frame(container, 0, 4, 120, 40);
    vuro_xaml_set_visible(container, 0);
    vuro_xaml_container_set_background(container, 0x80FF0000);
    const int id = fake::element_id(container);
    // The log is compared whole, so a further call in this sequence needs its own line here.
    // Handles are written as # and the element id, colours as eight hex digits; reading through
    // element_id leaves no entry.
    const std::vector<std::string> expected = {
        fmt::format("vuro_xaml_container_new() -> #{}", id),
        fmt::format("vuro_xaml_set_frame(#{}, 0, 4, 120, 40)", id),
        fmt::format("vuro_xaml_set_visible(#{}, 0)", id),
        fmt::format("vuro_xaml_container_set_background(#{}, 0x80FF0000)", id),
    };
    EXPECT_EQ(fake::calls(), expected);
    EXPECT_FALSE(fake::element(container).visible);
    vuro_xaml_destroy(container);
}

}  // namespace
}  // namespace fake_layer_test
