// The recording layer's controls: what the binding's tests read back and
// raise, and the secure switch that never shows a password.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vuro/xaml/fake.hpp"
#include "vuro/xaml/fake_controls.hpp"
#include "vuro/xaml/xaml.h"

namespace fake_controls_test {
namespace {

namespace fake = vuro::xaml::fake;

// Drives the recording layer through the public C calls, then reads back the state it kept and
// raises user events on it. The callbacks write each report into the shared g_reports as the ctx
// followed by the value, so one vector shows which registration answered and in what order. SetUp
// resets the layer and empties that vector, because both outlive a single test.
class FakeControls : public testing::Test {
protected:
    void SetUp() override {
        fake::reset();
        g_reports.clear();
    }
    void TearDown() override { fake::reset(); }

    static inline std::vector<std::string> g_reports;
    static void on_text(VuroCtx ctx, const char* text) { g_reports.push_back(std::to_string(ctx) + " " + text); }
    static void on_index(VuroCtx ctx, std::int32_t index) {
        g_reports.push_back(std::to_string(ctx) + " #" + std::to_string(index));
    }
    static void on_focus(VuroCtx ctx, std::int32_t state) {
        g_reports.push_back(std::to_string(ctx) + " focus " + std::to_string(state));
    }
};

TEST_F(FakeControls, ConstructorsAndSettersAreLoggedAndKept) {
    VuroXamlHandle label = vuro_xaml_label_new("Hello", 0);
    vuro_xaml_label_runs_clear(label, 5);
    vuro_xaml_label_runs_add(label, "bold", 1, 0, 0, 1000, nullptr);
    // The options text is split at line feeds and empty entries are dropped, so this gives three
    // options rather than five. The 7 lies past the last index, 2, so selected reads -1.
    VuroXamlHandle picker = vuro_picker_xaml_new(1, "low\n\nmedium\nhigh\n", 7, 3, &on_index);
    EXPECT_EQ(fake::calls().front(), "vuro_xaml_label_new(\"Hello\", 0) -> #1");
    EXPECT_EQ(fake::control_prop(label, "runs"), "[bold:1]");
    EXPECT_EQ(fake::control_prop(picker, "options"), "low|medium|high");
    EXPECT_EQ(fake::control_prop(picker, "selected"), "-1");
    vuro_picker_xaml_set_selected(picker, 2);
    // Two options are left, so the selection 2 moves back to the last index, 1. The reports below
    // hold no "3 #1": this correction is silent, while the program's set_selected(2) does report.
    vuro_picker_xaml_set_options(picker, "a\nb");
    EXPECT_EQ(fake::control_prop(picker, "selected"), "1");
    fake::user_index(picker, 0);
    EXPECT_EQ(g_reports, (std::vector<std::string>{"3 #2", "3 #0"}));
    vuro_xaml_destroy(label);
    vuro_xaml_destroy(picker);
    EXPECT_EQ(fake::live_handles(), 0u);
}

TEST_F(FakeControls, SecureSwitchHidesFirstAndSilencesTheOldHandle) {
    VuroXamlHandle field = vuro_xaml_text_field_new("secret", "", 1, &on_text);
    vuro_xaml_enable_focus(field, 1, &on_focus);
    vuro_xaml_text_field_set_text(field, "secret");
    EXPECT_TRUE(g_reports.empty());

    // The injected failure hits this one call. It returns null, yet the old handle stays in use
    // and still reports under ctx 1, so the caller can carry on with it.
    fake::fail_next("vuro_xaml_field_set_secure");
    EXPECT_EQ(vuro_xaml_field_set_secure(field, 1, 2, &on_text, &on_focus), nullptr);
    EXPECT_EQ(vuro_xaml_field_is_secure(field), 1);  // a failed switch still hides the text
    fake::user_text(field, "x");
    EXPECT_EQ(g_reports, (std::vector<std::string>{"1 x"}));

    VuroXamlHandle plain = vuro_xaml_field_set_secure(field, 0, 4, &on_text, &on_focus);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(vuro_xaml_field_set_secure(field, 1, 2, &on_text, &on_focus), nullptr);  // replaced already
    VuroXamlHandle secure = vuro_xaml_field_set_secure(plain, 1, 2, &on_text, &on_focus);
    ASSERT_NE(secure, nullptr);
    // The element id survives the way to plain and back, so it cannot tell the replaced handles
    // from the current one.
    EXPECT_EQ(fake::element_id(secure), fake::element_id(field));
    // The field is secure already, so the same state again returns null: null means no new handle,
    // not necessarily a failure.
    EXPECT_EQ(vuro_xaml_field_set_secure(secure, 1, 3, &on_text, &on_focus), nullptr);
    g_reports.clear();
    // Reports now carry ctx 2, given with the switch that made this handle, not 1 from the first
    // field or 3 from the refused call.
    fake::user_text(secure, "y");
    fake::raise_focus(secure, 1);
    EXPECT_EQ(g_reports, (std::vector<std::string>{"2 y", "2 focus 1"}));
    // Replaced handles still count as live until destroyed, so all three have to go.
    vuro_xaml_destroy(field);
    vuro_xaml_destroy(plain);
    vuro_xaml_destroy(secure);
    EXPECT_EQ(fake::live_handles(), 0u);
}

std::vector<std::uint64_t> g_fetches;
// Keeps the request numbers in the order asked, so that a test can answer them later and out of
// turn.
void record_fetch(std::uint64_t request, const char*) { g_fetches.push_back(request); }

TEST_F(FakeControls, ImagesAnswerAsTheRealLayerDoes) {
    EXPECT_EQ(vuro_xaml_vector_icon_new("P #FF000000 0 none 0\tM 0 0 L 1 1 Z", 0, 0, 0), nullptr);
    VuroXamlHandle vector = vuro_xaml_vector_icon_new("V 4 4\nP #FF000000 0 none 0\tM 0 0 L 1 1 Z", 0, 0, 3);
    ASSERT_NE(vector, nullptr);
    vuro_xaml_image_set_tint(vector, 0, 0);
    EXPECT_EQ(fake::control_prop(vector, "paint_mode"), "2");
    EXPECT_EQ(vuro_xaml_icon_new("star.png", 0, 0, 0), nullptr);
    VuroXamlHandle outside = vuro_xaml_icon_new("../star.png", 0, 0, 1);
    EXPECT_EQ(fake::control_prop(outside, "source"), "");

    g_fetches.clear();
    // Set before the image is made, because creating it from a URI already sends the first
    // request; set_uri sends the second.
    vuro_xaml_set_image_fetcher(&record_fetch);
    VuroXamlHandle remote = vuro_xaml_image_new_from_uri("https://example.test/a.png", 0);
    vuro_xaml_image_set_uri(remote, "https://example.test/b.png");
    ASSERT_EQ(g_fetches.size(), 2u);
    // The answer for a.png comes after b.png was asked for, so it is stale and leaves source
    // empty. The latest request's answer is taken, and source shows its length: "new!" has 4
    // bytes.
    vuro_xaml_image_fetch_done(g_fetches[0], "old", 3);
    EXPECT_EQ(fake::control_prop(remote, "source"), "");
    vuro_xaml_image_fetch_done(g_fetches[1], "new!", 4);
    EXPECT_EQ(fake::control_prop(remote, "source"), "fetched:4");
    for (auto handle : {vector, outside, remote}) vuro_xaml_destroy(handle);
}

TEST_F(FakeControls, ContextMenusAreKeptAndShownMenusListed) {
    VuroXamlHandle box = vuro_xaml_container_new();
    vuro_xaml_set_context_menu(box, "A\t1\t-1\t0\t0\t1\tOpen\t\t\n");
    EXPECT_EQ(fake::control_prop(box, "context_menu"), "A\t1\t-1\t0\t0\t1\tOpen\t\t\n");
    vuro_xaml_set_context_menu(box, nullptr);
    EXPECT_EQ(fake::control_prop(box, "context_menu"), "");
    // An empty menu is not listed, so two show calls leave one entry.
    vuro_xaml_show_context_menu(box, "");
    vuro_xaml_show_context_menu(box, "-\n");
    ASSERT_EQ(fake::shown_context_menus().size(), 1u);
    EXPECT_EQ(fake::shown_context_menus()[0].second, "-\n");
    vuro_xaml_destroy(box);
}

}  // namespace
}  // namespace fake_controls_test
