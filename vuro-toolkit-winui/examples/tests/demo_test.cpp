// The demo on the real native layer, offscreen: the window shows the
// interface, a click on the button reaches the program through the tree,
// and the label and the banner change on screen.
#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "demo_interface.hpp"
#include "testing.hpp"
#include "vuro/core/native_tree_host.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/toolkit/native_events.hpp"
#include "vuro/toolkit/toolkit_run.hpp"
#include "vuro/toolkit/window_registry.hpp"
#include "vuro/xaml/xaml.h"

namespace vuro::demo {
namespace demo_test {
namespace {

// Needs an installed tree that holds the node; a host of another type makes the cast throw
// std::bad_cast.
VuroXamlHandle handle_of(NodeId node) {
    return with_tree([&](TreeHost& tree) { return dynamic_cast<NativeTreeHost&>(tree).node(node)->native_handle; });
}

std::string shown_text(VuroXamlHandle element) {
    VuroXamlProbe probe{};
    vuro_xaml_read_props(element, &probe);
    std::string text = probe.text != nullptr ? probe.text : "";
    // The probe's strings belong to the caller, so the text is copied before all four are freed.
    // Unset ones are null from the initialisation, which free accepts.
    for (char* owned : {probe.name, probe.item_status, probe.automation_id, probe.text}) std::free(owned);
    return text;
}

// Filled during the run and checked after it; the defaults make the checks fail if the posted step
// never ran.
struct Seen {
    std::optional<std::uint32_t> banner_before;
    std::string label_before;
    bool clicked = false;
    std::optional<std::uint32_t> banner_after;
    std::string label_after;
    bool timed_out = false;
};

TEST(DemoTest, ClickOnTheButtonUpdatesTheLabelAndTheBanner) {
    // The process id keeps test processes running at the same time from sharing an application id.
    setenv("VURO_APP_ID", ("org.pellix.test.Demo" + std::to_string(getpid())).c_str(), 1);
    AppDescription description = spec_app_default();
    description.name = "Vuro demo";
    description.window_size = {360, 420};
    Seen seen;
    const TkRunEnd end = tk_run(std::move(description), [&](VuroXamlHandle root, double width, double height) {
        demo_build(root, width, height);
        // Posted so that the steps run on a later turn, after demo_build has returned. Capturing
        // seen by reference works because it outlives tk_run.
        tk_post([&] {
            VuroXamlWindow* window = tk_main_window();
            // The point (10, 10) lies in the banner, which is first in the column, 40 high and as
            // wide as the window.
            seen.banner_before = xaml::qt::window_pixel_for_tests(window, 10, 10);
            seen.label_before = shown_text(handle_of(demo_nodes().label));
            seen.clicked = xaml::qt::click_for_tests(handle_of(demo_nodes().button));
            // Read in the same turn as the click, so the press must have passed through on_press
            // before click_for_tests returns.
            seen.label_after = shown_text(handle_of(demo_nodes().label));
            seen.banner_after = xaml::qt::window_pixel_for_tests(window, 10, 10);
            vuro_xaml_quit();
        });
        // A deadline, so a lost click fails instead of hanging.
        tk_post_delayed(20000, [&] {
            seen.timed_out = true;
            vuro_xaml_quit();
        });
    });

    demo_take_down();
    EXPECT_EQ(end, TkRunEnd::Quit);
    EXPECT_FALSE(seen.timed_out);
    EXPECT_EQ(seen.banner_before, kBannerBefore);
    EXPECT_EQ(seen.label_before, "Not pressed yet");
    EXPECT_TRUE(seen.clicked);
    // Holds only for the first press in this process, because on_press keeps its count across
    // builds.
    EXPECT_EQ(seen.label_after, "Pressed 1 times");
    EXPECT_EQ(seen.banner_after, kBannerAfter);
}

}  // namespace
}  // namespace demo_test
}  // namespace vuro::demo
